/*
 * Lets the user pick a room, or a region where allowed, from a sheet of coloured cells beside the
 * region tree. Each node change leads through PrepareRoomGrid() to FillRoomGrid(), which reads the
 * region's own rooms and those of its children, has PlaceRoomCells() lay them out and indexes the
 * cells by row and column. Painting, hovering and clicking then find their cell through cellAt().
 * One floating button follows the mouse, and clicking it copies the cell into the Picked fields
 * and closes. ShowRegionRoomSelect() turns that pick into a text and an SQL condition.
 */
#include "SelectRegionRoomFormUnit.h"

#include "KQButtonUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQStrGrid.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QColor kGridColor(0xDA, 0xFC, 0xFE); // $00FEFCDA
constexpr int kCellWidth = 83;
constexpr int kCellHeight = 27;
constexpr int kTreeWidth = 180;
// 918 - 180 - 16 leaves 722 pixels, and 722 / 83 makes 8 whole columns.
constexpr int kGridWidth = 918 - kTreeWidth - 16;
constexpr int kMinRows = 100;

// Packs the row into the upper 32 bits and the column into the lower, so (1, 2) becomes
// 4294967298. The casts to quint32 stop a negative column from spreading into the row half.
quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

} // namespace

TSelectRegionRoomForm::TSelectRegionRoomForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, QStringLiteral("房产项目"))
{
    setObjectName(QStringLiteral("SelectRegionRoomForm"));
    setWindowTitle(QStringLiteral("房产地址选择窗口"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(918, 505);
    EscPressesOk = false;
    EscCloses = true;
    button_Ok->hide(); // a cell is picked by its floating button
    button_close->setText(QStringLiteral("关闭"));
    TreeView1->setFixedWidth(kTreeWidth);
    // Qt delivers the mouse events of a scrolling view to its viewport, so the filter sits there
    // and not on the tree itself.
    TreeView1->viewport()->installEventFilter(this);

    KQStrGrid1 = new TKQStrGrid(Panel1);
    KQStrGrid1->setObjectName(QStringLiteral("KQStrGrid1"));
    KQStrGrid1->useAsCellSheet(kCellWidth, kCellHeight);
    KQStrGrid1->setColumnCount(qMax(1, kGridWidth / kCellWidth)); // whole columns of 83 pixels
    KQStrGrid1->setRowCount(kMinRows);
    KQStrGrid1->setMinimumWidth(kGridWidth);
    QPalette pal = KQStrGrid1->palette();
    pal.setColor(QPalette::Base, kGridColor);
    KQStrGrid1->setPalette(pal);
    KQStrGrid1->viewport()->installEventFilter(this);
    KQStrGrid1->verticalScrollBar()->installEventFilter(this);
    ClientLayout->addWidget(KQStrGrid1, 1);
    // Runs at paint time and reads the chosen position then, so a change of choice shows once the
    // cell is redrawn. Positions without a cell, and cells without text, take the sheet's own
    // colour.
    KQStrGrid1->OnGetCellColor = [this](TKQStrGrid *, int row, int col, QStyle::State, TCellAlignment &, bool &,
                                        TStrCellCanvas &canvas) {
        canvas.FontColor = Qt::black;
        const TRoomCell *cell = cellAt(row, col);
        if (!cell)
            canvas.Brush = kGridColor;
        else if (row == m_chosenRow && col == m_chosenCol) {
            canvas.Brush = QColor(Qt::black);
            canvas.FontColor = cell->Color; // shown inverted
        } else if (!KQStrGrid1->cellText(row, col).isEmpty())
            canvas.Brush = cell->Color;
        else
            canvas.Brush = kGridColor;
    };
    connect(KQStrGrid1, &TKQStrGrid::OnMouseEnterCell, this, &TSelectRegionRoomForm::mouseEnterCell);

    // A child of the viewport, so that the rectangle from visualRect() can be used as its geometry
    // unchanged.
    RoomButton = new TKQButton(KQStrGrid1->viewport());
    RoomButton->setObjectName(QStringLiteral("RoomButton"));
    RoomButton->hide();
    connect(RoomButton, &TKQButton::clicked, this, &TSelectRegionRoomForm::roomButtonClick);

    m_restricted = G().RegionRightsEnabled && !G().IsSystemUser;
}

// Returns null where no cell was placed, including the position -1, -1 that means none. The
// pointer leads into m_layout and is valid until the layout is replaced.
const TRoomCell *TSelectRegionRoomForm::cellAt(int row, int col) const
{
    auto it = m_cellIndex.constFind(cellKey(row, col));
    return it == m_cellIndex.constEnd() ? nullptr : &m_layout.Cells.at(*it);
}

void TSelectRegionRoomForm::showEvent(QShowEvent *e)
{
    // While this is false, node changes caused by reloading the tree do not fill the grid;
    // PrepareRoomGrid() below does it once.
    m_activated = false;
    // Read again at each showing, and before reloadTree(), because setLevels() uses it.
    m_restricted = G().RegionRightsEnabled && !G().IsSystemUser;
    reloadTree();
    m_chosenRow = m_chosenCol = -1;
    m_preparedNode.clear();
    PrepareRoomGrid();
    TSelectTreeForm::showEvent(e);
    TreeView1->setFocus();
    m_activated = true; // from now on each change of the node prepares the grid
}

bool TSelectRegionRoomForm::eventFilter(QObject *watched, QEvent *e)
{
    // Moving over the tree, scrolling the grid and pressing on it hide the button.
    if ((watched == TreeView1->viewport() && e->type() == QEvent::MouseMove) ||
        (watched == KQStrGrid1->verticalScrollBar() && e->type() == QEvent::MouseButtonPress) ||
        (watched == KQStrGrid1->viewport() && e->type() == QEvent::Wheel))
        hideRoomButton();
    // The events are watched, not consumed: the tree and the grid still receive them through the
    // base class.
    return TSelectTreeForm::eventFilter(watched, e);
}

void TSelectRegionRoomForm::setLevels(QTreeWidgetItem *node) { setRegionLevels(node, m_restricted); }

void TSelectRegionRoomForm::nodeChanged(QTreeWidgetItem *node)
{
    // With no node the selection returns to the root, and layout, index and cell texts are emptied
    // together so that none refers to cells that are gone.
    if (!node) {
        SelectedID = kRootRegionID;
        SelectedName = TreeView1->RootName;
        m_layout = {};
        m_cellIndex.clear();
        KQStrGrid1->clearCells();
        return;
    }
    regionNodeChanged(node);
    if (m_activated)
        PrepareRoomGrid();
}

// Left empty because picking ends in roomButtonClick(); the OK button is hidden.
void TSelectRegionRoomForm::button_OkClick(QObject *) {}

void TSelectRegionRoomForm::PrepareRoomGrid()
{
    m_preparedNode = SelectedID;
    FillRoomGrid();
}

// The condition becomes part of the statement, while the values are bound to its question marks.
// m_statusColor has to be filled beforehand; a status it lacks gives the room an empty colour
// text.
QList<TRoomCellRoom> TSelectRegionRoomForm::readRooms(const QString &condition, const QVariantList &values) const
{
    QList<TRoomCellRoom> rooms;
    auto q = OpenSQLQuery(kDb,
                          QStringLiteral("SELECT ROOM_RECORD_ID,REGION_RECORD_ID,HOUSE_ADD,ROOM_ID,CLIENT_NAME,"
                                         "ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ") +
                              condition + QStringLiteral(" ORDER BY HOUSE_ORDER_ID,ROOM_ID"),
                          values);
    while (q->next())
        rooms.append({q->value(0).toString().trimmed(), q->value(1).toString().trimmed(),
                      q->value(2).toString(), q->value(3).toString().trimmed(), q->value(4).toString(),
                      m_statusColor.value(q->value(5).toString().trimmed())});
    return rooms;
}

void TSelectRegionRoomForm::FillRoomGrid()
{
    hideRoomButton();
    // The old positions mean nothing in the new layout. With the hover at -1, a click on the
    // button finds no cell.
    m_hoverRow = m_hoverCol = m_chosenRow = m_chosenCol = -1;
    KQStrGrid1->clearCells();
    m_layout = {};
    m_cellIndex.clear();

    QList<TRoomCellBlock> blocks;
    if (SelectedID != kRootRegionID && !SelectedID.isEmpty()) {
        // Read anew with every fill, ahead of readRooms(), which looks the colours up.
        m_statusColor.clear();
        {
            auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT ROOM_STATUS_ID,STATUS_COLOR FROM KQ_ROOM_STATUS_TABLE"));
            while (q->next())
                m_statusColor.insert(q->value(0).toString().trimmed(), q->value(1).toString());
        }
        // The selected region comes first, with the rooms attached directly to it, and is the one
        // block flagged true. Its children follow in ORDER_ID order.
        blocks.append({SelectedID, SelectedName, MakeHouseAddress(SelectedID),
                       readRooms(QStringLiteral("REGION_RECORD_ID = ?"), {SelectedID}), true});
        // Collected in a list first, so this query is finished before readRooms() opens another
        // for each child.
        QList<QStringList> children;
        {
            auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE "
                                                      "WHERE PRIOR_ID = ? ORDER BY ORDER_ID"),
                                  {SelectedID});
            while (q->next())
                children << QStringList{q->value(0).toString().trimmed(), q->value(1).toString().trimmed()};
        }
        for (const QStringList &c : children)
            blocks.append({c[0], c[1], MakeHouseAddress(c[0]), readRooms(BuildRegionCondition(c[0]), {}), false});
    }
    // At the root there are no blocks. The column count goes in because the layout has to fit the
    // sheet's width.
    m_layout = PlaceRoomCells(blocks, KQStrGrid1->columnCount(),
                              {.AllowRegionPick = AllowRegionPick, .RoomColor = G().BrowseColor});
    // The sheet keeps at least 100 rows: a layout of 40 rows leaves 100, one of 130 makes it 130.
    KQStrGrid1->setRowCount(qMax(kMinRows, m_layout.RowsUsed));
    // The index stores positions in m_layout.Cells, so it has to be rebuilt whenever the layout
    // changes.
    for (int i = 0; i < m_layout.Cells.size(); ++i) {
        const TRoomCell &cell = m_layout.Cells.at(i);
        m_cellIndex.insert(cellKey(cell.Row, cell.Col), i);
        KQStrGrid1->setCellText(cell.Row, cell.Col, cell.text());
    }
}

