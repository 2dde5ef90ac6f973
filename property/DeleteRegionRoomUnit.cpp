/*
 * Removes a room or a region together with the rows in other tables that belong to it, by running
 * ordered lists of DELETE statements. The room path relies on its caller's transaction and stops
 * that delete by throwing AbortError; the region path checks, asks, opens its own transaction and
 * reports the outcome as a bool. Both share the orphan deletes, which clear content rows once the
 * master rows naming them are gone. The order inside each list matters, because later statements
 * look at what earlier ones have left.
 */
#include "DeleteRegionRoomUnit.h"

#include "Database.h"
#include "DbError.h"
#include "KQFun.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"

#include <QSqlQuery>
#include <QTreeWidgetItem>

namespace velmora {

namespace {

// One DELETE of a sequence. The orphan deletes contain no placeholder, so they carry bindId false
// and run without an id.
struct Step {
    QString sql;
    bool bindId; // the statement's one "?" is the room or region id
    // Left empty for the attachment steps of a single room, whose failures are reported with one
    // fixed text or not at all.
    QString message;
};

// Expects a query that yields one number. A result without a row counts as 0, so callers only need
// to test for more than 0.
int countOf(const QString &db, const QString &sql, const QString &id)
{
    QSqlQuery q = runSql(db, sql, {id});
    return q.next() ? q.value(0).toInt() : 0;
}

// Builds a delete that reaches the rows of a region's rooms through KQ_ROOM_TABLE. It would match
// nothing once those rooms are deleted, so it has to run before the delete on KQ_ROOM_TABLE.
QString roomsOf(const QString &table)
{
    return QStringLiteral("DELETE FROM ") + table +
           QStringLiteral(" WHERE ROOM_RECORD_ID IN (SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = ?)");
}

// Finds content rows by the absence of a master row with the same FILE_RECORD_ID, not by room. It
// must follow the delete on the master table: run earlier, the master rows would still be there
// and their content would stay. The match spans the whole table, so content orphaned at another
// time goes as well.
const QString kRoomOrphanFiles = QStringLiteral(
    "DELETE FROM KQ_ROOM_DETAIL_FILE_TABLE WHERE NOT(FILE_RECORD_ID IN (SELECT FILE_RECORD_ID FROM KQ_ROOM_MASTER_FILE_TABLE))");
const QString kRoomOrphanPictures =
    QStringLiteral("DELETE FROM KQ_ROOM_DETAIL_PICTURE_TABLE WHERE NOT(PICTURE_RECORD_ID IN (SELECT PICTURE_RECORD_ID FROM "
                   "KQ_ROOM_MASTER_PICTURE_TABLE))");

// The bound values must equal the placeholders in number, hence the empty list for statements
// without one.
void run(const QString &db, const Step &s, const QString &id)
{
    runSql(db, s.sql, s.bindId ? QVariantList{id} : QVariantList{});
}

} // namespace

// The checks come before the first delete, so a refused room has lost no rows. A caller that
// swallowed the AbortError would go on to delete a room that was refused here.
void DeleteRoomDependents(const QString &db, const QString &roomId)
{
    auto refuse = [](const QString &msg) {
        ShowPromptMsg(msg);
        throw AbortError();
    };
    // Another workstation may have completed the room since the grid was read.
    QSqlQuery status = runSql(db, QStringLiteral("SELECT B.STATUS_TYPE FROM KQ_ROOM_TABLE A,KQ_ROOM_STATUS_TABLE B "
                                                 "WHERE A.ROOM_STATUS_ID = B.ROOM_STATUS_ID AND A.ROOM_RECORD_ID = ?"),
                              {roomId});
    // Trimmed so that blanks padding the stored value do not hide a completed room.
    if (status.next() && status.value(0).toString().trimmed() == QStringLiteral("完成状态"))
        refuse(QStringLiteral("该房产的状态类别已经被其他用户修改成 完成状态，不能删除该房产"));
    // A single receipt is enough to refuse. Planned payments do not block the delete;
    // DeleteRoomRows removes them.
    if (countOf(db, QStringLiteral("SELECT Count(ROOM_RECORD_ID) FROM KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?"),
                roomId) > 0)
        refuse(QStringLiteral("有该房屋的销售收款资料，不能删除该房产"));
    if (countOf(db,
                QStringLiteral("SELECT Count(ROOM_RECORD_ID) FROM KQ_ROOM_COMMISSION_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?"),
                roomId) > 0)
        refuse(QStringLiteral("有该房屋的代办费用收取资料，不能删除该房产"));

    DeleteRoomRows(db, roomId, false);
}

// Works in two groups. The required rows must all go, so the first failure among them ends the
// run. For the attachments that follow, the quiet flag decides between aborting and returning
// normally after a message.
void DeleteRoomRows(const QString &db, const QString &roomId, bool quiet)
{
    // A placeholder can stand for a value but not for a table name, so the name is joined into the
    // text. Only literals from the lists below are passed in.
    auto ofRoom = [](const char *table) {
        return QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ROOM_RECORD_ID = ?");
    };
    const QList<Step> required{
        {ofRoom("KQ_REAL_PERTAIN_FACILITY_TABLE"), true, QStringLiteral("该房屋的附属设施资料删除过程发生错误")},
        {ofRoom("KQ_REAL_PERTAIN_ROOM_TABLE"), true, QStringLiteral("该房屋的附属房产资料删除过程发生错误")},
        {ofRoom("KQ_ROOM_COMMISSION_MONEY_TABLE"), true, QStringLiteral("该房屋的代办费用资料删除过程发生错误")},
        {ofRoom("KQ_CLIENT_OUGHT_MONEY_TABLE"), true, QStringLiteral("该房屋的销售付款计划资料删除过程发生错误")},
        {ofRoom("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE"), true, QStringLiteral("该房屋的销售代表佣金资料删除过程发生错误")},
        {ofRoom("KQ_ROOM_AWAKE_TABLE"), true, QStringLiteral("该房屋的事物提醒资料删除过程发生错误")},
    };
    for (const Step &s : required) {
        try {
            run(db, s, roomId);
        } catch (const DbError &) {
            if (!quiet)
                ShowErrorMsg(s.message);
            throw AbortError(); // the room's transaction undoes the rows already gone
        }
    }
    // Each master delete stands directly before the orphan delete of its kind, which depends on
    // it.
    const QList<Step> attachments{
        {ofRoom("KQ_ROOM_MASTER_PICTURE_TABLE"), true, {}},
        {kRoomOrphanPictures, false, {}},
        {ofRoom("KQ_ROOM_MASTER_FILE_TABLE"), true, {}},
        {kRoomOrphanFiles, false, {}},
    };
    // No savepoint is needed here, because a failure abandons the whole run and nothing continues
    // in the transaction.
    if (quiet) {
        for (const Step &s : attachments) {
            try {
                run(db, s, roomId);
            } catch (const DbError &) {
                throw AbortError();
            }
        }
        return;
    }
    // Pictures and documents: a failure is reported and the room still goes. Each
    // statement runs under a savepoint so a failed one leaves the transaction usable.
    for (const Step &s : attachments) {
        try {
            inSavepoint(db, QStringLiteral("VELMORA_ROOM_ATTACHMENT"), [&] { run(db, s, roomId); });
        } catch (const DbError &) {
            ShowErrorMsg(QStringLiteral("该房产的房屋图片资料删除过程发生错误"));
            // The first failure ends the attachment deletes, so at most one message appears. If
            // the second statement fails, for example, the picture master rows stay deleted and
            // the two document statements are not run.
            break;
        }
    }
}

// Each failed check shows its reason and returns false before anything is deleted. The question to
// the user comes last, so only a delete that has passed the checks needs confirming.
bool DeleteRegionNode(const QString &db, TKQTreeView *tree, QTreeWidgetItem *node, bool mayVerify)
{
    if (!node || node == tree->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目或楼宇资料节点"));
        return false;
    }
    const QString id = tree->GetNodeID(node);
    // A child not yet loaded shows as a placeholder; the count finds it.
    bool loadedChild = false;
    for (int i = 0; i < node->childCount(); ++i)
        loadedChild = loadedChild || !TKQTreeView::isPlaceholder(node->child(i));
    // A real child already in the tree settles the matter without a query. With no children, or
    // only placeholders, the table decides.
    if (loadedChild ||
        countOf(db, QStringLiteral("SELECT Count(REGION_RECORD_ID) FROM KQ_REGION_TABLE WHERE PRIOR_ID = ?"), id) > 0) {
        ShowPromptMsg(QStringLiteral("请先删除该房产的下级房产"));
        return false;
    }
    if (countOf(db, QStringLiteral("SELECT Count(REGION_RECORD_ID) FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = ?"), id) > 0) {
        ShowPromptMsg(QStringLiteral("请先删除该房产下的房屋资料"));
        return false;
    }
    if (countOf(db,
                QStringLiteral("SELECT Count(A.REGION_RECORD_ID) FROM KQ_ROOM_TABLE A,KQ_ROOM_STATUS_TABLE B WHERE "
                               "A.ROOM_STATUS_ID = B.ROOM_STATUS_ID AND B.STATUS_TYPE = '完成状态' AND A.REGION_RECORD_ID = ?"),
                id) > 0) {
        ShowPromptMsg(QStringLiteral("该房产下的房屋资料的状态类别有属于 完成状态 的,不能删除该房产"));
        return false;
    }
    if (!mayVerify) {
        ShowPromptMsg(QStringLiteral("您没有审核权限.不可以删除有房屋资料的房产项目"));
        return false;
    }
    if (!AskQuestion(QStringLiteral("该房产删除时,该房产的房屋和房型及收款等资料同时被删除,是否删除该房产")))
        return false;

    const QString sale = QStringLiteral("该房产的房屋销售收款资料删除过程发生错误");
    // Rows found through KQ_ROOM_TABLE go first, then the rooms, then what hangs on the region,
    // and the region row last. The room models form a chain: deleting the models leaves master
    // pictures without a model, and deleting those leaves content without a master row.
    const QList<Step> steps{
        {roomsOf(QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE")), true, QStringLiteral("该房产的房屋销售付款计划资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE")), true, QStringLiteral("该房产的房屋销售代表佣金资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE")), true, QStringLiteral("该房产的代办费用收款资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_ROOM_PAY_MONEY_TABLE")), true, sale},
        {roomsOf(QStringLiteral("KQ_PRINT_PAY_MONEY_TABLE")), true, sale},
        {roomsOf(QStringLiteral("KQ_ROOM_AWAKE_TABLE")), true, QStringLiteral("该房产的房屋事务提醒资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_REAL_PERTAIN_FACILITY_TABLE")), true, QStringLiteral("该房产的房屋附属设施资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_REAL_PERTAIN_ROOM_TABLE")), true, QStringLiteral("该房产的房屋附属房产资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_ROOM_MASTER_FILE_TABLE")), true, QStringLiteral("该房产的房屋文档资料删除过程发生错误")},
        {kRoomOrphanFiles, false, QStringLiteral("该房产的房屋文档资料删除过程发生错误")},
        {roomsOf(QStringLiteral("KQ_ROOM_MASTER_PICTURE_TABLE")), true, QStringLiteral("该房产的房屋图片资料删除过程发生错误")},
        {kRoomOrphanPictures, false, QStringLiteral("该房产的房屋图片资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = ?"), true, QStringLiteral("该房产的房屋资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_REGION_MASTER_FILE_TABLE WHERE REGION_RECORD_ID = ?"), true,
         QStringLiteral("该房产的文档资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_REGION_DETAIL_FILE_TABLE WHERE NOT (FILE_RECORD_ID IN(SELECT FILE_RECORD_ID FROM "
                        "KQ_REGION_MASTER_FILE_TABLE))"),
         false, QStringLiteral("该房产的文档明细资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_REGION_MASTER_PICTURE_TABLE WHERE REGION_RECORD_ID = ?"), true,
         QStringLiteral("该房产的图片资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_REGION_DETAIL_PICTURE_TABLE WHERE NOT (PICTURE_RECORD_ID IN(SELECT PICTURE_RECORD_ID "
                        "FROM KQ_REGION_MASTER_PICTURE_TABLE))"),
         false, QStringLiteral("该房产的图片明细资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = ?"), true,
         QStringLiteral("该房产的户型资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_MODEL_MASTER_PICTURE_TABLE WHERE NOT (MODEL_RECORD_ID IN(SELECT MODEL_RECORD_ID FROM "
                        "KQ_ROOM_MODEL_TABLE))"),
         false, QStringLiteral("该房产的户型资料明细删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_MODEL_DETAIL_PICTURE_TABLE WHERE NOT (PICTURE_RECORD_ID IN(SELECT PICTURE_RECORD_ID "
                        "FROM KQ_MODEL_MASTER_PICTURE_TABLE))"),
         false, QStringLiteral("户型图片删除过程发生错误")},
        // The region's description row stays; its own reminders go, so a reused id does not inherit them.
        {QStringLiteral("DELETE FROM KQ_ROOM_AWAKE_TABLE WHERE REGION_RECORD_ID = ?"), true,
         QStringLiteral("该房产的事务提醒资料删除过程发生错误")},
        {QStringLiteral("DELETE FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), true, QStringLiteral("该房产资料删除过程发生错误")},
    };
    // One transaction: a failure anywhere leaves every table as it was.
    const Step *failed = nullptr;
    try {
        inTransaction(db, [&] {
            for (const Step &s : steps) {
                // Set before the statement runs, so the handler below knows which step threw. It
                // is cleared after the last step, so an error raised while committing shows the
                // general text instead of the last step's.
                failed = &s;
                run(db, s, id);
            }
            failed = nullptr;
        });
    } catch (const DbError &) {
        ShowErrorMsg(failed ? failed->message : QStringLiteral("该房产资料删除过程发生错误"));
        return false;
    }
    // Reached only after the transaction has succeeded; on a failure the node stays, like its row
    // in the table.
    tree->DeleteNode(node, true);
    return true;
}

} // namespace velmora
