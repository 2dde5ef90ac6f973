/*
 * Shows a dataset as a table whose columns follow the descriptors in FieldsData, a stored per-user
 * layout and the user's own resizing and moving. ApplyStoredLayout writes the stored widths into
 * the descriptors; ApplyLayout turns those into m_rules and m_footers, keyed by upper-case field
 * name, and applyColumnGeometry turns the rules into section widths. While m_settingGeometry or
 * m_inLayout is set, section signals count as the grid's own work and are not recorded as the
 * user's. Footer totals are lazy: RecalcFooters marks them stale and ensureFooters computes them
 * at the next read. The delegate and the header cache text layouts and caption sizes, so repeated
 * values are not measured again.
 */
#include "KQNDBGridUnit.h"
#include "NumberFormats.h"

#include "DataSource.h"
#include "Dataset.h"
#include "DatasetTableModel.h"
#include "Field.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <memory>

namespace velmora {

namespace {

const QString kSum = QStringLiteral("@Sum");
const QString kCount = QStringLiteral("@Count");

// Stored widths and orders are text; anything that is not a whole number, the empty string
// included, counts as 0.
int num(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Such a column may keep its place at zero width where another would be hidden, because its footer
// still matters.
bool countsOrSums(const TFieldsData &d)
{
    return d.Footer == kSum || d.Footer == kCount;
}

// A count in a footer format such as "共#,##0条": the run of digit placeholders takes
// the number, the rest is kept as written.
QString formatCount(const QString &format, int n)
{
    // With no format the bare number is shown. With "共#,##0条" and 1234567 the run is "#,##0" and
    // the result "共1,234,567条".
    if (format.isEmpty())
        return QString::number(n);
    // The comma and the point belong to the run too, so "0.00" is replaced as a whole: a count of
    // 5 gives "5".
    static const QString placeholders = QStringLiteral("#0,.");
    const int start = int(std::find_if(format.begin(), format.end(), [](QChar c) { return placeholders.contains(c); }) -
                          format.begin());
    // A format without placeholders is a fixed text, and the count does not appear in it.
    if (start >= format.size())
        return format;
    int end = start;
    while (end < format.size() && placeholders.contains(format.at(end)))
        ++end;
    const QString run = format.mid(start, end - start);
    QString digits = QString::number(n);
    // A comma anywhere in the run asks for thousands groups. For 1234567 the commas go in at
    // positions 4 and 1, from the right, so an insertion does not shift the positions still to
    // come; 123 starts at 0 and gets none.
    if (run.contains(QLatin1Char(','))) {
        for (int i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    return format.left(start) + digits + format.mid(end);
}

} // namespace

// Cells drawn with what the window's hook makes of the canvas: the selected row
// arrives with the highlight colours, the others with the grid's own.
class NDBGridDelegate : public QStyledItemDelegate {
public:
    explicit NDBGridDelegate(TKQNDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Without a hook the prepared option is drawn as it stands. With one, the canvas is filled
    // with the colours the cell would have had, the hook changes what it wants, and the result
    // goes back into the option.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (!m_grid->OnApplyCellAttr) {
            drawItem(painter, opt);
            return;
        }
        const bool selected = opt.state & QStyle::State_Selected;
        // A selected row looks active only while the grid itself has the focus, whatever the state
        // of its window.
        const QPalette::ColorGroup group = m_grid->hasFocus() ? QPalette::Active : QPalette::Inactive;
        TCellCanvas canvas;
        canvas.font = opt.font;
        // A background the model supplies through the option comes before the grid's base colour,
        // so a hook that leaves the brush alone keeps it.
        canvas.brushColor = selected ? opt.palette.color(group, QPalette::Highlight)
                                     : (opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush.color()
                                                                                  : m_grid->palette().color(QPalette::Base));
        canvas.fontColor = selected ? opt.palette.color(group, QPalette::HighlightedText)
                                    : opt.palette.color(group, QPalette::Text);
        TGridDrawState state;
        state.row = index.row();
        state.column = index.column();
        state.selected = selected;
        state.focused = m_grid->hasFocus();
        m_grid->OnApplyCellAttr(m_grid, m_grid->fieldOfColumn(index.column()), canvas, state);

        // The highlight is already in the canvas colours. Left selected, the style would paint its
        // own highlight over the hook's brush and use the highlighted text colour instead of
        // canvas.fontColor.
        opt.state &= ~QStyle::State_Selected;
        if (opt.font != canvas.font) {
            opt.font = canvas.font;
            // The option carries its own metrics, which do not follow a change of its font.
            opt.fontMetrics = QFontMetrics(canvas.font);
        }
        opt.backgroundBrush = QBrush(canvas.brushColor);
        // The groups are compared one by one because the style picks among them by the cell's
        // state; when they already agree, no palette is looked up or made.
        if (opt.palette.color(QPalette::Active, QPalette::Text) != canvas.fontColor ||
            opt.palette.color(QPalette::Inactive, QPalette::Text) != canvas.fontColor ||
            opt.palette.color(QPalette::Disabled, QPalette::Text) != canvas.fontColor)
            opt.palette = textPalette(opt.palette, canvas.fontColor);
        drawItem(painter, opt);
    }

private:
    // The palette with its text in `color` in every colour group. A few cells' colours
    // recur down the grid (the selected row's, each status'): each such palette is made
    // once, not copied and changed for every cell.
    QPalette textPalette(const QPalette &base, const QColor &color) const
    {
        // The base palette's cache key is part of the match, so a changed grid palette does not
        // get text palettes made from the old one.
        for (const TextPalette &t : m_textPalettes)
            if (t.baseKey == base.cacheKey() && t.color == color)
                return t.palette;
        TextPalette made{base.cacheKey(), color, base};
        made.palette.setColor(QPalette::Text, color);
        // The list holds at most eight palettes; the oldest goes first, which keeps the linear
        // search short.
        if (m_textPalettes.size() >= 8)
            m_textPalettes.erase(m_textPalettes.begin());
        m_textPalettes.push_back(made);
        return made.palette;
    }
    struct TextPalette {
        qint64 baseKey;
        QColor color;
        QPalette palette;
    };
    // Mutable because paint is const and still has to fill the cache.
    mutable std::vector<TextPalette> m_textPalettes;

    // The item as the common style draws it, without its detours. A text of one line
    // that fits its cell is laid out once and drawn where the style would draw it (the
    // style lays it out five times: three to place check box, icon and text, one to see
    // whether it must be elided, one to draw it); the same text in a cell as wide (a
    // column's values recur) is drawn from the same layout. Anything else (a text that is
    // elided or wraps, an icon, a check box, the focused cell, another style) is the style's.
    void drawItem(QPainter *painter, QStyleOptionViewItem &opt) const
    {
        const QStyle *style = m_grid->style();
        if (!plainItem(opt, style)) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
            return;
        }
        // The same side margin the common style leaves around an item's text; another value would
        // shift the text against cells the style draws itself.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const LaidText *laid = nullptr;
        if (!opt.text.isEmpty()) {
            // The reference points into m_laid and holds until the next laidOut call, which may
            // clear or regrow the table. One cell needs just one, so it is used up before that.
            laid = &laidOut(opt, textRect.width(), QStyle::visualAlignment(opt.direction, opt.displayAlignment));
            // No layout means the text did not fit on one line; the style then draws the whole
            // item and does the eliding.
            if (!laid->layout) {
                style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
                return;
            }
        }
        // What the style's item drawing comes to here: the background and selection, then the text.
        painter->save();
        // An existing clip, such as that of a partial repaint, is narrowed and not replaced, so
        // nothing is painted outside it.
        painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        style->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, m_grid);
        if (laid) {
            // Disabled comes before inactive: a cell that is not enabled takes the disabled colour
            // whether or not its window is active.
            QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
                group = QPalette::Inactive;
            painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
            // Just the top of this rectangle is used. The horizontal alignment is already inside
            // the layout, whose line is as wide as textRect, so drawing starts at textRect.x()
            // even for right-aligned text.
            const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, laid->size, textRect);
            laid->layout->draw(painter, QPointF(textRect.x(), placed.top()));
        }
        painter->restore();
    }