void TSelectRegionRoomForm::hideRoomButton() { RoomButton->hide(); }

// The signal passes the column first, unlike cellAt() and the grid calls below, which take the row
// first. An empty cell just hides the button and leaves the last hover position in place.
void TSelectRegionRoomForm::mouseEnterCell(int col, int row)
{
    hideRoomButton();
    if (KQStrGrid1->cellText(row, col).trimmed().isEmpty())
        return;
    KQStrGrid1->RedrawCell(row, col);
    KQStrGrid1->setCurrentCell(row, col);
    // Remembered for roomButtonClick(), which gets no position of its own.
    m_hoverRow = row;
    m_hoverCol = col;
    const TRoomCell *cell = cellAt(row, col);
    if (!cell)
        return;
    if (cell->NotPickable) {
        RoomButton->move(8000, 8000); // a header that cannot be picked carries no button
    } else {
        // Covers the cell exactly and takes over its colour and caption, so the cell itself seems
        // to turn into a button.
        RoomButton->setGeometry(KQStrGrid1->visualRect(KQStrGrid1->model()->index(row, col)));
        RoomButton->setColor(cell->Color);
        QPalette pal = RoomButton->palette();
        pal.setColor(QPalette::ButtonText, palette().color(QPalette::WindowText));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        RoomButton->setPalette(pal);
        RoomButton->setCaption(cell->Caption);
    }
    RoomButton->show();
    RoomButton->raise();
}

