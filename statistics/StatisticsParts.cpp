/*
 * Builds the SQL, columns, colours and layout pieces that the region statistics windows share.
 * RegionSumStatement turns a measure, a region and a search condition into one grouped statement
 * with its bound values, and RegionRowCondition selects the rooms behind one of its rows, so the
 * two must agree on how region codes nest. FormatSumFields and ColourRows install handlers that
 * run later, when the query opens or the grid paints. The widget helpers append to the layout they
 * are given, so the order of the calls is the order on screen.
 */
#include "StatisticsParts.h"
#include "NumberFormats.h"

#include "Decimal.h"
#include "Dialect.h"
#include "EditorFactory.h"
#include "KQGlobalUnit.h"
#include "GridCanvas.h"
#include "KQ3DLABELUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SalesWindowParts.h"
#include "KQFun.h"
#include "SelectItemUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <cmath>

namespace velmora {

void FormatSumFields(TKQQuery *query, TFieldsDataRef order)
{
    // The fields are looked up in the opened result, so the work waits for AfterOpen and is
    // repeated at each opening.
    query->setHandler(DatasetEvent::AfterOpen, [order](Dataset *ds) {
        if (order) {
            int pos = 0;
            // A name missing from the result uses up no position. A name listed twice keeps its
            // first place: with A, B, A the last A has index 0, which is below pos 2, and is not
            // moved.
            for (const TFieldsData &d : *order)
                if (Field *f = d.FieldName.isEmpty() ? nullptr : ds->findField(d.FieldName))
                    if (f->index() >= pos)
                        ds->moveField(f, pos++);
        }
        ApplyNumberFormats(ds);
    });
}

TFieldsData RoomPlaceColumn(const QString &footer)
{
    return {.FieldName = QStringLiteral("ROOM_ADD"), .Caption = QStringLiteral("房产位置"), .DataType = QStringLiteral("C"), .Width = 40,
            .Footer = footer};
}

QString ProjectRightsCondition()
{
    return ProjectRightsCondition(ProjectOfRegion(QStringLiteral("B.REGION_RECORD_ID")), QStringLiteral(":KQ_RIGHTS_USER"));
}

BoundStatement RegionSumStatement(const RegionSumMeasure &m, const QString &regionId, const DrillSql &search,
                                  const QString &rightsUser, const Dialect &dialect)
{
    BoundStatement out;
    const bool root = regionId == kRootRegionID;
    // Region codes take three characters a level, so this is the cut for the own row and length +
    // 3 the cut for the children. For "001" they are 3 and 6: a room of "001" itself groups under
    // "001", one of "001002005" under "001002".
    const int length = root ? 0 : 3 * int(std::lround(regionId.size() / 3.0));
    // Every counted record falls in one group: its region's own code when it is
    // the chosen region itself, else the code of the child region it lies under.
    const QString group = root ? QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,3)")
                               : QStringLiteral("CASE WHEN LENGTH(B.REGION_RECORD_ID) <= %1 THEN B.REGION_RECORD_ID "
                                                "ELSE SUBSTR(B.REGION_RECORD_ID,1,%2) END")
                                     .arg(length)
                                     .arg(length + 3);
    QStringList where;
    if (!m.Join.isEmpty())
        where << m.Join;
    // Below the root the code prefix alone picks the subtree. The cut to the user's projects
    // applies at the root, and an empty user leaves it out.
    if (!root) {
        where << QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_REGION1").arg(length);
        out.params << qMakePair(QStringLiteral("KQ_REGION1"), QVariant(regionId));
    } else if (!rightsUser.isEmpty()) {
        where << ProjectRightsCondition();
        out.params << qMakePair(QStringLiteral("KQ_RIGHTS_USER"), QVariant(rightsUser));
    }
    // The search's values are added after the region's, which keeps the list in the order the
    // placeholders have in the text.
    if (!search.sql.trimmed().isEmpty()) {
        where << search.sql;
        out.params << search.params;
    }