    // A cell's text laid out in one line of `width` pixels as the style lays it out; no
    // layout when it takes more lines or does not fit.
    struct LaidText {
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::shared_ptr<QTextLayout> layout;
        // An invalid size marks an entry just created and not yet filled. A text that does not fit
        // stores 0 by 0, which is valid, so that answer is remembered as well.
        QSize size; // of its bounding rectangle
    };
    // Font and direction are not part of the key; laidOut compares them after the lookup and lays
    // the entry out again when they differ. The same text drawn in two fonts therefore shares one
    // entry that keeps being replaced.
    struct LaidKey {
        QString text;
        int width;
        int alignment;
        bool operator==(const LaidKey &o) const { return width == o.width && alignment == o.alignment && text == o.text; }
        friend size_t qHash(const LaidKey &k, size_t seed) { return qHashMulti(seed, k.text, k.width, k.alignment); }
    };

    const LaidText &laidOut(const QStyleOptionViewItem &opt, int width, Qt::Alignment alignment) const
    {
        // Cleared before the lookup and never after it, so the reference returned below is not
        // invalidated by this call.
        if (m_laid.size() > 2048)
            m_laid.clear();
        LaidText &laid = m_laid[LaidKey{opt.text, width, int(alignment)}];
        if (laid.size.isValid() && laid.direction == opt.direction && laid.font == opt.font)
            return laid;
        laid.font = opt.font;
        laid.direction = opt.direction;
        QTextOption textOption;
        // Lines break just at explicit separators, so a long text stays on one line and is caught
        // by the width test below.
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(alignment);
        auto layout = std::make_shared<QTextLayout>(opt.text, opt.font);
        layout->setTextOption(textOption);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        // The first line must have its width before a second is asked for, since that is what
        // decides how much text it takes. A valid second line means the text holds a break, and
        // the style has to draw it.
        const bool oneLine =
            line.isValid() && (line.setLineWidth(width), line.setPosition({0, 0}), !layout->createLine().isValid());
        layout->endLayout();
        // For a column 100 pixels wide with a margin of 3, the text may take 94 pixels; at 95 it
        // is left to the style.
        const bool fits = oneLine && line.naturalTextWidth() <= width;
        laid.layout = fits ? std::move(layout) : nullptr;
        laid.size = fits ? laid.layout->boundingRect().size().toSize() : QSize(0, 0);
        return laid;
    }

