#include "EdificeBatchUnit.h"

#include "Database.h"
#include "DbError.h"
#include "KQBaseFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "RegisterContext.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectRegionFormUnit.h"
#include "TableStatements.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "KQTreeViewUnit.h"
#include "KQEditUnit.h"
#include "MoveRoomPriceFormUnit.h"
#include "Prompt.h"
#include "SelectCopyRegionFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectRegionFormUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "SetRoomTypeFormUnit.h"
#include "PropertyRequests.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidgetItem>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

QString text(Dataset *q, const char *field) { return q->fieldByName(QLatin1String(field))->asString().trimmed(); }

// The pending rows of the room query reach the database.
void flush(TKQQuery *q)
{
    if (q->isEditing())
        q->SaveRecord();
    if (q->updatesPending()) {
        q->applyUpdates();
        q->commitUpdates();
    }
}

// What every row-by-row run restores however it ends: the room query writes its
// own statements again, after a failure the rows not written go back to what is
// stored, a row left open is cancelled, the controls and the
// data source's state handling are on, the grid is repainted.
class RoomRun {
public:
    RoomRun(const TRegisterContext &form, const QString &caption, TOptionKind kind, bool bar) : m_form(form)
    {
        m_progress.setCaption(caption);
        m_progress.setKind(kind);
        m_progress.setProgressBar1(bar);
        m_progress.SetMax1(form.Query->recordCount());
    }
    ~RoomRun()
    {
        TKQQuery *q = m_form.Query;
        try {
            if (q->isEditing() || (m_failed && q->updatesPending()))
                q->CancelRecord();
        } catch (...) {
            // the failure that brought us here is reported by the caller
        }
        q->Verifying = false;
        q->LocalOnly = false;
        q->setUpdateObject(m_form.UpdateSQL1);
        m_progress.Stop();
        if (m_disabled)
            q->enableControls();
        m_form.DS->setEnabled(true);
        m_form.DBGrid1->viewport()->update();
    }
    void start(bool disableControls)
    {
        m_progress.Start();
        if (disableControls) {
            m_form.Query->disableControls();
            m_disabled = true;
        }
        m_form.Query->first();
    }
    TKQThread &progress() { return m_progress; }
    // After a failure the rows not yet written go back to what is stored.
    void failed() { m_failed = true; }

private:
    const TRegisterContext &m_form;
    TKQThread m_progress;
    bool m_disabled = false;
    bool m_failed = false;
};

// Edits each row with `change` (the row's own rules skipped, the save kept in the
// cache, only the columns it changes written), stopping when the user stops the progress window, which is looked at every
// `pollMs` milliseconds (0: at every row); pending rows are written every
// kBatchFlushRows rows and at the end. The groups go in one transaction, each under
// its own savepoint: a group that fails is undone alone and the groups before it are
// kept, as when each was committed on its own, with one commit for the run.
void changeRows(const TRegisterContext &form, RoomRun &run, const std::function<bool()> &wanted,
                const std::function<void()> &change, int pollMs)
{
    TKQQuery *q = form.Query;
    const QString db = q->databaseName();
    const bool ownTransaction = !transactionActive(db);
    const auto flushGroup = [&] {
        if (ownTransaction)
            inSavepoint(db, QStringLiteral("VELMORA_ROOM_GROUP"), [q] { flush(q); });
        else
            flush(q);
    };
    const RoomSavesRun savesRun(q, RoomSavesRun::ChangedColumnsOnly);
    if (ownTransaction)
        beginTransaction(db);
    try {
        int done = 0;
        while (!q->eof() && !q->isEmpty()) {
            if (run.progress().PollStopped(done + 1, pollMs))
                break;
            if (wanted()) {
                form.DS->setEnabled(false);
                q->Verifying = true;
                q->LocalOnly = true;
                q->EditRecord();
                change();
                q->SaveRecord();
            }
            if (++done % kBatchFlushRows == 0)
                flushGroup();
            q->next();
        }
        flushGroup();
    } catch (...) {
        run.failed();
        // The groups written before the failure are kept; the failure is the one reported.
        if (ownTransaction && transactionActive(db)) {
            try {
                CommitRoomSaves(q);
            } catch (...) {
            }
        }
        throw;
    }
    if (ownTransaction) {
        try {
            CommitRoomSaves(q);
        } catch (...) {
            run.failed();
            throw;
        }
    }
}

bool hasRooms(const TRegisterContext &form) { return form.Query->active() && !form.Query->isEmpty(); }

} // namespace