    QStringList inner{group + QStringLiteral(" AS GRP"),
                      QStringLiteral("COUNT(%1) AS %2").arg(m.Counted, m.CountColumn)};
    QStringList outer{QStringLiteral("R.REGION_RECORD_ID"), QStringLiteral("R.REGION_NAME"), QStringLiteral("S.") + m.CountColumn};
    // COALESCE makes a null amount count as 0. Each sum keeps the name of its column, so the outer
    // select and the grid can use that name unchanged.
    for (const QString &c : m.SumColumns) {
        inner << dialect.decimalSum(QStringLiteral("COALESCE(%1.%2,0)").arg(m.SumAlias, c)) + QStringLiteral(" AS ") + c;
        outer << QStringLiteral("S.") + c;
    }
    QString sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3").arg(outer.join(QLatin1Char(',')), inner.join(QLatin1Char(',')), m.From);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // GROUP BY repeats the select's group expression word for word, which works because its
    // lengths are written in as numbers, not bound. The join to the region table adds name and
    // parent, and drops a group whose code has no region row.
    sql += QStringLiteral(" GROUP BY ") + group + QStringLiteral(") S, KQ_REGION_TABLE R WHERE R.REGION_RECORD_ID = S.GRP");
    if (root) {
        sql += QStringLiteral(" AND R.PRIOR_ID = 'G001' ORDER BY R.ORDER_ID,R.REGION_RECORD_ID");
    } else {
        // The sort key is 0 for the own row and 1 for the children, so the own row leads whatever
        // its ORDER_ID. The one id is bound under three names, one for each place it is used.
        sql += QStringLiteral(" AND (R.REGION_RECORD_ID = :KQ_OWN2 OR R.PRIOR_ID = :KQ_REGION2)"
                              " ORDER BY CASE WHEN R.REGION_RECORD_ID = :KQ_OWN3 THEN 0 ELSE 1 END,R.ORDER_ID,R.REGION_RECORD_ID");
        out.params << qMakePair(QStringLiteral("KQ_OWN2"), QVariant(regionId))
                   << qMakePair(QStringLiteral("KQ_REGION2"), QVariant(regionId))
                   << qMakePair(QStringLiteral("KQ_OWN3"), QVariant(regionId));
    }
    out.sql = sql;
    return out;
}

// Lists of fewer than two or more than four items ask nothing and give 0, the same answer as a
// dialog left without a choice.
int AskSortChoice(const QStringList &items)
{
    const QString caption = QStringLiteral("排序选择窗口");
    switch (items.size()) {
    case 2: return SelectOneOfTwoDefault(1, items[0], items[1], caption);
    case 3: return SelectOneOfThree(1, items[0], items[1], items[2], caption);
    case 4: return SelectOneOfFour(items[0], items[1], items[2], items[3], caption);
    default: return 0;
    }
}

// Reads the values of the given row and not of the current record, so it can be called for each
// painted row. The unverified colour is decided first and hides the overdue one.
QColor PlanLineColour(const Dataset *rows, int row)
{
    auto value = [&](const char *name) { return rows->valueAt(row, rows->fieldByName(QLatin1String(name))); };
    if (value("STATUS").toString().trimmed() == QStringLiteral("未审核"))
        return QColor(bgrColor(0xFFD2FF));
    // A line without a limit date is never overdue. The limit day itself counts: with a limit of 3
    // March the line is coloured from 3 March on, as long as money is owed.
    const QVariant limit = value("CHARGE_LIMIT_DATE");
    if (!limit.isNull() && Decimal::fromVariant(value("CHARGE_OWE_MONEY")).sign() > 0 && limit.toDate() <= G().ServerDateValue)
        return QColor(bgrColor(0xCBD3FE));
    return {};
}

void OpenRowRoomCard(QWidget *owner, TKQQuery *query, const TUserRights &rights, const RowRoomCard &card,
                     QAbstractButton *button)
{
    if (!query->active() || query->isEmpty()) {
        if (!card.EmptyMessage.isEmpty())
            ShowPromptMsg(card.EmptyMessage);
        return;
    }
    // The root's code stands for "no room" here just as an empty id does, so both end in the same
    // message.
    const QString room = query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->asString().trimmed();
    if (room.isEmpty() || room == kRootRegionID) {
        ShowPromptMsg(card.NoRoomMessage);
        return;
    }
    // The rights are changed in a copy, so the window that opens the card keeps its own.
    TUserRights cardRights = rights;
    cardRights.Add = cardRights.Verify = false; // a read-only card
    RoomCardRequest request{.SourceDataSet = query,
                            .FieldSettingsQuery = card.FieldSettings,
                            .EmployeePicker = card.EmployeePicker,
                            .Rights = cardRights,
                            .Money = card.Money};
    OpenWindow(QString(kinds::ShowRoom), owner, request, {.LockedButton = button});
}

// The handler keeps the bare query pointer, so the query must live as long as the grid can paint.
void ColourRows(TKQNDBGrid *grid, TKQQuery *query, std::function<QColor(const Dataset *, int)> colour)
{
    grid->OnApplyCellAttr = [query, colour = std::move(colour)](TKQNDBGrid *, Field *, TCellCanvas &canvas,
                                                                const TGridDrawState &state) {
        // Painting can happen while the query is closed or empty, and with a negative row;
        // `colour` is not asked then, so it may rely on a real row.
        if (!query->active() || query->isEmpty() || state.row < 0)
            return;
        ApplyRowColour(canvas, state, colour(query, state.row));
    };
}

TFieldsData StatColumn(const char *name, const QString &caption, const char *type, const char *footer,
                       const char *findKind, const char *findTable, const char *values)
{
    return {.FieldName = QString::fromLatin1(name), .Caption = caption, .DataType = QString::fromLatin1(type),
            .FindKind = QString::fromLatin1(findKind), .FindField = QString::fromUtf8(values),
            .FindTable = QString::fromLatin1(findTable), .Footer = QString::fromUtf8(footer)};
}