    // An item the common style draws as a background and a text filling the cell.
    static bool plainItem(const QStyleOptionViewItem &opt, const QStyle *style)
    {
        // The names are compared exactly, so a derived, proxy or style-sheet style fails the test
        // and draws its own items. Any feature the short path in drawItem does not paint has to be
        // excluded here.
        const char *cls = style->metaObject()->className();
        return (qstrcmp(cls, "QFusionStyle") == 0 || qstrcmp(cls, "QWindowsStyle") == 0) &&
               opt.showDecorationSelected && !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
               !(opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                                 QStyleOptionViewItem::HasDecoration)) &&
               opt.icon.isNull();
    }

    TKQNDBGrid *m_grid;
    mutable QHash<LaidKey, LaidText> m_laid;
};

TKQGridHeader::TKQGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true); // as the table view's own header
}

// Measures a caption once per font, style and sort-indicator setting. The size depends on the
// caption text alone within such a set, so columns and headers with equal captions share it.
QSize TKQGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    // A caption with its own size, font or icon is measured as Qt measures it.
    if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
        m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
        m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // The set is chosen again when one of the three things it was measured under has changed;
    // sizes kept from another font would cut captions or leave gaps.
    if (!m_sizes || m_sizes->font != font() || m_sizes->style != style() || m_sizes->sortShown != isSortIndicatorShown())
        m_sizes = captionSizesFor(font(), style(), isSortIndicatorShown());
    // The set may be shared with other headers, so clearing it makes them measure again too. It
    // bounds memory when captions keep changing.
    if (m_sizes->sizes.size() > 4096)
        m_sizes->sizes.clear();
    const QString caption = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    auto it = m_sizes->sizes.constFind(caption);
    if (it == m_sizes->sizes.constEnd())
        it = m_sizes->sizes.insert(caption, QHeaderView::sectionSizeFromContents(logicalIndex));
    return *it;
}

std::shared_ptr<TKQGridHeader::CaptionSizes> TKQGridHeader::captionSizesFor(const QFont &font, const QStyle *style,
                                                                             bool sortShown)
{
    // The last few fonts and styles; never destroyed, so that no font outlives the application.
    static auto &kept = *new std::vector<std::shared_ptr<CaptionSizes>>;
    // Sets whose style pointer has become null can no longer match a header and are dropped before
    // the search.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const auto &k) { return !k->style; }), kept.end());
    for (const auto &k : kept)
        if (k->style == style && k->sortShown == sortShown && k->font == font)
            return k;
    // Dropping the oldest set here does not take it from a header still using it: that header
    // holds its own shared pointer.
    if (kept.size() >= 8)
        kept.erase(kept.begin());
    auto made = std::make_shared<CaptionSizes>();
    made->font = font;
    made->style = style;
    made->sortShown = sortShown;
    kept.push_back(made);
    return made;
}

TKQGridFooter::TKQGridFooter(TKQNDBGrid *grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(false);
}

// Draws the separators and totals under the columns, following the header's visual order, hidden
// sections and scroll position. Reading a text through footerTextOfColumn is what triggers the
// computing of stale totals.
void TKQGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QHeaderView *h = m_grid->horizontalHeader();
    const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        // A zero-width column may be visible by its rule; it has no room for a separator or a
        // text.
        if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 0)
            continue;
        const QRect cell(offset + h->sectionViewportPosition(logical), 0, h->sectionSize(logical), height());
        // Columns scrolled out of sight are skipped before their text is fetched or measured.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        // Drawn before the footer is looked up, so columns without one still get their separator.
        p.drawLine(cell.topRight(), cell.bottomRight());
        Field *f = m_grid->fieldOfColumn(logical);
        if (!f)
            continue;
        const auto conn = m_grid->m_footers.constFind(f->fieldName());
        if (conn == m_grid->m_footers.constEnd() || conn->kind == TKQNDBGrid::FooterKind::None)
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect textRect = cell.adjusted(3, 0, -3, 0);
        const QString text = m_grid->footerTextOfColumn(logical);
        // A total is never shown cut: one wider than its column is drawn smaller.
        const bool shrink = p.fontMetrics().horizontalAdvance(text) > textRect.width() && textRect.width() > 0 &&
                            font().pointSizeF() > 0;
        if (shrink) {
            // Each step takes a tenth off, for example 10, 9, 8.1, 7.29 points, until the text
            // fits or the size is no more than 1. A font sized in pixels has no point size and is
            // not shrunk.
            QFont small = font();
            double size = font().pointSizeF();
            do {
                size *= 0.9;
                small.setPointSizeF(size);
            } while (size > 1 && QFontMetrics(small).horizontalAdvance(text) > textRect.width());
            p.setFont(small);
        }
        p.drawText(textRect, Qt::AlignVCenter | (conn->right ? Qt::AlignRight : Qt::AlignLeft), text);
        // The painter is shared by the whole row, so the next column must not inherit the small
        // font.
        if (shrink)
            p.setFont(font());
    }
}

