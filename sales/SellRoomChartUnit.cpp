/*
 * Reads and stores a user's chart settings, works out how many columns fit, and turns a region's
 * rooms into cells that can be found by grid position. ReadChartBlocks makes a block for the
 * chosen node and one for each child region, then fills them from a single statement over the
 * subtree. TChartCells::place passes those blocks to PlaceRoomCells and indexes the result, which
 * at, text and indexOf then look up.
 */
#include "SellRoomChartUnit.h"

#include "ColorCodec.h"
#include "DbError.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "SqlQuery.h"

#include <QSqlQuery>
#include <limits>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A stored value that is missing, unreadable, zero or negative becomes 0, which means "not set".
int intOf(const QVariant &v)
{
    return ChartSettingValue(v.toString()).value_or(0);
}

} // namespace

QColor ChartBackground() { return QColor(bgrColor(0xFEFCDA)); }
QColor ChartHeaderColor() { return QColor(bgrColor(0xF2A6F7)); }

TChartSettings ReadChartSettings(const QString &userId)
{
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT COL_COUNT, COL_WIDTH FROM SYS_ROOM_PICTURE_TABLE WHERE USE_ID = ?"),
                          {userId});
    if (!q->next())
        return {};
    return {intOf(q->value(0)), intOf(q->value(1))};
}

void WriteChartSettings(const QString &userId, const TChartSettings &s)
{
    // Reads the key back as the test for an existing row; an empty answer selects the INSERT.
    const bool exists = !GetSQLValueStr(kDb, QStringLiteral("SELECT USE_ID FROM SYS_ROOM_PICTURE_TABLE WHERE USE_ID = ?"),
                                        {userId})
                             .isEmpty();
    if (exists)
        runSql(kDb, QStringLiteral("UPDATE SYS_ROOM_PICTURE_TABLE SET COL_COUNT = ?, COL_WIDTH = ? WHERE USE_ID = ?"),
               {s.ColCount, s.ColWidth, userId});
    else
        runSql(kDb, QStringLiteral("INSERT INTO SYS_ROOM_PICTURE_TABLE (USE_ID, COL_COUNT, COL_WIDTH) VALUES (?, ?, ?)"),
               {userId, s.ColCount, s.ColWidth});
}

