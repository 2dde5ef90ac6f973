/*
 * Shows a data set in a table view whose memo cells appear as shortened text and picture cells as
 * stretched images, and opens the full content in one popup shared by the grids. Painting goes
 * through the delegate, which asks the grid for the column's field, lets the window's hook change
 * the colours, then draws by field type. A click on a memo or picture cell binds the popup to the
 * grid's own data source, so popup and grid work on the same record. A later change of record
 * unbinds and closes it again.
 */
#include "KQDBGridUnit.h"

#include "DBControls.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DatasetTableModel.h"
#include "Field.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kEllipsis = QStringLiteral("...");

// A null field counts as no memo, so callers may pass the result of fieldOfColumn unchecked;
// isPicture does the same.
bool isMemo(const Field *f)
{
    return f && f->dataType() == FieldType::Memo;
}

bool isPicture(const Field *f)
{
    return f && f->dataType() == FieldType::Blob;
}

} // namespace

// Memo and image share one layout without margins, so whichever CellClick leaves visible fills the
// window.
TFormMemo::TFormMemo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMemo"));
    setWindowTitle(QStringLiteral("Memofield"));
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    DBMemo1 = new DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBImage1 = new DBImage(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setStretch(true);
    lay->addWidget(DBMemo1);
    lay->addWidget(DBImage1);
    DBImage1->hide();
    resize(461, 161);
    // Must follow resize, because rect() supplies the half size: 461 x 161 has its centre at (230,
    // 80), so an available area of 1920 x 1040 at the origin, centre (959, 519), puts the window
    // at (729, 439).
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// With create false a caller only looks for an existing popup and must expect nullptr. The
// QPointer clears itself if the form is deleted, so the next creating call builds a new one.
TFormMemo *TFormMemo::instance(bool create)
{
    static QPointer<TFormMemo> s_form;
    if (!s_form && create)
        s_form = new TFormMemo(nullptr);
    return s_form;
}

// Memo cells as shortened text, picture cells stretched, after the window's cell hook.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(TKQDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        Field *f = m_grid->fieldOfColumn(index.column());
        const bool selected = opt.state & QStyle::State_Selected;
        // A selected cell takes the inactive highlight while the grid lacks focus.
        const QPalette::ColorGroup group = m_grid->hasFocus() ? QPalette::Active : QPalette::Inactive;
        TCellCanvas canvas;
        canvas.font = opt.font;
        canvas.brushColor = selected ? opt.palette.color(group, QPalette::Highlight) : m_grid->palette().color(QPalette::Base);
        canvas.fontColor = selected ? opt.palette.color(group, QPalette::HighlightedText)
                                    : opt.palette.color(group, QPalette::Text);
        // Runs before the type branches, so the hook's font and colours reach memo and ordinary
        // cells, and its brush also lies behind pictures.
        if (m_grid->OnApplyCellAttr && f) {
            TGridDrawState state{index.row(), index.column(), selected, m_grid->hasFocus()};
            m_grid->OnApplyCellAttr(m_grid, f, canvas, state);
        }

        if (isMemo(f)) {
            painter->save();
            painter->fillRect(opt.rect, canvas.brushColor);
            painter->setFont(canvas.font);
            painter->setPen(canvas.fontColor);
            const QFontMetrics fm(canvas.font);
            const QString text = TKQDBGrid::shortenedMemo(f->refAt(index.row()).toString(), fm, opt.rect.width());
            painter->drawText(opt.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            painter->restore();
            return;
        }
        if (isPicture(f)) {
            painter->fillRect(opt.rect, canvas.brushColor);
            QImage img;
            // A null value or bytes that don't decode leave just the background.
            const ValueRef v = f->refAt(index.row());
            if (!v.isNull() && img.loadFromData(v.toBytes()))
                painter->drawImage(opt.rect, img);
            return;
        }
        // The selection colours are already in the canvas; with the flag left on, the style would
        // paint its own highlight over what the hook chose.
        opt.state &= ~QStyle::State_Selected;
        opt.font = canvas.font;
        opt.fontMetrics = QFontMetrics(canvas.font);
        opt.backgroundBrush = QBrush(canvas.brushColor);
        opt.palette.setColor(QPalette::Active, QPalette::Text, canvas.fontColor);
        opt.palette.setColor(QPalette::Inactive, QPalette::Text, canvas.fontColor);
        m_grid->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
    }

private:
    TKQDBGrid *m_grid;
};

