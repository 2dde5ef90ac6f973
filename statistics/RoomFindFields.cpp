/*
 * Turns the room field settings into column descriptors, print fields and sort choices for the
 * windows that show rooms. OpenRoomFieldSettings() supplies the open settings query, the caller
 * reads the settings from it, and AppendRoomFindFields() appends to whatever the caller has
 * already put in. The intended use decides which commission and contract columns join the
 * configured ones.
 */
#include "RoomFindFields.h"

#include "EditorFactory.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "RoomFieldSettings.h"
#include "SalesWindowParts.h"
#include "SchemaUnit.h"
#include "TableStatements.h"

namespace velmora {

namespace {

// Conditions built from these columns need the room table to be called B in the caller's
// statement.
const QString kAlias = QStringLiteral("B");

// A column of the room table, the room model looked up by its id, or the room place.
bool isRoomColumn(const QString &name)
{
    if (name == QLatin1String("ROOM_MODEL") || name == QLatin1String("ROOM_ADD"))
        return true;
    // If the schema doesn't know the table, each name but the two above is refused.
    const schema::TableDef *t = schema::findTable(QStringLiteral("KQ_ROOM_TABLE"));
    return t && schema::findColumn(*t, name);
}

// Overwrites the width, so it must come after the width from the settings has been set.
void moneyCells(TFieldsData &d)
{
    d.MoneyCells = 1;
    d.MoneyCellCount = 11;
    d.Width = 21;
}

} // namespace

void AppendRoomFindFields(RoomFindFields &into, const QList<RoomFieldSetting> &settings, RoomColumnsUse use, bool agency)
{
    // The statistics go on without settings because they still need the audit columns and the
    // hidden region id.
    if (settings.isEmpty() && use != RoomColumnsUse::Statistics)
        return;
    const bool accounting = G().AccountingMoneyFormat;
    auto add = [&into](const TFieldsData &d, bool print = true) {
        into.Descriptors.append(d);
        if (print)
            into.PrintFields.append({d.FieldName, d.Caption, QStringLiteral("M"), true, true});
    };
    for (const RoomFieldSetting &s : settings) {
        const QString &name = s.FieldName;
        if (!isRoomColumn(name))
            continue;
        const RoomGridColumn c = RoomGridColumnOf(s, accounting);
        TFieldsData d{.FieldName = name, .Caption = s.DisplayName, .DataType = c.DataType, .Width = c.Width,
                      .Visible = c.Visible, .FindKind = c.FindKind, .FindField = c.FindField, .FindTable = kAlias,
                      .Footer = c.Footer};
        // The room place loses the find kind its setting gave it, while the model is searched by
        // the id stored with the room.
        if (name == QLatin1String("ROOM_ADD"))
            d.FindKind.clear();
        else if (name == QLatin1String("ROOM_MODEL"))
            d.FindField = QStringLiteral("MODEL_RECORD_ID");
        if (accounting && c.MoneyColumn)
            moneyCells(d);
        add(d);
        if (SharedRoomCaption(name))
            G().RoomFieldCaption.insert(name, s.DisplayName);
        // Both lists grow together, so a choice's position in the captions is also its position in
        // the fields.
        if (s.Sortable) {
            into.SortCaptions << s.DisplayName;
            // The model is looked up: its rooms sort by the model's id.
            into.SortFields << (name == QLatin1String("ROOM_MODEL") ? QStringLiteral("MODEL_RECORD_ID") : name);
        }
        // The commission depends on the salesperson being configured: without that setting there
        // is no such column to show or print.
        if (use == RoomColumnsUse::Statistics && name == QLatin1String("SELL_EMPLOYEE_NAME")) {
            TFieldsData money{.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金", .DataType = "N", .Width = 10,
                              .FindKind = "T", .FindTable = kAlias};
            if (accounting) {
                money.Footer = QStringLiteral("@Sum");
                moneyCells(money);
            }
            add(money);
        }
    }
    if (agency && use != RoomColumnsUse::Chart) {
        struct Contract {
            const char *name, *caption;
            bool footer;
        };
        // The rate has no footer, since adding up percentages gives no meaningful total, and for
        // the same reason gets no money cells.
        static const Contract contract[] = {{"CONTRACT_PRICE", "合同底价", true},     {"CONTRACT_RATE", "佣金比例", false},
                                            {"CONTRACT_SELL_MONEY", "合同金额", true}, {"CONTRACT_MONEY", "底价佣金", true},
                                            {"CONTRACT_REAL_MONEY", "实售佣金", true}, {"CONTRACT_OUT_MONEY", "溢价佣金", true}};
        for (const Contract &k : contract) {
            const QString name = QLatin1String(k.name);
            if (use == RoomColumnsUse::Statistics && !name.endsWith(QLatin1String("_MONEY")))
                continue; // the statistics sum the four amounts only
            TFieldsData d{.FieldName = name, .Caption = QString::fromUtf8(k.caption), .DataType = "N", .FindKind = "T",
                          .FindTable = kAlias, .Footer = k.footer ? QStringLiteral("@Sum") : QString()};
            if (accounting && k.footer)
                moneyCells(d);
            add(d);
        }
    }
    for (const TFieldsData &d : AuditFieldsData(true, 0, 0, kAlias))
        add(d);
    // Added with print off: these serve the code behind a row, not the reader of a printout.
    add({.FieldName = "CLIENT_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Visible = false}, false);
    for (const char *name : {"REGION_RECORD_ID", "CLIENT_PHONE_NEW"})
        add({.FieldName = QLatin1String(name), .Caption = QLatin1String(name), .DataType = "C", .Visible = false}, false);
}

TKQQuery *OpenRoomFieldSettings(QObject *owner, bool seed)
{
    // The query belongs to the owner and is returned open. Seeding comes after opening because it
    // works on the opened query.
    TKQQuery *q = MakeSalesQuery(owner, "QyFieldName", seed ? QStringLiteral("SYS_ROOM_FIELD_TABLE") : QString());
    q->setSql({QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
    q->OpenQuery();
    if (seed)
        SeedRoomFieldTable(q);
    return q;
}

} // namespace velmora