// `findTable` is read through at once, so it must be a string, empty for no search, and not null.
// The suffix decides the type: a name ending in _DATE becomes a date column, any other a text
// column.
void AppendAuditColumns(TFieldsDataArray &into, const QStringList &names, const char *findTable)
{
    const bool searched = *findTable != 0;
    for (const QString &n : names) {
        const bool date = n.endsWith(QLatin1String("_DATE"));
        into << TFieldsData{.FieldName = n, .Caption = AuditCaption(n), .DataType = date ? QStringLiteral("D") : QStringLiteral("C"),
                            .FindKind = !searched ? QString() : date ? QStringLiteral("D") : QStringLiteral("T"),
                            .FindTable = QString::fromLatin1(findTable)};
    }
}

void AppendPlanMoneyColumns(TFieldsDataArray &into, const char *findKind)
{
    // The captions pair with kPlanMoneyColumns by position and the loop runs to the length of that
    // list, so a column added there needs its caption here at the same place.
    static const char *const captions[] = {"应付本金", "应付利息", "应付合计", "已付金额", "未付金额"};
    for (int i = 0; i < kPlanMoneyColumns.size(); ++i)
        into << TFieldsData{.FieldName = kPlanMoneyColumns[i], .Caption = QString::fromUtf8(captions[i]), .DataType = QStringLiteral("N"),
                            .FindKind = QString::fromLatin1(findKind), .FindTable = *findKind ? QStringLiteral("A") : QString(),
                            .Footer = QStringLiteral("@Sum")};
}

TFieldsData HiddenColumn(const char *name, const QString &caption)
{
    return {.FieldName = QString::fromLatin1(name), .Caption = caption.isEmpty() ? QString::fromLatin1(name) : caption,
            .DataType = QStringLiteral("C"), .Visible = false};
}

TKQ3DLabel *AddCaptionLabel(QWidget *parent, QBoxLayout *into)
{
    auto *label = new TKQ3DLabel(parent);
    label->setObjectName(QStringLiteral("KQ3DLabel1"));
    label->setAlignment(Qt::AlignCenter);
    into->addWidget(label);
    return label;
}

TKQNDBGrid *AddListGrid(QWidget *parent, QBoxLayout *into, TKQQuery *query, DataSource *source)
{
    auto *grid = new TKQNDBGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    into->addWidget(grid, 1);
    grid->setDataSource(source);
    // The query is given its grid as well, so the link runs both ways.
    query->DBNGride = grid;
    return grid;
}

// `bar` is null while no bar is open. Three buttons give one bar, or three with `barEach`; an
// empty list adds none. The buttons come back in the order of `buttons`.
QList<QToolButton *> AddButtonBars(QWidget *parent, QBoxLayout *into, const QList<QPair<QString, QString>> &buttons,
                                   bool barEach)
{
    QList<QToolButton *> out;
    QHBoxLayout *bar = nullptr;
    for (const auto &[name, caption] : buttons) {
        if (!bar) {
            bar = new QHBoxLayout;
            bar->addStretch(1);
        }
        auto *button = new QToolButton(parent);
        button->setObjectName(name);
        button->setText(caption);
        bar->addWidget(button);
        out << button;
        if (barEach) {
            bar->addStretch(1);
            into->addLayout(bar);
            bar = nullptr;
        }
    }
    // The shared bar is still open here. It was made without a parent, and addLayout hands it to
    // the surrounding layout.
    if (bar) {
        bar->addStretch(1);
        into->addLayout(bar);
    }
    return out;
}

void AddPrintedColumns(PrintRequest &p, TFieldsDataRef columns, const QStringList &fields,
                       const std::function<QString(const QString &)> &sum, const QString &part, bool master,
                       const QStringList &exported, const QHash<QString, QString> &otherCaptions)
{
    auto captionOf = [&](const QString &f) {
        if (columns)
            for (const TFieldsData &d : *columns)
                if (d.FieldName == f)
                    return d.Caption;
        return otherCaptions.value(f, f);
    };
    for (const QString &f : fields)
        p.MasterFields.append({f, captionOf(f), part, master, true});
    // Column and sum are appended in pairs, so the sum at an index belongs to the column at that
    // index. `sum` is asked for the exported fields, which need not be the printed ones.
    for (const QString &f : exported.isEmpty() ? fields : exported) {
        p.ExportColumns.append({f, QString(), captionOf(f)});
        p.ExportSums.append({sum(f), QString(), QString()});
    }
}

// Mirrors the grouping of RegionSumStatement: for "001" the own row takes rooms whose region is
// exactly "001", while a child row "001002" also takes those of "001002005". A change to one side
// has to be made to the other, or a list will not match its count.
DrillCondition RegionRowCondition(const QString &rowRegionId, bool ownRow)
{
    DrillCondition c;
    c.add(QStringLiteral("B.REGION_RECORD_ID"), ownRow ? DrillOp::Equal : DrillOp::RegionPrefix, rowRegionId);
    return c;
}

} // namespace velmora