TKQNDBGrid::TKQNDBGrid(QWidget *parent) : QTableView(parent)
{
    // The header is replaced before the model is set, so setModel attaches the model to this
    // header and not to the default one.
    setHorizontalHeader(new TKQGridHeader(this));
    m_model = new DatasetTableModel(this);
    setModel(m_model);
    // Must follow setModel, which gives the view a new selection model; taken earlier, it would be
    // the wrong one.
    m_model->setSelectionModel(selectionModel());
    setItemDelegate(new NDBGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // One fixed height for every row: nothing is measured per row.
    QHeaderView *vh = verticalHeader();
    vh->setVisible(false);
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *hh = horizontalHeader();
    hh->setSectionsMovable(true);
    hh->setSectionResizeMode(QHeaderView::Interactive);
    // Without this the header would refuse the zero widths that some column rules ask for.
    hh->setMinimumSectionSize(0);
    hh->setHighlightSections(false);

    m_footer = new TKQGridFooter(this);
    m_footer->hide();

    // The right button offers the user's default layout back.
    auto *restore = new QAction(QStringLiteral("恢复默认显示设置"), this);
    restore->setObjectName(QStringLiteral("RestoreDefaultLayoutAction"));
    connect(restore, &QAction::triggered, this, &TKQNDBGrid::RestoreDefaultLayout);
    addAction(restore);
    // Makes the grid's own actions, here the restore action, its context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(hh, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(logical, newSize); });
    connect(hh, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    // The footer draws at the header's viewport positions but is not part of the viewport, so
    // scrolling sideways does not repaint it by itself.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Connected after setModel on purpose of order: slots run in the order of connection, so view
    // and header have rebuilt their sections before widths are applied to them.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TKQNDBGrid::onModelReset);
    connect(m_model, &DatasetTableModel::footersChanged, this, &TKQNDBGrid::RecalcFooters);
}

TKQNDBGrid::~TKQNDBGrid() = default;

void TKQNDBGrid::setDataSource(DataSource *src)
{
    m_source = src;
    m_model->setDataSource(src);
}

DataSource *TKQNDBGrid::dataSource() const
{
    return m_source;
}

Dataset *TKQNDBGrid::dataset() const
{
    return m_model->dataset();
}

// A negative character count is taken as 0.
int TKQNDBGrid::pixelsOfChars(int chars)
{
    return layoutPixels(std::max(chars, 0));
}

int TKQNDBGrid::columnOfField(const QString &fieldName) const
{
    return m_model->columnOf(fieldName);
}

Field *TKQNDBGrid::fieldOfColumn(int column) const
{
    return m_model->fieldAt(column);
}

// Sets the key the layout is stored under. The user is read at the moment of the call; a later
// change of CurrentUserID does not reach this grid until it is called again.
void TKQNDBGrid::StoreLayoutUnder(const QString &formName, const QString &tableName)
{
    FormName = formName;
    TableName = tableName;
    UserID = G().CurrentUserID;
}

void TKQNDBGrid::SetFieldsData(TFieldsDataRef fields)
{
    FieldsData = std::move(fields);
}

// The store works from its own copy of the key and switches, while the public members here may be
// changed at any time. The methods that use the stored layout therefore call this first, or they
// would read or write under an old key.
void TKQNDBGrid::syncLayoutKey()
{
    m_layout.FormName = FormName;
    m_layout.UserID = UserID;
    m_layout.DataBaseName = DataBaseName;
    m_layout.TableName = TableName;
    m_layout.GridName = objectName();
    m_layout.SaveOrder = SaveOrder;
    m_layout.NoSaveLayout = NoSaveLayout;
}

void TKQNDBGrid::LoadLayout()
{
    syncLayoutKey();
    m_layout.load();
    // Remembers, for the length of one open, that nothing was stored, so ApplyLayout does not ask
    // the store again.
    if (m_opening > 0 && !m_layout.loaded())
        m_storedLayoutEmpty = true;
}

// Opens may nest. Until the matching outermost endOpen, model resets just note that the geometry
// is owed.
void TKQNDBGrid::beginOpen()
{
    ++m_opening;
}

void TKQNDBGrid::endOpen()
{
    // A call without a beginOpen does nothing, and with two opens nested the first endOpen just
    // counts down from 2 to 1.
    if (m_opening == 0 || --m_opening > 0)
        return;
    m_storedLayoutEmpty = false;
    // However many resets came in between, the columns are sized once, and not at all if
    // ApplyLayout has already done it.
    if (m_geometryOwed)
        applyColumnGeometry();
}

// Changes the descriptors in FieldsData in place, so it has to run before ApplyLayout for that
// layout to see the stored widths.
void TKQNDBGrid::ApplyStoredLayout()
{
    LoadLayout();
    if (!FieldsData)
        return;
    ApplyStoredLayoutRules(m_layout, *FieldsData, dataset(), [this](const QString &name) { DeleteLayoutRow(name); });
}

// Works on its arguments alone and touches no grid state. Stored order goes to the dataset's
// fields, stored widths go to the descriptors, and descriptors the layout does not list are
// hidden.
void TKQNDBGrid::ApplyStoredLayoutRules(GridLayoutStore &layout, TFieldsDataArray &fields, Dataset *ds,
                                 const std::function<void(const QString &)> &deleteRow)
{
    if (!layout.loaded() || fields.isEmpty())
        return;
    if (layout.SaveOrder) {
        layout.sortByStoredOrder();
        if (ds && ds->fieldCount() > 0) {
            int index = 0;
            for (const GridLayoutStore::Entry &e : layout.entries()) {
                if (Field *f = ds->findField(e.name)) {
                    if (index < ds->fieldCount() && f->index() != index)
                        f->setIndex(index);
                }
                // Counts layout entries, not fields found, so a stored name without a field leaves
                // its position unused. orderFieldsByLayout counts differently.
                ++index;
            }
        }
    }
    QStringList names;
    // A copy, because deleteRow may end in DeleteLayoutRow, which erases from the store's own list
    // while this loop is running.
    const std::vector<GridLayoutStore::Entry> entries = layout.entries();
    for (const GridLayoutStore::Entry &e : entries) {
        names << e.name;
        for (TFieldsData &d : fields) {
            // Width -1 marks a column whose descriptor decides for itself; a stored width does not
            // change it.
            if (d.FieldName.isEmpty() || d.FieldName != e.name || d.Width == -1)
                continue;
            const int w = layoutUnits(int(StrToMoney(e.width).rounded(0).toLongLong()));
            // Below 2 units the column counts as closed. One with a sum or count footer stays
            // visible at width 0, another is hidden and its stored row deleted.
            if (w < 2) {
                d.Width = 0;
                if (d.Footer == QLatin1String("@Count") || d.Footer == QLatin1String("@Sum")) {
                    d.Visible = true;
                } else {
                    d.Visible = false;
                    if (deleteRow)
                        deleteRow(d.FieldName);
                }
            } else {
                d.Width = w;
            }
        }
    }
    // A layout that is loaded but lists nothing must not hide the whole grid. Deleted rows are
    // still in names, so this loop does not touch them again.
    if (!names.isEmpty())
        for (TFieldsData &d : fields)
            if (!names.contains(d.FieldName))
                d.Visible = false;
}

void TKQNDBGrid::orderFieldsByLayout()
{
    Dataset *ds = dataset();
    if (!ds || ds->fieldCount() == 0 || !m_layout.loaded())
        return;
    // Sorts a copy, so the store's own list keeps its order. Equal orders keep their sequence, and
    // an unreadable order counts as 0: "2", "x", "1" come out as "x", "1", "2".
    std::vector<GridLayoutStore::Entry> sorted = m_layout.entries();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GridLayoutStore::Entry &a, const GridLayoutStore::Entry &b) { return num(a.order) < num(b.order); });
    int index = 0;
    for (const GridLayoutStore::Entry &e : sorted) {
        Field *f = ds->findField(e.name);
        if (!f)
            continue;
        if (f->index() != index)
            f->setIndex(index);
        // Moves on just for fields that exist, so the fields found fill positions 0, 1, 2 without
        // gaps.
        ++index;
    }
}