void RunRegisterBatch(const TRegisterContext &form)
{
    if (form.mode() != RoomsMode)
        return;
    switch (SelectOneOfSixNoDefault(QStringLiteral("批量审核"), QStringLiteral("批量调价"), QStringLiteral("批量复制"),
                                    QStringLiteral("批量导入"), QStringLiteral("批量移动"), QStringLiteral("批量删除"),
                                    QStringLiteral("操作选择"))) {
    case 1:
        BatchVerifyRooms(form);
        break;
    case 2:
        BatchAdjustPrices(form);
        break;
    case 3:
        BatchCopyRegion(form);
        break;
    case 4:
        BatchImportRooms(form);
        break;
    case 5:
        BatchMoveRooms(form);
        break;
    case 6:
        BatchDeleteRooms(form);
        break;
    default:
        break;
    }
}

void BatchVerifyRooms(const TRegisterContext &form)
{
    if (!form.Rights().Verify) {
        ShowPromptMsg(QStringLiteral("有审核权限才能审核房产资料"));
        return;
    }
    if (!hasRooms(form)) {
        ShowPromptMsg(QStringLiteral("没有需要审核的房产记录"));
        return;
    }
    TSelectRoomStatusForm chooser(form.Window);
    ForceFocus(&chooser);
    if (DialogRunner::exec(&chooser) != QDialog::Accepted)
        return;
    const QString statusId = text(chooser.Query, "ROOM_STATUS_ID");
    if (statusId.isEmpty())
        return;
    ReadServerDateTime();
    TKQQuery *q = form.Query;
    RoomRun run(form, QStringLiteral("正在审核....."), crFind, true);
    q->setUpdateObject(form.UpRoomStatus);
    run.start(true);
    // STATUS is looked up from the id, so the grid shows the new name. The three values
    // are the same for every room: converted to their fields' types once.
    Field *status = q->fieldByName(QStringLiteral("ROOM_STATUS_ID"));
    Field *verifier = q->fieldByName(QStringLiteral("VERIFY_NAME"));
    Field *verified = q->fieldByName(QStringLiteral("VERIFY_DATE"));
    const QVariant statusValue = status->parseText(statusId);
    const QVariant verifierValue = verifier->parseText(G().CurrentUserName);
    const QVariant verifiedValue = verified->parseText(G().ServerDate);
    changeRows(
        form, run, [status, statusId] { return status->asString().trimmed() != statusId; },
        [&] {
            status->setValue(statusValue);
            verifier->setValue(verifierValue);
            verified->setValue(verifiedValue);
        },
        kBatchPollMs);
}

void BatchAdjustPrices(const TRegisterContext &form)
{
    if (!hasRooms(form)) {
        ShowPromptMsg(QStringLiteral("没有房产资料，不能调价"));
        return;
    }
    TMoveRoomPriceForm price(form.Window);
    price.TargetRoomQuery = form.Query;
    price.PriceRoundMode = form.Price().RoundMode;
    price.MoneyRoundMode = form.Money().RoundMode;
    price.PriceDecimals = form.Price().Decimals;
    price.MoneyDecimals = form.Money().Decimals;
    // The grid behind the window stays as it is until the window closes.
    form.Query->disableControls();
    form.DS->setEnabled(false);
    {
        const auto restore = qScopeGuard([&] { form.Query->enableControls(); });
        ForceFocus(&price);
        DialogRunner::exec(&price);
    }
    form.DS->setEnabled(true);
    form.DBGrid1->viewport()->update();
}

void BatchMoveRooms(const TRegisterContext &form)
{
    TKQQuery *q = form.Query;
    if (!q->active() || text(q, "REGION_RECORD_ID").isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有要移动的房产记录"));
        return;
    }
    TSelectRegionForm *picker = form.RegionPicker();
    picker->AllProjects = form.Rights().Currency;
    ForceFocus(picker);
    if (DialogRunner::exec(picker) != QDialog::Accepted)
        return;
    const QString target = picker->SelectedID;
    {
        RoomRun run(form, QStringLiteral("正在移动....."), crCopy, true);
        run.start(true);
        // Saving recomputes the house address and order key from the new region.
        changeRows(
            form, run, [] { return true; },
            [q, target] { q->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(target); }, 0);
    }
    q->CloseQuery();
    q->OpenQuery();
}

