#pragma once
// What the payment tests share: rooms and plan lines of a scratch database, the
// opener's room (or plan line) dataset positioned on one row, the money windows
// opened by kind name as their openers open them, and the stored totals.
#include "WindowRequests.h"
#include "DataWindowFixture.h"
#include "Decimal.h"
#include "KQChildUnit.h"
#include "KQQueryUnit.h"
#include "WindowRegistry.h"

#include <QDateTime>
#include <memory>

namespace velmora::test {

inline const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Record ids are stamps of the server's second: a new row waits for the next one.
inline void waitNextSecond()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == now)
        QTest::qSleep(10);
}

// A receipt (or collection) added in an open money window: 增加F5, its kind when
// given, the amount, 保存F8.
inline void addReceipt(QWidget *w, const QString &kind, const QString &amount)
{
    waitNextSecond();
    press(w, Qt::Key_F5);
    if (!kind.isEmpty())
        choose(w, "KQDBComboBox_PAY_TYPE", kind);
    typeInto(w, "KQDBEdit_Money", amount);
    press(w, Qt::Key_F8);
}

inline void addRoom(const QString &id, const QString &sum = QStringLiteral("5000"), const QString &commission = QString())
{
    registerRows::addBareRoom(id, "001002", "101",
                              {{"HOUSE_ADD", "一期1栋"}, {"CLIENT_NAME", "王五"}, {"REAL_ROOM_SUM_MONEY", sum},
                               {"COMMISSION_MONEY", commission.isEmpty() ? QVariant() : QVariant(commission)}});
}

inline void addPlanLine(const QString &room, const QString &line, const QString &sum)
{
    registerRows::addPlanLine(line, room,
                              {{"CHARGE_ITEM_NAME", "第一期"}, {"CHARGE_LIMIT_DATE", "2026-06-30"}, {"CHARGE_SUM_MONEY", sum},
                               {"CHARGE_PAY_MONEY", 0}, {"CHARGE_OWE_MONEY", sum}, {"STATUS", "已审核"}});
}

// A stored money column as exact text with two places ("0.00" for null).
inline QString stored(const QString &table, const QString &column, const QString &where, const QVariantList &params)
{
    const QVariant v = storedValue(kDb, table, where, params, column);
    return (v.isNull() ? Decimal() : Decimal::fromVariant(v)).toString(2);
}
inline QString roomMoney(const QString &column, const QString &room = QStringLiteral("R0001"))
{
    return stored(QStringLiteral("KQ_ROOM_TABLE"), column, QStringLiteral("ROOM_RECORD_ID = ?"), {room});
}

// The opener's dataset: a query of a table, with its derived statements, on the rows of a condition.
struct OpenerQuery {
    TKQQuery query;
    UpdateSql update;
    // The rows of `table` whose key columns hold the values given; the room's
    // location text ROOM_ADD is calculated as the register calculates it, and the
    // plan windows' room columns are copied from the room.
    OpenerQuery(const QString &table, const QList<QPair<QString, QString>> &keys)
    {
        query.setDatabaseName(kDb);
        query.addCalculatedField("ROOM_ADD", FieldType::String, 120);
        if (table != "KQ_ROOM_TABLE")
            query.addCalculatedField("CLIENT_NAME", FieldType::String, 50);
        query.setHandler(DatasetEvent::CalcFields, [this, table](Dataset *) {
            if (table == "KQ_ROOM_TABLE") {
                query.fieldByName("ROOM_ADD")->setAsString(query.fieldByName("HOUSE_ADD")->asString() +
                                                           query.fieldByName("ROOM_ID")->asString());
            } else {
                query.fieldByName("ROOM_ADD")->setAsString("一期1栋101");
                query.fieldByName("CLIENT_NAME")->setAsString("王五");
            }
        });
        query.UseTable(table, &update);
        QStringList terms;
        for (const auto &k : keys)
            terms << k.first + " = :" + k.first;
        query.setSqlText("SELECT * FROM " + table + " WHERE " + terms.join(" AND "));
        for (const auto &k : keys)
            query.setParam(k.first, k.second);
        query.OpenQuery();
    }
    QString money(const QString &field) { return query.fieldByName(field)->asDecimal().toString(2); }
};
inline std::unique_ptr<OpenerQuery> roomQuery(const QString &room = QStringLiteral("R0001"))
{
    return std::make_unique<OpenerQuery>("KQ_ROOM_TABLE", QList<QPair<QString, QString>>{{"ROOM_RECORD_ID", room}});
}

inline TUserRights allRights()
{
    TUserRights r;
    r.Add = r.Edit = r.Delete = r.Browse = r.Print = r.Verify = true;
    return r;
}

// A money window as its openers open it: by kind name, its inputs as a request.
template <class Form>
std::unique_ptr<Form> openMoneyWindow(const QString &kind, Dataset *room, Dataset *planLine = nullptr,
                                      bool withRights = true)
{
    QWidget *w = WindowRegistry::create(kind, nullptr);
    auto *f = qobject_cast<Form *>(w);
    if (!f) {
        delete w;
        return nullptr;
    }
    f->takeRequest(RoomWindowRequest{.RoomDataSet = room,
                                     .Rights = withRights ? allRights() : TUserRights{},
                                     .PlanLineDataSet = planLine});
    showWindow(f);
    return std::unique_ptr<Form>(f);
}

} // namespace velmora::test