void TKQNDBGrid::DeleteLayoutRow(const QString &fieldName)
{
    syncLayoutKey();
    if (FormName.isEmpty())
        return;
    // The entry leaves the list in memory only if the store reports the row as deleted, which
    // keeps the two in step.
    if (m_layout.deleteRow(fieldName)) {
        // The hidden column is no longer listed, so closing the window does not store it again.
        auto &entries = m_layout.entries();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const GridLayoutStore::Entry &e) { return e.name == fieldName; }),
                      entries.end());
    }
}

void TKQNDBGrid::SaveLayout()
{
    syncLayoutKey();
    m_layout.save();
}

void TKQNDBGrid::RestoreDefaultLayout()
{
    syncLayoutKey();
    m_layout.restoreDefault();
    // Taken back from the store, which may have changed it; otherwise the next syncLayoutKey would
    // overwrite it with the grid's old value.
    NoSaveLayout = m_layout.NoSaveLayout;
}

void TKQNDBGrid::RestoreDefaultLayoutAll()
{
    syncLayoutKey();
    // Lets the next ApplyLayout do its work instead of just clearing the flag.
    if (m_layout.restoreDefaultAll())
        LaidOut = false;
    NoSaveLayout = m_layout.NoSaveLayout;
}

// Builds the column rules and footers from the descriptors, lets the stored layout correct them,
// then applies widths and totals.
void TKQNDBGrid::ApplyLayout()
{
    // A call that finds the grid laid out just clears the flag and returns; the call after it lays
    // out again.
    if (LaidOut) {
        LaidOut = false;
        return;
    }
    // Totals are switched off while the columns are in flux, so ensureFooters returns at once and
    // no sum is computed on half-built rules.
    const bool sumWas = m_sumListActive;
    m_sumListActive = false;
    SetColWidthChange = false;
    // Resets and section signals caused from here on, for instance by reordering fields, are not
    // to be answered with a geometry pass or taken for the user's doing.
    m_inLayout = true;

    const int columns = m_model->columnCount();
    // With fewer than two columns, or without descriptors, the rules and footers of the previous
    // layout stay as they were.
    if (columns >= 2 && FieldsData) {
        m_rules.clear();
        m_footers.clear();
        for (const TFieldsData &d : *FieldsData) {
            Field *f = fieldOfColumn(columnOfField(d.FieldName));
            // The field must carry the descriptor's name in upper case, so that keys taken from
            // fieldName() here and from toUpper() further down are the same.
            if (!f || f->fieldName() != d.FieldName.toUpper())
                continue;
            f->setDisplayLabel(d.Caption);
            ColumnRule &rule = m_rules[f->fieldName()];
            if (d.Width == -1)
                rule = {true, true};
            else if (d.Width == -2)
                rule = {true, false};
            else
                rule.hidden = !d.Visible;

            FooterRule conn;
            if (d.Footer == kSum && !SummedKind(NumberKindOf(d.FooterField.isEmpty() ? d.FieldName : d.FooterField))) {
                // A total of unit prices means nothing: no footer.
            } else if (d.Footer == kSum) {
                conn.kind = FooterKind::Sum;
                // A sum may be taken over another field than the column it stands under; the
                // footer is still keyed by the column.
                conn.sumField = d.FooterField.isEmpty() ? d.FieldName : d.FooterField;
                conn.right = true;
            } else if (d.Footer == kCount) {
                conn.kind = FooterKind::Count;
                conn.format = d.FooterFormat;
                conn.right = true;
            } else if (!d.Footer.isEmpty()) {
                conn.kind = FooterKind::Text;
                conn.text = d.Footer;
                conn.right = d.DataType == QLatin1String("N");
            }
            m_footers.insert(f->fieldName(), conn);
        }

        syncLayoutKey();
        // Loads just when there is a key, nothing is loaded yet and this open has not already
        // found the store empty.
        if (!FormName.isEmpty() && !m_layout.loaded() && !m_storedLayoutEmpty)
            m_layout.load(true, columns);
        if (SaveOrder)
            orderFieldsByLayout();
        for (const TFieldsData &d : *FieldsData) {
            if (!d.Visible || columnOfField(d.FieldName) < 0)
                continue;
            // The upper-case name is tried first, then the name as the descriptor writes it.
            const GridLayoutStore::Entry *e = m_layout.find(d.FieldName.toUpper());
            if (!e)
                e = m_layout.find(d.FieldName);
            if (!e)
                continue;
            ColumnRule &rule = m_rules[d.FieldName.toUpper()];
            // A stored width over 10 clears both flags, so 11 shows the column normally. At 10 or
            // less both are set, except for a column with a sum or count, which gets just the
            // second.
            if (num(e->width) > 10)
                rule = {false, false};
            else if (countsOrSums(d))
                rule = {false, true};
            else
                rule = {true, true};
        }
        // Repeated after the stored widths: the loop above may just have cleared the flags of a -1
        // or -2 column, and the descriptor has the last word on those.
        for (const TFieldsData &d : *FieldsData) {
            if (d.Width == -1)
                m_rules[d.FieldName.toUpper()] = {true, true};
            else if (d.Width == -2)
                m_rules[d.FieldName.toUpper()].hidden = true;
        }
    }

    // A new open starts from the descriptors and the stored layout.
    m_liveWidths.clear();
    m_liveOrder.clear();
    // Cleared before the geometry pass, which guards its own changes with m_settingGeometry.
    m_inLayout = false;
    applyColumnGeometry();
    // Restored once the columns stand. RecalcFooters then marks the totals stale and
    // widenForTotals computes them and makes room for them.
    m_sumListActive = sumWas;
    RecalcFooters();
    widenForTotals();
    LaidOut = true;
    // From here on the user's resizing and moving is passed to the stored layout.
    SetColWidthChange = true;
}