void BatchDeleteRooms(const TRegisterContext &form)
{
    TKQQuery *q = form.Query;
    if (!hasRooms(form))
        return;
    if (!AskQuestion(QStringLiteral("只有房产状态是 ") + form.InitialStatusName() +
                     QStringLiteral(" 并且没有房产的收款记录的房产可以被删除，是否开始删除")))
        return;
    RoomRun run(form, QStringLiteral("正在删除....."), crDelete, true);
    run.start(true); // the grid shows the rows left once, at the end
    const int rows = q->recordCount();
    int deleted = 0;
    *form.SkipDeleteChecks = true;
    auto count = [](const char *table, const QString &room) {
        return GetSQLValueStr(kDb, QStringLiteral("SELECT Count(ROOM_RECORD_ID) FROM ") + QLatin1String(table) +
                                       QStringLiteral(" WHERE ROOM_RECORD_ID = ?"),
                              {room})
            .toInt();
    };
    try {
        for (int i = 1; i <= rows && !q->isEmpty() && !q->eof(); ++i) {
            run.progress().SetPosition1(i);
            const QString room = text(q, "ROOM_RECORD_ID");
            // The status as stored now: another workstation may have sold the room since the grid was read.
            const QString stored = GetSQLValueStr(kDb, QStringLiteral("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                                                  {room})
                                       .trimmed();
            const bool free = !stored.isEmpty() && stored == G().InitialStatusID &&
                              count("KQ_ROOM_PAY_MONEY_TABLE", room) == 0 &&
                              count("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", room) == 0;
            if (free) {
                try {
                    // The dependent rows and the room go in the delete's one transaction.
                    q->SkipDeleteQuestion = true;
                    q->Verifying = true;
                    q->DeleteRecord();
                    ++deleted;
                    continue; // the next room is current now
                } catch (const AbortError &) {
                } catch (const DbError &) {
                }
                q->SkipDeleteQuestion = false;
                q->Verifying = false;
            }
            q->next();
        }
    } catch (...) {
        *form.SkipDeleteChecks = false;
        throw;
    }
    *form.SkipDeleteChecks = false;
    ShowPromptMsg(QStringLiteral("批量删除完成：删除 %1 套房产，保留 %2 套房产").arg(deleted).arg(rows - deleted));
}

void BatchImportRooms(const TRegisterContext &form)
{
    QTreeWidgetItem *node = form.CurrentNode();
    if (!node || node == form.KQTreeView->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return;
    }
    if (!WindowRegistry::has(kRoomExcelImportKind)) {
        ShowPromptMsg(QStringLiteral("房产资料导入窗口尚未安装"));
        return;
    }
    // Only the record number is checked while rooms come in: two rooms of one number are both taken.
    TKQQuery *q = form.Query;
    const TCheckDataArray checks = q->CheckData;
    q->SetCheckData(form.QyInto->CheckData);
    form.DS->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        q->SetCheckData(checks);
        form.DS->setEnabled(true);
        form.DBGrid1->viewport()->update();
    });
    OpenWindow(kRoomExcelImportKind, form.Window,
               RoomImportRequest{.RoomDataSet = q, .RegionId = form.CurrentRegionID(), .RegionName = form.CurrentRegionName()});
}

