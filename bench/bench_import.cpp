// The spreadsheet import of 10,000 rooms into a building of the register, as a
// user runs it: the register's 批量导入 button, the import window's file button and
// file dialog, its 开始导入 with the pairing window and the question answered, the
// progress window, and the register's grid showing the building; every row goes
// through the register's room query (automatic values, its rules before posting,
// one transaction). A workbook written here with libxlsxwriter is imported. Against
// it, paired round by round in the same run: the same-work peer, the same sheet
// reader and one prepared whole-row INSERT per room in one transaction on the same
// connection; and the tools a user would pick instead, xlsx2csv (Debian package
// xlsx2csv) with the sqlite3 shell's .import of the CSV into a fresh database.
#include "EdificeFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "KQEditUnit.h"
#include "Prompt.h"
#include "SchemaUnit.h"
#include "SelectRoomExcelFieldFormUnit.h"
#include "SelectRoomExcelIntoFormUnit.h"
#include "SheetReader.h"
#include "WindowBench.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>
#include <xlsxwriter.h>

using namespace velmora;

namespace {

constexpr int kRooms = 10000;
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Columns of the sheet and the room columns they are paired with.
const char *const kColumns[][2] = {
    {"房号", "ROOM_ID"},           {"公摊面积", "PUBLIC_AREA"},    {"套内面积", "INSIDE_AREA"},
    {"建筑面积", "BUILD_AREA"},     {"销售单价", "REAL_SELL_PRICE"}, {"销售金额", "REAL_ROOM_MONEY"},
    {"购房日期", "SELL_DATE"},      {"客户名称", "CLIENT_NAME"},     {"联系电话", "ROOM_TEXT_FIELD3"},
    {"备注", "ROOM_TEXT_NOTE"},
};

void writeWorkbook(const QString &path)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "房源");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    int c = 0;
    for (const auto &col : kColumns)
        worksheet_write_string(ws, 0, lxw_col_t(c++), col[0], nullptr);
    for (int i = 0; i < kRooms; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_string(ws, r, 0, QByteArray::number(10000 + i).constData(), nullptr);
        worksheet_write_number(ws, r, 1, 12.5 + (i % 7), nullptr);
        worksheet_write_number(ws, r, 2, 78.7468, nullptr);
        worksheet_write_number(ws, r, 3, 91.2468 + (i % 7), nullptr);
        worksheet_write_number(ws, r, 4, 8800 + i % 50, nullptr);
        worksheet_write_number(ws, r, 5, 803011.84 + i, nullptr);
        lxw_datetime when = {2024, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 6, &when, date);
        worksheet_write_string(ws, r, 7, QStringLiteral("客户%1").arg(i % 500).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 8, QByteArray::number(13800000000LL + i).constData(), nullptr);
        worksheet_write_string(ws, r, 9, i % 3 ? "南向" : "北向 靠近电梯", nullptr);
    }
    workbook_close(book);
}

void createData()
{
    bench::seedRegisterBuilding(kDb);
    int order = 0;
    for (const auto &col : kColumns)
        runSql(kDb, "INSERT INTO KQ_INTO_ROOM_FIELD_TABLE (TABLE_FIELD_NAME, EXCEL_FIELD_NAME, FIELD_ORDER) VALUES (?, ?, ?)",
               {QString::fromUtf8(col[1]), QString::fromUtf8(col[0]), order++});
}