void TKQNDBGrid::widenForTotals()
{
    if (m_footers.isEmpty() || !m_sumListActive)
        return;
    ensureFooters();
    // Keeps the resizing below out of m_liveWidths, where it would pass for a width the user
    // chose.
    m_settingGeometry = true;
    QHeaderView *hh = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Hidden and zero-width columns stay as they are, and a width the user has set is
        // respected even if the total is wider; the footer then draws it smaller.
        Field *f = fieldOfColumn(c);
        if (!f || hh->isSectionHidden(c) || m_rules.value(f->fieldName()).zeroWidth ||
            m_liveWidths.contains(f->fieldName()) || !m_footers.contains(f->fieldName()))
            continue;
        // The column already fits its caption and first screen (applyColumnGeometry): only its total may need more.
        const int wanted = cellTextWidth(m_footerTexts.value(f->fieldName())) + 10;
        // Widens and never narrows: with a total of 80 pixels wanting 90, a column of 70 grows to
        // 90 and one of 120 stays.
        if (hh->sectionSize(c) < wanted)
            hh->resizeSection(c, wanted);
    }
    m_settingGeometry = false;
    updateFooterPlacement();
}

void TKQNDBGrid::onModelReset()
{
    // ApplyLayout finishes with its own geometry pass, so a reset during it needs no other.
    if (m_inLayout)
        return;
    if (m_opening > 0) {
        m_geometryOwed = true;
        return;
    }
    applyColumnGeometry();
}