TKQDBGrid::TKQDBGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new DatasetTableModel(this);
    setModel(m_model);
    // Has to come after setModel, which gives the view a new selection model.
    m_model->setSelectionModel(selectionModel());
    setItemDelegate(new DBGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    QHeaderView *vh = verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(this, &QAbstractItemView::clicked, this, &TKQDBGrid::CellClick);
}

TKQDBGrid::~TKQDBGrid() = default;

void TKQDBGrid::setDataSource(DataSource *src)
{
    // Without this the former source would go on calling onDataChange after the grid moved to
    // another one. A null source leaves the grid unconnected.
    QObject::disconnect(m_linkConn);
    m_source = src;
    m_model->setDataSource(src);
    if (src)
        m_linkConn = connect(src, &DataSource::dataChanged, this, &TKQDBGrid::onDataChange);
}

Dataset *TKQDBGrid::dataset() const
{
    return m_model->dataset();
}

Field *TKQDBGrid::fieldOfColumn(int column) const
{
    return m_model->fieldAt(column);
}

QString TKQDBGrid::shortenedMemo(const QString &text, const QFontMetrics &fm, int cellWidth)
{
    // Room left after the 2 pixel indent used in paint and the dots: a 100 pixel cell with 12
    // pixel dots leaves 86. The floor of 2 keeps the limit positive in very narrow columns.
    const int available = std::max(2, cellWidth - 2 - fm.horizontalAdvance(kEllipsis));
    QString s = text;
    do {
        s.chop(1);
    } while (!s.isEmpty() && fm.horizontalAdvance(s) >= available);
    return s + kEllipsis;
}

void TKQDBGrid::CellClick(const QModelIndex &index)
{
    Dataset *ds = dataset();
    Field *f = fieldOfColumn(index.column());
    if (!m_source || !ds || !ds->active() || !f || !(isMemo(f) || isPicture(f)))
        return;
    TFormMemo *form = TFormMemo::instance();
    const QString title = m_model->headerData(index.column(), Qt::Horizontal).toString();
    form->setWindowTitle(title.isEmpty() ? f->fieldName() : title);
    m_popupMarker = -1;
    if (isMemo(f)) {
        // Text typed for another field of the record goes into the record first.
        if (!form->DBMemo1->dataField().isEmpty() && form->DBMemo1->dataField() != f->fieldName() &&
            form->DBMemo1->dataSource() == m_source) {
            // The data set goes into edit state before the memo hands over its text, and both
            // happen before setDataField below points the memo at the new field.
            ds->edit();
            form->DBMemo1->dataLink()->updateRecord();
        }
        form->DBImage1->hide();
        form->DBMemo1->show();
        form->DBMemo1->setDataSource(m_source);
        form->DBMemo1->setDataField(f->fieldName());
        form->DBMemo1->setFont(font());
        form->DBMemo1->setEnabled(MemoEditable);
    } else {
        form->DBMemo1->hide();
        form->DBImage1->show();
        form->DBImage1->setDataSource(m_source);
        form->DBImage1->setDataField(f->fieldName());
    }
    form->show();
}

// A change of a single field, such as typing in the popup, arrives with that field and leaves the
// popup open; only a null field goes on to unbind it.
void TKQDBGrid::onDataChange(Field *f)
{
    if (f || m_popupMarker == 0)
        return;
    TFormMemo *form = TFormMemo::instance(false);
    if (!form)
        return;
    // Another record or a refresh: the popup follows no stale field.
    if (form->DBMemo1->dataSource() == m_source) {
        // Each control is released only if bound to this grid's source.
        form->DBMemo1->setDataField(QString());
        form->DBMemo1->setDataSource(nullptr);
    }
    if (form->DBImage1->dataSource() == m_source) {
        form->DBImage1->setDataField(QString());
        form->DBImage1->setDataSource(nullptr);
    }
    form->close();
}

void TKQDBGrid::focusInEvent(QFocusEvent *e)
{
    // Gain and loss of focus pass the same m_keptColor, so FocusColorChange should not be switched
    // between the two, or only one half of the pair runs.
    if (FocusColorChange)
        gridFocusColour(this, true, ColorOnFocus, m_keptColor);
    QTableView::focusInEvent(e);
}

void TKQDBGrid::focusOutEvent(QFocusEvent *e)
{
    if (FocusColorChange)
        gridFocusColour(this, false, ColorOnFocus, m_keptColor);
    QTableView::focusOutEvent(e);
}

} // namespace velmora