namespace {

// Copies the values of `from` into the open record of `to`, by column name, but
// for the names of `except`.
void copyColumns(const QSqlQuery &from, Dataset *to, const QStringList &except)
{
    const QSqlRecord rec = from.record();
    for (Field *f : to->fields()) {
        if (f->kind() != FieldKind::Data || except.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        const int i = rec.indexOf(f->fieldName());
        if (i >= 0)
            f->setValue(from.value(i));
    }
}

} // namespace

void BatchCopyRegion(const TRegisterContext &form)
{
    QTreeWidgetItem *node = form.CurrentNode();
    TKQTreeView *tree = form.KQTreeView;
    if (!node || node == tree->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return;
    }
    const int level = TKQTreeView::nodeLevel(node);
    // The copy goes one level below the selected region: never below the fourth.
    if (level >= 4) {
        ShowPromptMsg(QStringLiteral("房产资料只能有四级节点"));
        return;
    }
    TSelectCopyRegionForm picker;
    picker.AllProjects = form.Rights().Currency;
    picker.SourceLevel = level;
    ForceFocus(&picker);
    if (DialogRunner::exec(&picker) != QDialog::Accepted)
        return;
    const QString source = picker.SelectedID.trimmed();
    const int sourceLevel = picker.ChosenLevel;
    const int cut = 3 * sourceLevel;
    if (source.size() != cut)
        return;

    const QString parent = form.CurrentRegionID();
    TKQQuery *regions = form.QyEdifice;
    if (!regions->active()) {
        regions->setSql({QStringLiteral("SELECT * FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID")});
        regions->setParam(QStringLiteral("REGION_RECORD_ID"), parent);
        regions->OpenQuery();
    }
    form.setRegionInsertRules();
    regions->AppendRecord();
    TSetRoomTypeForm entry(form.Window);
    entry.setWindowTitle(QStringLiteral("房产项目输入窗口"));
    entry.EditOrder->setText(text(regions, "ORDER_ID"));
    ForceFocus(&entry);
    if (DialogRunner::exec(&entry) != QDialog::Accepted) {
        regions->CancelRecord();
        ShowPromptMsg(QStringLiteral("没有输入新的房产项目，不能复制房产"));
        return;
    }
    regions->fieldByName(QStringLiteral("ORDER_ID"))->setAsString(entry.EditOrder->text().trimmed());
    regions->fieldByName(QStringLiteral("REGION_NAME"))->setAsString(entry.EditName->text().trimmed());
    regions->fieldByName(QStringLiteral("PRIOR_ID"))->setAsString(parent);
    try {
        regions->SaveRecord();
    } catch (...) {
        if (regions->isEditing())
            regions->CancelRecord();
        throw;
    }
    const QString copy = text(regions, "REGION_RECORD_ID");
    QTreeWidgetItem *copyNode = tree->AddNode(node, text(regions, "REGION_NAME"), copy);

    TKQThread progress;
    progress.setCaption(QStringLiteral("正在复制....."));
    progress.setKind(crCopy);
    progress.Start();
    // The source region and every region below it; copies are re-rooted under the new one.
    const QString subtree = QStringLiteral(" WHERE SUBSTR(REGION_RECORD_ID,1,%1) = ?").arg(cut);
    auto rerooted = [&](const QString &id) { return (copy + id.trimmed().mid(cut)).left(40).trimmed(); };
    try {
        auto rows = OpenSQLQuery(kDb, QStringLiteral("SELECT * FROM KQ_REGION_TABLE") + subtree, {source});
        int found = 0;
        const QStringList notCopied{"PRIOR_ID", "REGION_RECORD_ID", "EDIT_NAME", "EDIT_DATE", "CREATE_NAME", "CREATE_DATE"};
        while (rows->next()) {
            ++found;
            const QString id = rows->value(QStringLiteral("REGION_RECORD_ID")).toString().trimmed();
            if (id == source)
                continue;
            regions->AppendRecord();
            copyColumns(*rows, regions, notCopied);
            regions->fieldByName(QStringLiteral("PRIOR_ID"))->setAsString(rerooted(rows->value(QStringLiteral("PRIOR_ID")).toString()));
            regions->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(rerooted(id));
            regions->SaveRecord();
        }
        if (found > 1)
            tree->AddPlaceholderChild(copyNode);

        TKQQuery *into = form.QyInto;
        into->CloseQuery();
        into->setSql({QStringLiteral("SELECT * FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID IS NULL")});
        into->OpenQuery();
        const QStringList roomNotCopied{"STATUS",      "VERIFY_NAME", "VERIFY_DATE",    "EDIT_NAME",       "EDIT_DATE",
                                        "CREATE_NAME", "CREATE_DATE", "ROOM_RECORD_ID", "REGION_RECORD_ID"};
        auto rooms = OpenSQLQuery(kDb, QStringLiteral("SELECT  * FROM KQ_ROOM_TABLE") + subtree, {source});
        int counter = 1;
        auto taken = [](const QString &id) {
            return GetSQLValueStr(kDb, QStringLiteral("SELECT Count(ROOM_RECORD_ID) FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                                  {id})
                       .toInt() > 0;
        };
        while (rooms->next()) {
            into->AppendRecord();
            const QString stamp = text(into, "ROOM_RECORD_ID");
            copyColumns(*rooms, into, roomNotCopied);
            // The stamp followed by the counter; the counter skips numbers a copy in
            // the same second already took, so a large copy never stops on a duplicate.
            QString id = stamp + QString::number(counter);
            for (int tries = 0; tries < 1000 && taken(id); ++tries) {
                counter = counter >= 999 ? 0 : counter + 1;
                id = stamp + QString::number(counter);
            }
            into->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->setAsString(id);
            into->fieldByName(QStringLiteral("REGION_RECORD_ID"))
                ->setAsString(copy + rooms->value(QStringLiteral("REGION_RECORD_ID")).toString().trimmed().mid(cut));
            into->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->setAsString(G().InitialStatusID);
            counter = counter >= 999 ? 0 : counter + 1;
            into->SaveRecord();
        }
    } catch (...) {
        progress.Stop();
        for (TKQQuery *q : {regions, form.QyInto})
            if (q->active() && q->isEditing())
                q->CancelRecord();
        form.Query->CloseQuery();
        form.Query->OpenQuery();
        throw;
    }
    progress.Stop();
    form.Query->CloseQuery();
    form.Query->OpenQuery();
}

} // namespace velmora