void TSelectRegionRoomForm::roomButtonClick()
{
    const TRoomCell *cell = cellAt(m_hoverRow, m_hoverCol);
    if (!cell)
        return;
    // The new choice is stored before either cell is redrawn, since painting compares against it.
    // The old cell then gets its own colour back and the new one is inverted. There is no old cell
    // when the row is -1.
    const int oldRow = m_chosenRow, oldCol = m_chosenCol;
    m_chosenRow = m_hoverRow;
    m_chosenCol = m_hoverCol;
    if (oldRow >= 0)
        KQStrGrid1->RedrawCell(oldRow, oldCol);
    KQStrGrid1->RedrawCell(m_chosenRow, m_chosenCol);
    KQStrGrid1->setCurrentCell(m_chosenRow, m_chosenCol);
    // Everything the caller needs is copied out of the cell, because the next fill replaces the
    // layout it points into.
    PickedKind = cell->Kind;
    PickedRoomRecordID = cell->RoomRecordID;
    PickedRegionID = cell->RegionID;
    PickedAddress = cell->Address;
    PickedRoomID = cell->RoomID;
    PickedClientName = cell->ClientName;
    PickedCaption = cell->Caption;
    CloseWithResult(QDialog::Accepted);
}

// Returns true when nothing was picked, leaving text and condition untouched, and false after a
// pick. Callers must not read true as success.
bool ShowRegionRoomSelect(TSelectRegionRoomForm *form, QString &text, QString &condition, const QString &alias)
{
    form->raise();
    form->activateWindow();
    // The form can be shown repeatedly, so a kind left from an earlier pick is cleared first.
    form->PickedKind = -1;
    if (DialogRunner::exec(form) != QDialog::Accepted || form->PickedKind < 0)
        return true;
    text = form->PickedAddress + form->PickedRoomID;
    // Kind 0 is a region and is matched through BuildRegionCondition(); any other kind is matched
    // by its room record.
    if (form->PickedKind == 0) {
        condition = BuildRegionCondition(form->PickedRegionID, alias);
    } else {
        // Doubling single quotes keeps the id inside its SQL literal: A'1 becomes A''1. With alias
        // R the condition reads (R.ROOM_RECORD_ID = 'A''1').
        const QString id = QString(form->PickedRoomRecordID).replace(QLatin1Char('\''), QStringLiteral("''"));
        condition = alias.isEmpty() ? QStringLiteral("(ROOM_RECORD_ID = '") + id + QStringLiteral("')")
                                    : QStringLiteral("(") + alias + QStringLiteral(".ROOM_RECORD_ID = '") + id +
                                          QStringLiteral("')");
    }
    return false;
}

} // namespace velmora