void TKQNDBGrid::applyColumnGeometry()
{
    // Cleared by whichever pass comes first, so endOpen does not repeat one that ApplyLayout has
    // already made.
    m_geometryOwed = false;
    m_settingGeometry = true;
    QHeaderView *hh = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        Field *f = fieldOfColumn(c);
        if (!f)
            continue;
        const ColumnRule rule = m_rules.value(f->fieldName());
        const int width = rule.zeroWidth ? 0 : pixelsOfChars(f->displayWidth());
        // A width the user set in this open wins, then the zero-width rule, then the larger of
        // described and fitted width: 80 described and 94 needed give 94, 200 described stays 200.
        const auto live = m_liveWidths.constFind(f->fieldName());
        // A stored or described width that would cut the caption, a value of the
        // first screen or the total widens to them; a wider one stays.
        hh->resizeSection(c, live != m_liveWidths.constEnd() ? *live : rule.zeroWidth ? 0 : std::max(width, fitWidth(c)));
        // A section being hidden does not lose the size just given; the header keeps it for when
        // the section is shown again.
        setColumnHidden(c, rule.hidden);
    }
    // The user's widths and order of this open survive a rebuild of the rows.
    int target = 0;
    for (const QString &name : std::as_const(m_liveOrder)) {
        const int logical = columnOfField(name);
        if (logical < 0)
            continue;
        // Placed from left to right, so a move does not disturb the columns already in place.
        // Names whose field is gone are skipped without using up a position.
        hh->moveSection(hh->visualIndex(logical), target++);
    }
    m_settingGeometry = false;
    updateFooterPlacement();
}

void TKQNDBGrid::keyPressEvent(QKeyEvent *e)
{
    // Enter acts as a double click on the current cell. While a cell is being edited the key is
    // left to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState &&
        currentIndex().isValid()) {
        emit doubleClicked(currentIndex());
        // Accepted so that the key does not travel on to the parent window.
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// The widest of the caption, the cells of the first screen and, if up to date, the total, each
// with some padding.
int TKQNDBGrid::fitWidth(int column) const
{
    const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int wanted = m_captionWidths.of(horizontalHeader()->font(), caption) + 14;
    // At least 1, since it is the divisor in the next line.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Bounds the cost on large datasets: a viewport 800 pixels high with rows of 20 measures 41
    // rows, a small one 30. A wider value further down does not count.
    const int screenRows = std::max(30, viewport()->height() / rowHeight + 1);
    const int rows = std::min(m_model->rowCount(), screenRows);
    for (int r = 0; r < rows; ++r)
        wanted = std::max(wanted, cellTextWidth(m_model->displayText(r, column)) + 10);
    // Totals once they are computed (a layout computes them at its end and widens again).
    if (!m_footersDirty)
        if (Field *f = fieldOfColumn(column))
            wanted = std::max(wanted, cellTextWidth(m_footerTexts.value(f->fieldName())) + 10);
    return wanted;
}

int TKQNDBGrid::cellTextWidth(const QString &text) const
{
    return m_cellWidths.of(font(), text);
}

int TKQNDBGrid::TextWidths::of(const QFont &f, const QString &text)
{
    // The cache serves one font at a time. Captions and cells have separate ones, so a header font
    // that differs from the grid's does not keep emptying both.
    if (font != f || widths.size() > 4096) {
        widths.clear();
        font = f;
    }
    auto it = widths.constFind(text);
    if (it == widths.constEnd())
        it = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return *it;
}

// The state the store is told about: width in pixels and visual position for each column that has
// a field.
std::vector<GridLayoutStore::Column> TKQNDBGrid::trackedColumns() const
{
    std::vector<GridLayoutStore::Column> cols;
    const QHeaderView *hh = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        Field *f = fieldOfColumn(c);
        if (!f)
            continue;
        int width = hh->sectionSize(c);
        // The header reports 0 for a hidden section, and storing that would lose the column's
        // width.
        if (hh->isSectionHidden(c)) {
            // A hidden column keeps the width it would have.
            width = m_rules.value(f->fieldName()).zeroWidth ? 0 : pixelsOfChars(f->displayWidth());
        }
        cols.push_back({f->fieldName(), width, hh->visualIndex(c)});
    }
    return cols;
}

void TKQNDBGrid::onSectionResized(int logical, int newSize)
{
    // Comes before the guards because the footer must follow the grid's own resizing too.
    m_footer->update();
    if (m_settingGeometry || m_inLayout)
        return;
    // Kept even when the change is not stored, so a rebuild of the rows in this open does not undo
    // it.
    if (Field *f = fieldOfColumn(logical))
        m_liveWidths.insert(f->fieldName(), newSize);
    if (!SetColWidthChange || !dataset() || !dataset()->active())
        return;
    syncLayoutKey();
    m_layout.trackWidths(trackedColumns());
}

void TKQNDBGrid::onSectionMoved()
{
    m_footer->update();
    if (m_settingGeometry || m_inLayout)
        return;
    // Rebuilt from the header as a whole, since one move shifts the positions of other columns as
    // well.
    m_liveOrder.clear();
    const QHeaderView *hh = horizontalHeader();
    for (int v = 0; v < hh->count(); ++v)
        if (Field *f = fieldOfColumn(hh->logicalIndex(v)))
            m_liveOrder << f->fieldName();
    if (!SetColWidthChange || !dataset() || !dataset()->active())
        return;
    syncLayoutKey();
    m_layout.trackMoves(trackedColumns());
}

// Switching off leaves the last texts standing; switching on marks them stale, so the next read
// computes them.
void TKQNDBGrid::setSumListActive(bool on)
{
    m_sumListActive = on;
    if (on)
        RecalcFooters();
}

