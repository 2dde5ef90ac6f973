#include "ImportRoomUnit.h"
#include "SelectRoomExcelIntoFormUnit.h"

#include "Database.h"
#include "DbError.h"
#include "ErrorMapUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQDataSourceUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomNames.h"
#include "SchemaUnit.h"
#include "SheetReader.h"
#include "SqlQuery.h"
#include "TableStatements.h"

#include <QElapsedTimer>
#include <QHash>

namespace velmora {

namespace {

const QString kRegionId = QStringLiteral("REGION_RECORD_ID");
// The room model is shown by name through a lookup; the room row keeps the model's record id.
const QString kModelName = QStringLiteral("ROOM_MODEL");

bool rowIsBlank(const Sheet &sheet, int row)
{
    for (const auto &c : sheet.rowCells(row))
        if (!QStringView(c.second.text).trimmed().isEmpty())
            return false;
    return true;
}

// A cell as an error line quotes it: its first characters, "…" where it goes on.
QString quotedCell(const QString &text)
{
    return text.size() > kImportQuotedChars ? text.left(kImportQuotedChars) + QStringLiteral("…") : text;
}

// What was wrong with a value or a row, as the user reads it.
QString failureReason(const std::exception &e, const Field *field)
{
    if (const auto *c = dynamic_cast<const ConvertError *>(&e)) {
        switch (c->kind()) {
        case ConvertError::Kind::Date:
            return c->message().contains(QLatin1String("is not an existing date")) ? QStringLiteral("这一天不存在")
                                                                                    : QStringLiteral("不是日期");
        case ConvertError::Kind::Number:
        case ConvertError::Kind::Integer:
            return QStringLiteral("不是数字");
        case ConvertError::Kind::Boolean:
            return QStringLiteral("不是“是”或“否”");
        case ConvertError::Kind::Other:
            break;
        }
        return QStringLiteral("不能存入该字段");
    }
    if (const auto *d = dynamic_cast<const DbError *>(&e)) {
        if (d->kind() == DbError::Kind::DataTooLong && field && field->size() > 0)
            return QStringLiteral("太长,该字段最多%1个字节(一个汉字占两个字节)").arg(field->size());
        return dbErrorCaseMessage(classifyDbError(*d));
    }
    return QStringLiteral("数据保存过程发生错误");
}

// The lines of a row that failed: the row by its second column, then which column failed
// (when one did) and why. `row` counts from 0 at the heading row.
QStringList rowErrorLines(const Sheet &sheet, int row, int column, const std::exception &e, const Field *field)
{
    QString where = QStringLiteral("第%1行").arg(row + 1);
    if (column >= 0)
        where += QStringLiteral("“%1”列的“%2”").arg(sheet.columnNames().value(column).trimmed(),
                                                 quotedCell(sheet.text(row, column)));
    else
        where += QStringLiteral(": ");
    return {QStringLiteral("房产资料:") + quotedCell(sheet.text(row, 1)),
            QStringLiteral("该房产资料导入过程发生错误，没能导入到房产资料库中"), where + failureReason(e, field)};
}

} // namespace

bool IsImportableRoomColumn(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    // The record and region ids are the import's own.
    if (n.isEmpty() || n == kRoomKey || n == kRegionId)
        return false;
    if (n == kModelName)
        return true;
    const schema::TableDef *t = schema::findTable(kRoomTable);
    return t && schema::findColumn(*t, n);
}

QList<RoomImportPair> ReadRoomImportPairs(const QString &db)
{
    QList<RoomImportPair> pairs;
    auto q = OpenSQLQuery(db, QStringLiteral("SELECT TABLE_FIELD_NAME, EXCEL_FIELD_NAME FROM KQ_INTO_ROOM_FIELD_TABLE "
                                             "ORDER BY FIELD_ORDER"));
    while (q->next()) {
        const QString field = q->value(0).toString().trimmed().toUpper();
        if (IsImportableRoomColumn(field))
            pairs.append({field, q->value(1).toString()});
    }
    return pairs;
}

QString ImportedRoomRecordId(const QString &generated, int counter, int width)
{
    return SuffixedRecordId(generated, counter, width);
}

RoomImportReport ImportSheetRooms(TKQQuery *rooms, const QString &regionId, const Sheet &sheet,
                                  const QList<RoomImportPair> &pairs, const std::function<bool(int row)> &poll)
{
    RoomImportReport report;
    const QString db = rooms->databaseName();
    const int idWidth = schema::columnByteWidth(kRoomTable, kRoomKey);

    // The room field of each sheet column that has a pair (names compared trimmed).
    QHash<QString, QString> fieldOfColumn;
    for (const RoomImportPair &p : pairs)
        if (IsImportableRoomColumn(p.roomField))
            fieldOfColumn.insert(p.sheetColumn.trimmed(), p.roomField.trimmed().toUpper());
    const QStringList names = sheet.columnNames();
    QList<QPair<int, Field *>> targets, modelTargets;
    if (!rooms->active())
        rooms->OpenQuery();
    for (int c = 0; c < names.size(); ++c) {
        const auto it = fieldOfColumn.constFind(names[c].trimmed());
        if (it == fieldOfColumn.constEnd())
            continue;
        if (Field *f = rooms->findField(*it); f && f->kind() == FieldKind::Data)
            targets.append({c, f});
        else if (f && f->isLookup() && f->fieldName().compare(kModelName, Qt::CaseInsensitive) == 0)
            if (Field *key = rooms->findField(f->keyFields()); key && key->kind() == FieldKind::Data)
                modelTargets.append({c, key});
    }
    // A model name is the model of that name kept for the region's project (the nearest region above
    // the rooms' own that keeps one); a name no model has leaves the room without a model.
    QHash<QString, QString> modelIds;
    auto modelId = [&](const QString &name) {
        const QString n = name.trimmed();
        if (n.isEmpty())
            return QString();
        auto it = modelIds.constFind(n);
        if (it != modelIds.constEnd())
            return *it;
        auto q = OpenSQLQuery(db,
                              QStringLiteral("SELECT MODEL_RECORD_ID FROM KQ_ROOM_MODEL_TABLE WHERE ROOM_MODEL = ? AND "
                                             "SUBSTR(?, 1, LENGTH(REGION_RECORD_ID)) = REGION_RECORD_ID "
                                             "ORDER BY LENGTH(REGION_RECORD_ID) DESC, MODEL_RECORD_ID"),
                              {n, regionId});
        const QString id = q->next() ? q->value(0).toString() : QString();
        modelIds.insert(n, id);
        return id;
    };

    const QString separator(50, QLatin1Char('-'));
    int counter = 0;
    int blankRun = 0;
    int blankFrom = 0;
    // The record and region id fields, found at the first row.
    Field *idField = nullptr;
    Field *regionField = nullptr;
    // The server's clock is read once and runs on here.
    const ServerClockMemo serverClock;
    const RoomSavesRun savesRun(rooms, RoomSavesRun::AllColumns);
    beginTransaction(db);
    rooms->disableControls();
    try {
        // The progress window is looked at every few hundredths of a second: each look runs the event loop.
        QElapsedTimer sincePoll;
        for (int row = 1; row < sheet.rowCount(); ++row) {
            if (poll && (!sincePoll.isValid() || sincePoll.elapsed() >= kImportPollMs)) {
                sincePoll.start();
                if (poll(row)) {
                    report.stopped = true;
                    break;
                }
            }
            if (rowIsBlank(sheet, row)) {
                if (blankRun++ == 0)
                    blankFrom = row;
                if (blankRun >= kImportBlankRowLimit) {
                    for (int rest = row + 1; rest < sheet.rowCount(); ++rest)
                        report.rowsAfterBlankStop += rowIsBlank(sheet, rest) ? 0 : 1;
                    if (report.rowsAfterBlankStop > 0)
                        report.errorLines << QStringLiteral("Excel文件从第%1行起连续%2行没有资料，导入到此结束，其后的%3行房产资料没有导入")
                                                 .arg(blankFrom + 1)
                                                 .arg(kImportBlankRowLimit)
                                                 .arg(report.rowsAfterBlankStop)
                                          << separator;
                    break;
                }
                continue;
            }
            blankRun = 0;
            // The sheet column being written, so that a failure can name it.
            int failedColumn = -1;
            try {
                rooms->Verifying = true;
                rooms->AppendRecord();
                if (!idField) {
                    idField = rooms->fieldByName(kRoomKey);
                    regionField = rooms->fieldByName(kRegionId);
                }
                idField->setAsString(ImportedRoomRecordId(idField->asString(), counter, idWidth));
                regionField->setAsString(regionId);
                for (const auto &t : targets) {
                    failedColumn = t.first;
                    t.second->setAsString(sheet.text(row, t.first));
                }
                for (const auto &t : modelTargets) {
                    failedColumn = t.first;
                    if (const QString id = modelId(sheet.text(row, t.first)); !id.isEmpty())
                        t.second->setAsString(id);
                }
                failedColumn = -1;
                ++counter;
                rooms->SaveRecord();
                ++report.imported;
            } catch (const std::exception &e) {
                ++counter;
                ++report.refused;
                rooms->Verifying = false;
                if (rooms->isEditing())
                    rooms->CancelRecord();
                // A text too wide for its column is found only at the save: the error names its field.
                const auto *dbError = dynamic_cast<const DbError *>(&e);
                const QString tooLong = dbError && dbError->kind() == DbError::Kind::DataTooLong ? dbError->sql() : QString();
                const Field *field = nullptr;
                for (const auto &t : targets)
                    if (failedColumn >= 0 ? t.first == failedColumn
                                          : t.second->fieldName().compare(tooLong, Qt::CaseInsensitive) == 0) {
                        failedColumn = t.first;
                        field = t.second;
                        break;
                    }
                report.errorLines << rowErrorLines(sheet, row, failedColumn, e, field) << separator;
            }
        }
        if (report.stopped) {
            rollbackTransaction(db);
        } else {
            commitTransaction(db);
            report.committed = true;
        }
    } catch (...) {
        if (transactionActive(db))
            rollbackTransaction(db);
        report.committed = false;
        report.errorLines << QStringLiteral("房产资料导入过程发生错误，没有导入房产资料") << separator;
    }
    if (!report.committed) {
        // The rolled-back rows leave the room query too.
        report.imported = 0;
        rooms->CloseQuery();
        rooms->OpenQuery();
    }
    rooms->enableControls();
    return report;
}

bool ImportRoomsIntoRegion(QWidget *owner, TKQQuery *rooms, const QString &regionId, const QString &regionName)
{
    if (regionId.isEmpty() || regionId == kRootRegionID) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return false;
    }
    // Only the record-number check runs meanwhile: one number may come twice in a region.
    const TCheckDataArray checks = rooms->CheckData;
    TCheckData recordCheck{.SQLPrefix = QStringLiteral("SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE "),
                           .Message = QStringLiteral("纪录编号重复"), .Unique = true};
    recordCheck.Keys[0] = {.FieldName = "ROOM_RECORD_ID", .KeyName = "ROOM_RECORD_ID", .DataType = "C"};
    rooms->SetCheckData({recordCheck});
    auto *source = qobject_cast<TKQDataSource *>(rooms->KQDS.data());
    const bool colouring = source && source->ActiveColor;
    if (source)
        source->ActiveColor = false;
    bool imported = false;
    {
        TSelectRoomExcelIntoForm form(owner);
        form.TargetRoomQuery = rooms;
        form.TargetRegionId = regionId;
        form.TargetRegionName = regionName;
        ForceFocus(&form);
        DialogRunner::exec(&form);
        imported = form.ImportedRooms > 0;
    }
    rooms->SetCheckData(checks);
    if (source)
        source->ActiveColor = colouring;
    return imported;
}

} // namespace velmora