// The sheet converted by xlsx2csv and the CSV imported by the sqlite3 shell into a
// fresh database in `dir` (the files of the last round removed first).
void xlsx2csvImport(const QString &xlsx2csv, const QString &sqlite3, const QTemporaryDir &dir, const QString &xlsx)
{
    const QString csv = dir.filePath(QStringLiteral("rooms.csv"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.sqlite"));
    QFile::remove(csv);
    QFile::remove(fresh);
    QProcess::execute(xlsx2csv, {QStringLiteral("-d"), QStringLiteral(","), xlsx, csv});
    QProcess::execute(sqlite3, {fresh, QStringLiteral(".import --csv %1 rooms").arg(csv)});
}

// The rows of the table rooms in the database `file`, as the sqlite3 shell counts them.
QString shellCount(const QString &sqlite3, const QString &file)
{
    QProcess p;
    p.start(sqlite3, {file, QStringLiteral("SELECT COUNT(*) FROM rooms")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    bench::WindowBench start(argc, argv, kDb, createData);
    const QTemporaryDir &dir = start.dir;
    const QString xlsx = dir.filePath(QStringLiteral("rooms.xlsx"));
    writeWorkbook(xlsx);

    int imported = 0;
    {
        const auto register_ = bench::openRegisterOnBuilding();
        TEdificeForm &form = *register_;
        form.RadioButton2->click();
        const auto prepare = [&] {
            runSql(kDb, "DELETE FROM KQ_ROOM_TABLE");
            form.Query->CloseQuery();
            form.Query->OpenQuery();
            QApplication::processEvents();
        };
        // The scripts of the windows the import opens, as a user answers them: the file
        // chosen in the file dialog, the stored pairing taken as it is, 是 to the question.
        ScopedPromptRecorder prompts;
        const auto ours = [&] {
            prompts.clear();
            prompts.answer(true);
            DialogRunner::clear();
            DialogRunner::push([&](QDialog *d) {
                auto *w = qobject_cast<TSelectRoomExcelIntoForm *>(d);
                if (!w)
                    return int(QDialog::Rejected);
                w->show();
                QApplication::processEvents();
                DialogRunner::push([&](QDialog *fd) {
                    auto *files = qobject_cast<QFileDialog *>(fd);
                    if (!files)
                        return int(QDialog::Rejected);
                    files->selectFile(xlsx);
                    return int(QDialog::Accepted);
                });
                w->EditFile->button()->click();
                DialogRunner::push([](QDialog *pd) {
                    auto *pairing = qobject_cast<TSelectRoomExcelFieldForm *>(pd);
                    if (!pairing)
                        return int(QDialog::Rejected);
                    pairing->show();
                    QApplication::processEvents();
                    pairing->Button_Ok->click();
                    return pairing->result();
                });
                w->Button_Ok->click();
                imported = w->ImportedRooms;
                return w->result();
            });
            form.ImportButton->click();
            QApplication::processEvents(); // the grid's one repaint
            const QStringList told = prompts.texts();
            if (told.isEmpty() || !told.last().startsWith(QStringLiteral("房产资料导入完成")))
                std::printf("the import did not finish: %s\n", qPrintable(prompts.texts().join(QLatin1Char('|'))));
        };
        // The same work by hand: the sheet read, then one prepared INSERT of the whole row per room.
        const auto peer = [&] {
            const SheetReadResult read = ReadFirstSheet(xlsx);
            QStringList columns{QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("REGION_RECORD_ID")};
            for (const auto &col : kColumns)
                columns << QString::fromUtf8(col[1]);
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            inTransaction(kDb, [&] {
                QSqlQuery q(DbRegistry::database(kDb));
                q.prepare(QStringLiteral("INSERT INTO KQ_ROOM_TABLE (%1) VALUES (%2)")
                              .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                for (int row = 1; row < read.sheet.rowCount(); ++row) {
                    q.bindValue(0, QStringLiteral("001001%1").arg(row, 5, 10, QLatin1Char('0')));
                    q.bindValue(1, QStringLiteral("001001"));
                    for (int c = 0; c < int(std::size(kColumns)); ++c)
                        q.bindValue(c + 2, read.sheet.text(row, c));
                    q.exec();
                }
            });
        };
        std::vector<bench::PairedReference> references{
            {"import of 10,000 rooms from .xlsx through the register's import window / sheet reader + prepared INSERT", peer,
             "2 or less"}};
        const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (!xlsx2csv.isEmpty() && !sqlite3.isEmpty())
            references.push_back({"import of 10,000 rooms from .xlsx through the register's import window / "
                                  "xlsx2csv + sqlite3 .import",
                                  [&] { xlsx2csvImport(xlsx2csv, sqlite3, dir, xlsx); }, "2 or less"});
        bench::compareWithEach(ours, references, prepare, bench::pairCount(5));
        if (references.size() < 2)
            std::printf("xlsx2csv or sqlite3 not found: install the Debian packages xlsx2csv and sqlite3 for their ratio\n");
        else
            std::printf("rooms imported by xlsx2csv + sqlite3 .import: %s\n",
                        qPrintable(shellCount(sqlite3, dir.filePath(QStringLiteral("fresh.sqlite")))));
    }
    std::printf("rooms imported: %d\n", imported);
    DbRegistry::close(kDb);
    return 0;
}