void TKQNDBGrid::RecalcFooters()
{
    // Marked only: however many notices one change brings, the values are computed
    // once, when they are next shown or read.
    m_footersDirty = true;
    // Done at once, unlike the values: whether the footer is needed depends on the kinds of footer
    // and not on their results.
    updateFooterPlacement();
    if (m_footer)
        m_footer->update();
}

void TKQNDBGrid::ensureFooters() const
{
    // While sums are switched off the mark stays set, so nothing is lost and the first read after
    // switching on computes them.
    if (!m_footersDirty || !m_sumListActive)
        return;
    // Cleared before the work, so a notice arriving during it marks the totals stale again instead
    // of being wiped out at the end.
    m_footersDirty = false;
    ++m_recalcCount;
    m_footerTexts.clear();
    m_footerSums.clear();
    Dataset *ds = dataset();
    const bool open = ds && ds->active();
    // The totals all at once: the rows are looked over once for all of them.
    QStringList summed;
    for (const FooterRule &conn : m_footers)
        if (conn.kind == FooterKind::Sum)
            summed << conn.sumField;
    const std::vector<Decimal> sums = open ? m_model->sums(summed) : std::vector<Decimal>();
    // The sums come back in the order the fields were collected above. This loop walks the same
    // unchanged m_footers, so the next sum always belongs to the next Sum footer; adding or
    // removing entries in between would mix up the totals.
    size_t nextSum = 0;
    for (auto it = m_footers.constBegin(); it != m_footers.constEnd(); ++it) {
        const FooterRule &conn = it.value();
        QString text;
        switch (conn.kind) {
        case FooterKind::Sum:
            // With the dataset closed there are no sums to read, and the text stays empty.
            if (open) {
                const Decimal sum = sums[nextSum++];
                m_footerSums.insert(it.key(), sum);
                Field *sf = ds->findField(conn.sumField);
                // Written like the column's cells: its display format, else its scale.
                if (!sf)
                    text = sum.toString();
                else if (sf->displayFormat().isEmpty() && sf->dataType() == FieldType::Decimal)
                    text = sum.toString(sf->scale());
                else
                    text = sf->formatDisplay(sum.toVariant());
            }
            break;
        case FooterKind::Count:
            if (open)
                text = formatCount(conn.format, m_model->count());
            break;
        case FooterKind::Text:
            text = conn.text;
            break;
        case FooterKind::None:
            break;
        }
        m_footerTexts.insert(it.key(), text);
    }
}

int TKQNDBGrid::footerRecalcCount() const
{
    // A pending computation is done first, so the count includes it.
    ensureFooters();
    return m_recalcCount;
}

bool TKQNDBGrid::hasFooters() const
{
    for (const FooterRule &s : m_footers)
        if (s.kind != FooterKind::None)
            return true;
    return false;
}

TKQNDBGrid::FooterKind TKQNDBGrid::footerKind(const QString &fieldName) const
{
    return m_footers.value(fieldName.toUpper()).kind;
}

QString TKQNDBGrid::footerTextOfColumn(int column) const
{
    ensureFooters();
    Field *f = fieldOfColumn(column);
    return f ? m_footerTexts.value(f->fieldName()) : QString();
}

QString TKQNDBGrid::FooterText(const QString &fieldName) const
{
    // Matches ApplyLayout, which sets up no footers for fewer than two columns.
    if (m_model->columnCount() < 2)
        return QString();
    const int c = columnOfField(fieldName);
    return c < 0 ? QString() : footerTextOfColumn(c);
}

Decimal TKQNDBGrid::FooterSum(const QString &fieldName) const
{
    ensureFooters();
    // A column without a sum, or a closed dataset, gives a default Decimal.
    return m_footerSums.value(fieldName.toUpper());
}

void TKQNDBGrid::updateFooterPlacement()
{
    if (!m_footer)
        return;
    const bool show = hasFooters();
    // Zero takes the strip away again when no footer is left.
    const int h = show ? verticalHeader()->defaultSectionSize() + 2 : 0;
    // The table keeps the header's margins; the footer takes a strip at the bottom.
    const QMargins m = viewportMargins();
    // Set just on a change: new margins resize the viewport, which leads back here through
    // updateGeometries, and the comparison ends that circle.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    if (show) {
        // Read after the margins are set, when the viewport has already given up the strip. A
        // viewport from 24 to 323 puts the footer at 324.
        const QRect vg = viewport()->geometry();
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), h);
        m_footer->show();
    } else {
        m_footer->hide();
    }
}

void TKQNDBGrid::updateGeometries()
{
    // The table view sets the margins for its headers here and drops the bottom one, so the strip
    // has to be restored afterwards.
    QTableView::updateGeometries();
    updateFooterPlacement();
}

void TKQNDBGrid::focusInEvent(QFocusEvent *e)
{
    // No input method in the grid.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    if (FocusColorChange)
        gridFocusColour(this, true, ColorOnFocus, m_keptColor);
    QTableView::focusInEvent(e);
}

void TKQNDBGrid::focusOutEvent(QFocusEvent *e)
{
    // Uses the same m_keptColor as focusInEvent; the two calls work as a pair.
    if (FocusColorChange)
        gridFocusColour(this, false, ColorOnFocus, m_keptColor);
    QTableView::focusOutEvent(e);
}

} // namespace velmora