std::optional<int> ChartSettingValue(const QString &text)
{
    const Decimal d = StrToMoney(text).rounded(0);
    bool ok = false;
    // Goes through 64 bits so that an amount too large for int is refused below instead of being
    // cut. For example, 12.4 gives 12, while 0.3 rounds to 0 and gives nothing.
    const qlonglong v = d.toString(0).toLongLong(&ok);
    if (!ok || v <= 0 || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

int WholeCellsIn(int width, int cellWidth)
{
    if (cellWidth <= 0)
        return 0;
    // width / cell - 1/2 = (2 width - cell) / (2 cell), rounded to nearest, ties to even.
    const qint64 num = 2 * qint64(width) - cellWidth;
    // For 785 and 83, num is 1487 and den 166, so q is 8 with remainder 159; twice that exceeds
    // 166 and the result is 9.
    const qint64 den = 2 * qint64(cellWidth);
    qint64 q = num / den;
    qint64 r = num % den;
    // C++ division truncates towards zero, so a width under half a cell leaves a negative
    // remainder. This turns the pair into a floor division, which the rounding below relies on.
    if (r < 0) {
        r += den;
        --q;
    }
    // On a tie an odd q moves up to the even neighbour: 747 and 83 leave q 8 and remainder 83,
    // which stays 8, while 830 leaves q 9 and gives 10.
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return int(q);
}

int ChartColumnsFor(int storedCount, int gridWidth, int cellWidth)
{
    if (storedCount > 0)
        return storedCount;
    // A grid narrower than one cell would give 0 columns, hence the lower bound.
    return qMax(1, WholeCellsIn(gridWidth, cellWidth));
}

QList<TRoomCellBlock> ReadChartBlocks(const QString &db, const TChartRequest &request,
                                      const QHash<QString, QString> &statusColors)
{
    QList<TRoomCellBlock> blocks;
    const QString node = request.NodeID.trimmed();
    if (node.isEmpty() || node == kRootRegionID)
        return blocks;
    // Block 0 is the chosen node itself; the counting pass below relies on that position for the
    // node's own rooms.
    blocks.append({node, request.NodeName, request.NodeName, {}, true});
    QHash<QString, int> blockOf; // child region id -> block
    {
        auto q = OpenSQLQuery(db, QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE "
                                                 "WHERE PRIOR_ID = ? ORDER BY ORDER_ID"),
                              {node});
        while (q->next()) {
            const QString id = q->value(0).toString().trimmed();
            const QString name = q->value(1).toString().trimmed();
            // The index is taken before the append, so it is the place the new block gets.
            blockOf.insert(id, int(blocks.size()));
            blocks.append({id, name, name, {}, false});
        }
    }
    // One statement for the whole subtree, read by the dataset (column storage,
    // nothing copied per row); each room goes to the block of the child region its
    // code begins with (codes grow by 3 characters a level).
    QString sql = QStringLiteral("SELECT B.ROOM_RECORD_ID,B.REGION_RECORD_ID,B.HOUSE_ADD,B.ROOM_ID,B.CLIENT_NAME,"
                                 "B.ROOM_STATUS_ID FROM KQ_ROOM_TABLE B WHERE SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_NODE")
                      .arg(node.size());
    // The condition goes into the statement as text, so it must be complete SQL; a blank one adds
    // no AND.
    if (!request.RoomCondition.trimmed().isEmpty())
        sql += QStringLiteral(" AND ") + request.RoomCondition;
    sql += QStringLiteral(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID");
    SqlQuery q;
    q.setDatabaseName(db);
    q.setSqlText(sql);
    q.setParam(QStringLiteral("KQ_NODE"), node);
    q.open();
    const Field *f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = q.field(i);
    // For node "001" this is 6, so a room in region "001002005" falls to child "001002", however
    // deep it lies.
    const int childLength = int(node.size()) + 3;
    const int rows = q.recordCount();
    // First the block of each row, so that every block's list is made once at its size.
    std::vector<int> blockOfRow(size_t(rows), -1);
    std::vector<int> sizes(size_t(blocks.size()), 0);
    for (int row = 0; row < rows; ++row) {
        const QString region = f[1]->refAt(row).toString().trimmed();
        int block = 0;
        if (region != node) {
            auto it = blockOf.constFind(region.left(childLength));
            if (it == blockOf.constEnd())
                continue; // below a code that is no child region
            block = *it;
        }
        blockOfRow[size_t(row)] = block;
        ++sizes[size_t(block)];
    }
    for (int b = 0; b < blocks.size(); ++b)
        blocks[b].Rooms.reserve(sizes[size_t(b)]);
    // The second pass follows the statement's order, so rooms stay sorted within their block. A
    // status without an entry in statusColors leaves the colour text empty.
    for (int row = 0; row < rows; ++row) {
        const int block = blockOfRow[size_t(row)];
        if (block < 0)
            continue;
        blocks[block].Rooms.append({f[0]->refAt(row).toString().trimmed(), f[1]->refAt(row).toString().trimmed(),
                                    f[2]->refAt(row).toString(), f[3]->refAt(row).toString().trimmed(),
                                    f[4]->refAt(row).toString(),
                                    statusColors.value(f[5]->refAt(row).toString().trimmed())});
    }
    return blocks;
}

void TChartCells::place(const QList<TRoomCellBlock> &blocks, int columns, const QColor &roomColor)
{
    m_layout = PlaceRoomCells(blocks, columns,
                              {.RoomColor = roomColor, .HeaderColor = ChartHeaderColor(),
                               .UnreadableColor = ChartBackground()});
    m_columns = qMax(1, columns);
    // The index has one slot for each grid position, counted row by row: with 9 columns, row 2 and
    // column 4 is slot 22. Slots that no cell claims stay -1.
    m_index.assign(size_t(m_layout.RowsUsed) * size_t(m_columns), -1);
    for (int i = 0; i < m_layout.Cells.size(); ++i)
        m_index[size_t(m_layout.Cells[i].Row) * size_t(m_columns) + size_t(m_layout.Cells[i].Col)] = i;
}

void TChartCells::clear()
{
    m_layout = {};
    m_index.clear();
    m_columns = 0;
}

int TChartCells::indexOf(int row, int col) const
{
    // After clear the column count is 0, so every position is refused before the empty index is
    // touched.
    if (row < 0 || col < 0 || col >= m_columns || row >= m_layout.RowsUsed)
        return -1;
    return m_index[size_t(row) * size_t(m_columns) + size_t(col)];
}

// The pointer leads into the layout, so it must not be kept across the next place or clear.
const TRoomCell *TChartCells::at(int row, int col) const
{
    const int i = indexOf(row, col);
    return i < 0 ? nullptr : &m_layout.Cells.at(i);
}

QString TChartCells::text(int row, int col) const
{
    const TRoomCell *c = at(row, col);
    return c ? c->text() : QString();
}

} // namespace velmora
