// Rooms imported from a spreadsheet into a building of the register, driven on
// the named controls of the import and pairing windows, on either backend: the
// register's rules on every row, the saved pairing, the error list, the
// blank-row limit, stopping (nothing stays), files that do not open, and the
// record ids within the column's width.
#include "PropertyRequests.h"
#include "DataWindowFixture.h"
#include "EdificeFormUnit.h"
#include "ErrorMsgUnit.h"
#include "ImportRoomUnit.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectRoomExcelFieldFormUnit.h"
#include "SelectRoomExcelIntoFormUnit.h"
#include "SchemaUnit.h"
#include "SheetReader.h"
#include "TKQThreadFormUnit.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
// libxlsxwriter's C header is past moc's preprocessor.
#ifndef Q_MOC_RUN
#include <xlsxwriter.h>
#endif

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
// The id under which setUpData stores 一号楼, the building that receives the rooms in these tests.
const QString kBuilding = QStringLiteral("001001");

using registerRows::addRegion;

// Needs an open WindowDb. The user gets the rights and is logged in before any window is created;
// the building hangs below the project 东区 through its second argument.
void setUpData()
{
    addUser(kDb, "U01", "管理员", "1", true);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    logIn(kDb, "U01");
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("001001", "001", "一号楼", 2, "楼宇");
}

// A sheet cell: text, a number, or a date written with a date format.
using Row = QVariantList;

// An .xlsx of one sheet written by libxlsxwriter: the heading row, then the rows.
QString writeWorkbook(const QString &path, const QStringList &headings, const QList<Row> &rows)
{
    // The library takes the path as bytes, so the name is encoded the way the file system expects
    // it.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    lxw_format *date = workbook_add_format(book);
    // A workbook stores a date as a plain number; the number format alone marks it as a date for a
    // reader.
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c].toUtf8().constData(), nullptr);
    // Row 0 holds the headings, so data row r goes to sheet row r + 1.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // The type of the value decides the kind of cell: QDate(2024, 3, 5) becomes a date
            // cell, 88.5 a number and "九十" a text.
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::QDate) {
                lxw_datetime dt{v.toDate().year(), v.toDate().month(), v.toDate().day(), 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &dt, date);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            } else if (!v.toString().isEmpty()) {
                // An empty text or an invalid QVariant writes no cell at all, so the row {} is
                // simply absent from the sheet.
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    // Closing writes the file and frees the book with its sheet and format; before this there is
    // nothing to open.
    workbook_close(book);
    return path;
}

using StoredPairs = QList<std::pair<QString, QString>>; // room column, sheet heading

// Stores the pairs as if an earlier import had saved them. Call it before the pairing window
// opens, since that window starts from this table.
void storePairs(const StoredPairs &pairs)
{
    // The order counts from 0 in every call, so four stored pairs take 0 to 3 and a pair added
    // later gets 4.
    int i = 0;
    for (const auto &[room, sheet] : pairs)
        addRow(kDb, "KQ_INTO_ROOM_FIELD_TABLE", {{"TABLE_FIELD_NAME", room}, {"EXCEL_FIELD_NAME", sheet}, {"FIELD_ORDER", i++}});
}

// Call it after setUpData, since the tree must contain the building. The caller owns the form and
// has to keep it for as long as an import window works on its query.
std::unique_ptr<TEdificeForm> openBuilding()
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    // The building is selected before the switch to the rooms, so the register shows that region's
    // rooms and the import goes into it.
    clickItem(form.get(), "KQTreeView", "一号楼");
    click(form.get(), "RadioButton2");
    return form;
}

// The next file dialog chooses `path`.
void chooseFileNext(const QString &path)
{
    // Queued before the click that opens the dialog, because that click doesn't return until the
    // dialog is closed. The path is copied, as the handler runs later.
    DialogRunner::push([path](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return int(QDialog::Rejected);
        fd->selectFile(path);
        return int(QDialog::Accepted);
    });
}

// The pairing window: optionally adds one pair by its two drop-downs, then presses `button`.
void pairingNext(const QString &sheetColumn, const QString &roomCaption, const QString &button = "Button_Ok")
{
    // Everything is captured by value: the handler runs after this function has returned, when its
    // arguments are gone.
    DialogRunner::push([=](QDialog *d) {
        auto *f = qobject_cast<TSelectRoomExcelFieldForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        showWindow(f);
        // With an empty sheet column nothing is added, and the window is answered with the pairs
        // it proposes by itself.
        if (!sheetColumn.isEmpty()) {
            choose(f, "ComboBoxExcel", sheetColumn);
            choose(f, "ComboBoxRoom", roomCaption);
            click(f, "Button_Add");
        }
        screenshot(f, "SelectRoomExcelFieldForm");
        click(f, button);
        return f->result();
    });
}

// The error list is read and closed.
QStringList g_errorLines;
// Fills g_errorLines, which the test reads after the import has ended; init() empties it, so old
// lines can't pass for new ones.
void errorListNext()
{
    DialogRunner::push([](QDialog *d) {
        auto *f = qobject_cast<TErrorMsgForm *>(d);
        // Should another dialog turn up here, the marker line makes the later comparison fail with
        // a clear text.
        g_errorLines = f ? f->lines() : QStringList{QStringLiteral("<not the error list>")};
        if (f) {
            showWindow(f);
            screenshot(f, "ErrorMsgForm-import");
        }
        return int(QDialog::Accepted);
    });
}

// The import window: the file box's button, then 开始导入 (answered `yes`), as a user would.
using WindowSteps = std::function<void(TSelectRoomExcelIntoForm *)>;
void importWindowNext(const WindowSteps &steps)
{
    // The steps run while the window is open and queue the dialogs that follow, in the order in
    // which they appear: file dialog, pairing, question, error list.
    DialogRunner::push([steps](QDialog *d) {
        auto *f = qobject_cast<TSelectRoomExcelIntoForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        showWindow(f);
        steps(f);
        // A window that the steps left open is ended as rejected; one that closed itself passes on
        // its own result.
        return f->isVisible() ? int(QDialog::Rejected) : f->result();
    });
}

// Goes through the box's own button as a user would, so chooseFileNext must have been called
// first.
void pickFile(TSelectRoomExcelIntoForm *f) { QTest::mouseClick(f->EditFile->button(), Qt::LeftButton); }

QStringList roomIdsInRegion()
{
    QStringList ids;
    // COALESCE turns a missing room number into an empty text, and sorting makes the result
    // independent of the order of insertion.
    auto q = OpenSQLQuery(kDb, "SELECT COALESCE(ROOM_ID, '') FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = ? ORDER BY 1", {kBuilding});
    while (q->next())
        ids << q->value(0).toString();
    return ids;
}

} // namespace

// Each test opens its own database, sets up its data and then its windows. The directory lives as
// long as the test object, so files written by a data function still exist when the test runs.
class TestRoomImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        startWindowTest();
        g_errorLines.clear();
    }
    // Drops handlers that a failed test left in the queue; otherwise they would answer the dialogs
    // of the next test.
    void cleanup() { DialogRunner::clear(); }

    // A workbook imported into a building through the register's button: the saved
    // pairs and one added in the pairing window, the register's values on every
    // row, two rooms of one number, a heading with a trailing blank, a row whose
    // first column is blank, a blank row, and a row the room columns refuse.
    void importThroughRegister_data() { addBackendRows(); }
    void importThroughRegister()
    {
        WindowDb db(currentBackend());
        setUpData();
        // The model is paired by its name: the project's model of that name, none for an unknown name.
        addRow(kDb, "KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M1"}, {"REGION_RECORD_ID", "001"}, {"ROOM_MODEL", "A型"}});
        // The same model name under another project: the lookup must go by project as well, so M0
        // must not appear on a room.
        addRow(kDb, "KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M0"}, {"REGION_RECORD_ID", "002"}, {"ROOM_MODEL", "A型"}});
        // These take the orders 0 to 3. The sale date is left out, so that the pairing window has
        // one pair to add.
        storePairs({{"ROOM_ID", "房号"}, {"BUILD_AREA", "建筑面积"}, {"CLIENT_NAME", "客户名称"}, {"ROOM_MODEL", "户型"}});
        // The data rows are sheet rows 2 to 6: two rooms 101, a blank row, a room without number
        // and one whose area isn't a number. The column 备用 is paired with nothing.
        const QString path = writeWorkbook(m_dir.filePath("rooms.xlsx"), {"房号", "建筑面积", "购房日期", "客户名称 ", "备用", "户型"},
                                           {{"101", 91.2468, QDate(2024, 3, 5), "张三", "x", "A型"},
                                            {"101", 88.5, QVariant(), "李四", QVariant(), "无此型"},
                                            {},
                                            {"", 70.0, QVariant(), "王五"},
                                            {"102", "九十", QVariant(), "赵六"}});
        auto form = openBuilding();
        importWindowNext([&](TSelectRoomExcelIntoForm *f) {
            chooseFileNext(path);
            pickFile(f);
            QCOMPARE(f->Pages->currentWidget(), static_cast<QWidget *>(f->DBGridSheet));
            // The blank row is counted here, since a row with data follows it; only the import
            // skips it.
            QCOMPARE(f->DBGridSheet->model()->rowCount(), 5);
            QCOMPARE(f->DBGridSheet->model()->headerData(3, Qt::Horizontal).toString(), QString("客户名称 "));
            screenshot(f, "SelectRoomExcelIntoForm");
            // 购房日期 pairs itself: its heading reads as the room column's caption.
            pairingNext({}, {});
            // The question comes after the pairing window and the error list last, so the answers
            // are queued in this order.
            answerNext(true);
            errorListNext();
            click(f, "Button_Ok");
        });
        click(form.get(), "ImportButton");

        // Rows 2, 3 and 5 go in and row 6 is refused; the blank row 4 counts as neither.
        QCOMPARE(prompts().texts(), QStringList({"是否开始导入 ?", "房产资料导入完成：导入3条，没能导入1条"}));
        // One refused row gives four lines: the quoted cell, the failure, the reason with its
        // sheet row, and a line of dashes as separator.
        QCOMPARE(g_errorLines, QStringList({"房产资料:九十", "该房产资料导入过程发生错误，没能导入到房产资料库中",
                                            "第6行“建筑面积”列的“九十”不是数字", QString(50, '-')}));
        // Both rooms 101 are kept and the room without number comes first in the order; 102 is
        // missing because its row was refused.
        QCOMPARE(roomIdsInRegion(), QStringList({"", "101", "101"}));
        auto q = OpenSQLQuery(kDb, "SELECT ROOM_RECORD_ID, ROOM_STATUS_ID, HOUSE_ADD, HOUSE_ORDER_ID, SELL_AREA, CREATE_NAME, "
                                   "BUILD_AREA, CLIENT_NAME, SELL_DATE FROM KQ_ROOM_TABLE ORDER BY CLIENT_NAME");
        QSet<QString> ids;
        QStringList clients;
        while (q->next()) {
            const QString id = q->value(0).toString();
            // The generated part has 13 characters and the counter of so few rows adds one, which
            // makes 14, within the 16 allowed.
            QVERIFY2(id.startsWith('O') && id.size() <= 16 && id.size() == 14, qPrintable(id));
            ids << id;
            QCOMPARE(q->value(1).toString(), G().InitialStatusID);
            QCOMPARE(q->value(2).toString(), QString("东区一号楼"));
            QCOMPARE(q->value(3).toString(), QString("001002"));
            QCOMPARE(q->value(4).toString(), QString("按建筑面积"));
            QCOMPARE(q->value(5).toString(), QString("管理员"));
            clients << q->value(7).toString();
        }
        // Rows written in quick succession must still get different ids; a set of three shows that
        // none was repeated.
        QCOMPARE(ids.size(), 3);
        // The names are in code point order, which is what the query's sorting has to give on both
        // backends.
        QCOMPARE(clients, QStringList({"张三", "李四", "王五"}));
        // Only the seven characters of 91.2468 are compared, so further decimals in a backend's
        // text don't matter; it also shows that the area isn't rounded to two places.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT BUILD_AREA FROM KQ_ROOM_TABLE WHERE CLIENT_NAME = ?", {"张三"}).left(7), QString("91.2468"));
        // The first ten characters are the date; a time that a backend may append is cut off.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT SELL_DATE FROM KQ_ROOM_TABLE WHERE CLIENT_NAME = ?", {"张三"}).left(10), QString("2024-03-05"));
        // The register's grid holds the new rooms, and the pairing was stored whole.
        QCOMPARE(form->Query->recordCount(), 3);
        // Four stored pairs and the one the window proposed make five; counting from 0, the new
        // one has order 4.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_INTO_ROOM_FIELD_TABLE"), 5);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT EXCEL_FIELD_NAME FROM KQ_INTO_ROOM_FIELD_TABLE WHERE FIELD_ORDER = 4"), QString("购房日期"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT MODEL_RECORD_ID FROM KQ_ROOM_TABLE WHERE CLIENT_NAME = ?", {"张三"}), QString("M1"));
        // A model name that the project doesn't have doesn't refuse the row: the room is stored
        // and its model stays empty.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT COALESCE(MODEL_RECORD_ID, '') FROM KQ_ROOM_TABLE WHERE CLIENT_NAME = ?", {"李四"}),
                 QString());
        // The room-number check is back once the window is gone.
        QCOMPARE(form->Query->CheckData.size(), 2);
    }

    // The pairing window starts from the stored pairs, then pairs each heading that reads as a
    // room caption (trimmed, Latin case ignored) unless the heading or the caption is paired already.
    void headingsPairThemselves_data()
    {
        QTest::addColumn<StoredPairs>("stored");
        QTest::addColumn<QStringList>("headings");
        // The two lists are parallel: entry i of the sheet list belongs to entry i of the room
        // list, which shows captions where the table stores column names.
        QTest::addColumn<QStringList>("sheetList");
        QTest::addColumn<QStringList>("roomList");
        using Pairs = StoredPairs;
        // 备注甲 reads as no caption and stays unpaired; 客户名称 with its trailing blank is paired but
        // shown as it stands in the sheet.
        QTest::newRow("headings equal to captions") << Pairs{} << QStringList{"房号", "备注甲", "客户名称 "}
                                                    << QStringList{"房号", "客户名称 "} << QStringList{"房号", "客户名称"};
        // The caption 房号 already belongs to 编号, so the heading 房号 finds its caption taken and is
        // left out.
        QTest::newRow("a caption paired with another heading") << Pairs{{"ROOM_ID", "编号"}} << QStringList{"房号", "编号"}
                                                               << QStringList{"编号"} << QStringList{"房号"};
        // Here the heading is the one that is taken: 房号 serves the client name, so it isn't paired
        // with the room number as well.
        QTest::newRow("a heading paired with another caption") << Pairs{{"CLIENT_NAME", "房号"}} << QStringList{"房号"}
                                                               << QStringList{"房号"} << QStringList{"客户名称"};
        // The stored text has no blank and the heading has one; they still match, and the list
        // shows the stored text. Only 房号 is added.
        QTest::newRow("stored pair of a heading with a blank") << Pairs{{"CLIENT_NAME", "客户名称"}}
                                                               << QStringList{"客户名称 ", "房号"}
                                                               << QStringList{"客户名称", "房号"} << QStringList{"客户名称", "房号"};
    }
    void headingsPairThemselves()
    {
        QFETCH(StoredPairs, stored);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, sheetList);
        QFETCH(QStringList, roomList);
        WindowDb db(Backend::SQLite);
        setUpData();
        storePairs(stored);
        auto form = openBuilding();
        // One filled data row is enough to get past the check that refuses a sheet consisting of
        // headings alone.
        const QString path = writeWorkbook(m_dir.filePath("headings.xlsx"), headings, {Row(headings.size(), QVariant(QString("x")))});
        QStringList shownSheet, shownRoom;
        importWindowNext([&](TSelectRoomExcelIntoForm *f) {
            chooseFileNext(path);
            pickFile(f);
            // Queued from within the outer window's steps. It fills the lists by reference, which
            // is sound because the click on ImportButton returns only after both windows have
            // ended.
            DialogRunner::push([&](QDialog *d) {
                auto *p = qobject_cast<TSelectRoomExcelFieldForm *>(d);
                if (!p)
                    return int(QDialog::Rejected);
                showWindow(p);
                for (int i = 0; i < p->ListBoxExcel->count(); ++i) {
                    shownSheet << p->ListBoxExcel->item(i)->text();
                    shownRoom << p->ListBoxRoom->item(i)->text();
                }
                screenshot(p, "SelectRoomExcelFieldFormProposed");
                click(p, "Button_Ok");
                return p->result();
            });
            // The answer No ends the test without importing; the pairs have been saved by then, as
            // the count below shows.
            answerNext(false);
            click(f, "Button_Ok");
        });
        click(form.get(), "ImportButton");
        QCOMPARE(shownSheet, sheetList);
        QCOMPARE(shownRoom, roomList);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_INTO_ROOM_FIELD_TABLE"), int(sheetList.size()));
    }

    // An error line names the sheet row and the column that failed, says why, and quotes
    // at most the first characters of the cell; a row that fails is counted as refused.
    void errorLines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // Taken from the schema, so the expected text follows the column when its width changes.
        const int roomIdWidth = schema::columnByteWidth("KQ_ROOM_TABLE", "ROOM_ID");
        const QString longText(150, QChar(u'房'));
        // The quote is cut to the first kImportQuotedChars characters, and the ellipsis is added
        // after the cut.
        const QString quoted = longText.left(kImportQuotedChars) + "…";
        // Sheet row 1 holds the headings, so the first data row is reported as row 2.
        QTest::newRow("not a number") << "BUILD_AREA" << "面积" << "九十" << "第2行“面积”列的“九十”不是数字";
        // The text has the form of a date but February has no 30th, and this gets a message of its
        // own, apart from text that is no date.
        QTest::newRow("a day that does not exist")
            << "SELL_DATE" << "日期" << "2026-02-30" << "第2行“日期”列的“2026-02-30”这一天不存在";
        QTest::newRow("not a date") << "SELL_DATE" << "日期" << "下周" << "第2行“日期”列的“下周”不是日期";
        // The heading ends in a blank that the message leaves out; the limit is given in bytes,
        // two for each Chinese character.
        QTest::newRow("too long for its column, quoted in part")
            << "ROOM_ID" << "房号 " << longText
            << QString("第2行“房号”列的“%1”太长,该字段最多%2个字节(一个汉字占两个字节)").arg(quoted).arg(roomIdWidth);
    }
    void errorLines()
    {
        QFETCH(QString, field);
        QFETCH(QString, heading);
        QFETCH(QString, value);
        QFETCH(QString, line);
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        Sheet sheet;
        const QStringList cells{"客户名称", heading, "张三", value, "李四", ""};
        // The six texts are laid out in pairs: i / 2 is the row and i % 2 the column, so 张三 (i =
        // 2) starts row 1. The room of 李四 leaves the tested field empty and goes in.
        for (int i = 0; i < cells.size(); ++i)
            sheet.setCell(i / 2, i % 2, {SheetCell::Kind::Text, cells[i], "General"});
        // The sheet is passed in directly, without file or window, and the pair names the heading
        // trimmed, as the pairing would.
        const RoomImportReport report =
            ImportSheetRooms(form->Query, kBuilding, sheet, {{"CLIENT_NAME", "客户名称"}, {field, heading.trimmed()}});
        // A refused row doesn't undo the others: the import is still committed with the one good
        // row.
        QVERIFY(report.committed);
        QCOMPARE(report.imported, 1);
        QCOMPARE(report.refused, 1);
        // Only a value longer than the limit is cut and gets the ellipsis; a shorter one is quoted
        // whole.
        const QString label = value.size() > kImportQuotedChars ? value.left(kImportQuotedChars) + "…" : value;
        QCOMPARE(report.errorLines, QStringList({"房产资料:" + label, "该房产资料导入过程发生错误，没能导入到房产资料库中", line,
                                                 QString(50, '-')}));
    }

    // A file past one of the reader's limits says that it is too large and what the limit is.
    void tooLargeFiles_data()
    {
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<qint64>("maxCells");
        QTest::addColumn<qint64>("maxMemberBytes");
        QTest::addColumn<QString>("why");
        // Each data row tightens one limit and leaves the other two at their defaults, so the
        // message can only come from the one under test.
        const SheetLimits d;
        QTest::newRow("rows") << 3 << d.maxCells << d.maxMemberBytes << "该文件太大,数据不能导入:工作表最多可有3行";
        QTest::newRow("cells") << d.maxRows << qint64(5) << d.maxMemberBytes << "该文件太大,数据不能导入:工作表最多可有5个单元格";
        QTest::newRow("inflated bytes") << d.maxRows << d.maxCells << qint64(256)
                                        << "该文件太大,数据不能导入:工作表解压后最多可有256字节";
    }
    void tooLargeFiles()
    {
        QFETCH(int, maxRows);
        QFETCH(qint64, maxCells);
        QFETCH(qint64, maxMemberBytes);
        QFETCH(QString, why);
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        QList<Row> rows;
        // With the heading this makes 5 rows and 10 cells, past the limits of 3 rows and 5 cells.
        for (int i = 0; i < 4; ++i)
            rows.append({QString::number(101 + i), QString("客户%1的一段很长的说明文字").arg(i).repeated(4)});
        const QString path = writeWorkbook(m_dir.filePath("large.xlsx"), {"房号", "客户名称"}, rows);
        importWindowNext([&](TSelectRoomExcelIntoForm *f) {
            // The limits have to be set before the file is picked, because picking reads it at
            // once.
            f->ReadLimits.maxRows = maxRows;
            f->ReadLimits.maxCells = maxCells;
            f->ReadLimits.maxMemberBytes = maxMemberBytes;
            chooseFileNext(path);
            pickFile(f);
            // A file refused by a limit leaves no partly read sheet behind, and the window stays
            // on its other page.
            QVERIFY(!f->sheet());
            QCOMPARE(f->Pages->currentWidget(), static_cast<QWidget *>(f->DBGridShow));
        });
        click(form.get(), "ImportButton");
        QCOMPARE(prompts().texts(), QStringList{"Excel文件:" + path + "\n" + why});
    }

    // The blank-row limit counts consecutive blank rows only; what it leaves unread is listed.
    void blankRows_data()
    {
        QTest::addColumn<QList<int>>("blanksBefore"); // blank rows before each data row
        QTest::addColumn<int>("trailing");            // blank rows after the last
        QTest::addColumn<int>("imported");
        QTest::addColumn<bool>("reported");
        // The runs are 0, 50, 50 and 50: 150 blank rows in all, but each data row starts the count
        // again, so all four rooms go in.
        QTest::newRow("scattered, 150 in all") << QList<int>{0, 50, 50, 50} << 0 << 4 << false;
        QTest::newRow("99 in a row") << QList<int>{0, 99} << 0 << 2 << false;
        // The hundredth blank row in succession ends the reading; the one data row behind it is
        // left out and must be reported.
        QTest::newRow("100 in a row") << QList<int>{0, 100} << 0 << 1 << true;
        // The limit is reached here too, but nothing follows, so there is nothing to report.
        QTest::newRow("100 at the end") << QList<int>{0, 0} << 100 << 2 << false;
    }
    void blankRows()
    {
        QFETCH(QList<int>, blanksBefore);
        QFETCH(int, trailing);
        QFETCH(int, imported);
        QFETCH(bool, reported);
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        Sheet sheet;
        sheet.setCell(0, 0, {SheetCell::Kind::Text, "房号", "General"});
        sheet.setCell(0, 1, {SheetCell::Kind::Text, "客户名称", "General"});
        int row = 1;
        // The cells exist but hold only blanks, so this tests the trimming as well: a row counts
        // as blank by its content and not by missing cells.
        auto blanks = [&](int n) {
            for (int b = 0; b < n; ++b)
                sheet.setCell(row++, 1, {SheetCell::Kind::Text, "  ", "General"}); // blank once trimmed
        };
        for (int i = 0; i < blanksBefore.size(); ++i) {
            blanks(blanksBefore[i]);
            // Only the client name is filled; a room without number is still a data row and ends a
            // run of blank ones.
            sheet.setCell(row++, 1, {SheetCell::Kind::Text, QString("客户%1").arg(i), "General"});
        }
        blanks(trailing);
        const RoomImportReport report =
            ImportSheetRooms(form->Query, kBuilding, sheet, {{"CLIENT_NAME", "客户名称"}});
        QVERIFY(report.committed);
        QCOMPARE(report.imported, imported);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), imported);
        // The report counts the data rows behind the stopping point, so 0 means that nothing was
        // left out.
        QCOMPARE(report.rowsAfterBlankStop > 0, reported);
        QCOMPARE(report.errorLines.isEmpty(), !reported);
        if (reported)
            QVERIFY(report.errorLines.first().contains("其后的1行房产资料没有导入"));
    }

    // Stopping the progress window undoes every row: none stays, the grid shows none.
    void stopUndoesAll_data() { addBackendRows(); }
    void stopUndoesAll()
    {
        WindowDb db(currentBackend());
        setUpData();
        storePairs({{"ROOM_ID", "房号"}});
        QList<Row> rows;
        // Forty rows keep the import going long enough for the timer to find the progress window.
        for (int i = 0; i < 40; ++i)
            rows.append({QString::number(100 + i)});
        const QString path = writeWorkbook(m_dir.filePath("stop.xlsx"), {"房号"}, rows);
        auto form = openBuilding();
        importWindowNext([&](TSelectRoomExcelIntoForm *f) {
            chooseFileNext(path);
            pickFile(f);
            pairingNext({}, {});
            answerNext(true);
            // Once the progress window is up, while the rows go in, closing the import
            // window does nothing and the stop button is pressed.
            auto *stopper = new QTimer(f);
            // The timer has to run before the click on Button_Ok, since that click returns only
            // when the import is over. With interval 0 it fires whenever events are processed.
            QObject::connect(stopper, &QTimer::timeout, stopper, [stopper, f] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *t = qobject_cast<TThreadForm *>(w); t && t->isVisible()) {
                        // While the rows go in, the button must be disabled, or a second import
                        // could start inside the first.
                        QVERIFY(!f->Button_Ok->isEnabled());
                        f->close();
                        t->button_close->click();
                        // Without this the timer would fire again and press the stop button
                        // repeatedly while the window is closing.
                        stopper->stop();
                    }
            });
            stopper->start(0);
            click(f, "Button_Ok");
            // Neither the close() during the import nor the stop has closed the import window.
            QVERIFY(f->isVisible());
        });
        click(form.get(), "ImportButton");
        // No error list is queued here: a stopped import ends with this one message.
        QCOMPARE(prompts().texts(), QStringList({"是否开始导入 ?", "房产资料导入已停止，没有导入房产资料"}));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 0);
        // The register's grid must agree with the table, so rows added before the stop have to
        // disappear from both.
        QCOMPARE(form->Query->recordCount(), 0);
    }

    // Refusals of the import window, each with the focus back on the file box.
    void refusals_data()
    {
        QTest::addColumn<QString>("file"); // '' chooses none
        QTest::addColumn<QStringList>("messages");
        const QString truncated = m_dir.filePath("truncated.xlsx");
        {
            writeWorkbook(truncated, {"房号"}, {{"101"}});
            QFile f(truncated);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            // A third of the file is kept. The directory of a zip archive, which an .xlsx is,
            // stands at the end, so the rest can't be opened.
            f.resize(bytes.size() / 3);
        }
        QTest::newRow("nothing chosen") << QString() << QStringList{"必须选择要导入房产资料的Excel文件"};
        // Two messages: one when the file is picked, the second when Button_Ok finds no open
        // sheet.
        QTest::newRow("truncated file")
            << truncated
            << QStringList{"Excel文件:" + truncated + "\n该文件打开过程发生错误,数据不能导入", "没有打开Excel文件"};
        const QString headingOnly = writeWorkbook(m_dir.filePath("heading.xlsx"), {"房号"}, {});
        QTest::newRow("heading only") << headingOnly << QStringList{"Excel文件里没有房产资料"};
        const QString empty = writeWorkbook(m_dir.filePath("empty.xlsx"), {}, {});
        QTest::newRow("empty sheet") << empty << QStringList{"打开的Excel文件里没有房产资料"};
    }
    void refusals()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        importWindowNext([&](TSelectRoomExcelIntoForm *f) {
            // Without a file the button is pressed straight away, which tests the check for an
            // empty box.
            if (!file.isEmpty()) {
                chooseFileNext(file);
                pickFile(f);
                // The path stays in the box even when the file couldn't be opened, so the user can
                // see which one failed.
                QCOMPARE(f->EditFile->text(), file);
            }
            click(f, "Button_Ok");
            QVERIFY(f->isVisible());
            QVERIFY(f->EditFile->hasFocus());
            if (!f->sheet())
                QCOMPARE(f->Pages->currentWidget(), static_cast<QWidget *>(f->DBGridShow));
        });
        click(form.get(), "ImportButton");
        QCOMPARE(prompts().texts(), messages);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 0);
    }

    // The pairing window: the room columns it offers, its two duplicate refusals,
    // a stale stored pair dropped, "没有设置要导入的字段", and 关闭 closing the import
    // window without importing; No to the question keeps the import window open.
    void pairingWindow()
    {
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        // Being listed in the field table isn't enough to be offered: this column and the next one
        // must both be missing from RoomFields().
        addRow(kDb, "SYS_ROOM_FIELD_TABLE",
               {{"FIELD_NAME", "ROOM_TYPE_NAME"}, {"FIELD_DISPLAY_NAME", "房产类型"}, {"FIELD_TYPE", "String"}, {"FIELD_ORDER", 60}});
        addRow(kDb, "SYS_ROOM_FIELD_TABLE",
               {{"FIELD_NAME", "NO_SUCH_COLUMN"}, {"FIELD_DISPLAY_NAME", "坏列"}, {"FIELD_TYPE", "String"}, {"FIELD_ORDER", 61}});
        // The second pair is stale on both sides, as neither OLD_COLUMN nor the heading 旧列 exists
        // any more.
        storePairs({{"ROOM_ID", "房号"}, {"OLD_COLUMN", "旧列"}});
        const QString path = writeWorkbook(m_dir.filePath("pairs.xlsx"), {"房号", "客户"}, {{"101", "张三"}});

        // The window is opened directly and not through the register, so it can be used twice and
        // its result read after closing. The query and the region must be set before it imports.
        TSelectRoomExcelIntoForm window;
        window.TargetRoomQuery = form->Query;
        window.TargetRegionId = kBuilding;
        showWindow(&window);
        QVERIFY(window.OpenSheetFile(path));

        DialogRunner::push([](QDialog *d) {
            auto *f = qobject_cast<TSelectRoomExcelFieldForm *>(d);
            // QVERIFY and QCOMPARE leave a function by a plain return, which a handler returning
            // int can't contain. The inner function takes that return, and the handler still gives
            // a result.
            [f] {
            QVERIFY(f);
            showWindow(f);
            QVERIFY(!f->RoomFields().contains("ROOM_TYPE_NAME"));
            QVERIFY(!f->RoomFields().contains("NO_SUCH_COLUMN"));
            QVERIFY(f->RoomFields().contains("CLIENT_NAME"));
            QVERIFY(f->RoomFields().contains("ROOM_MODEL")); // 户型, shown through its lookup
            QCOMPARE(f->ListBoxExcel->count(), 1); // the stale pair is not shown
            QCOMPARE(f->ListBoxRoom->item(0)->text(), QString("房号"));
            // The heading 房号 is already paired, so this is refused for its heading; the next
            // attempt has a free heading and is refused for its caption.
            choose(f, "ComboBoxExcel", "房号");
            choose(f, "ComboBoxRoom", "客户名称");
            click(f, "Button_Add");
            choose(f, "ComboBoxExcel", "客户");
            choose(f, "ComboBoxRoom", "房号");
            click(f, "Button_Add");
            QCOMPARE(prompts().texts(), QStringList({"已有此项EXCEL导入字段", "已有此项房产资料导入字段"}));
            // Clicking an entry selects its partner; removing takes both.
            clickRow(f, "ListBoxRoom", 0);
            QCOMPARE(f->ListBoxExcel->currentRow(), 0);
            click(f, "Button_Delete");
            QCOMPARE(f->ListBoxExcel->count(), 0);
            // With an empty list the button only gives a message; the window stays open, so the
            // pair can still be added below.
            click(f, "Button_Ok");
            QCOMPARE(prompts().last(), QString("没有设置要导入的字段"));
            choose(f, "ComboBoxExcel", "客户");
            choose(f, "ComboBoxRoom", "客户名称");
            click(f, "Button_Add");
            click(f, "Button_Ok");
            }();
            return f ? f->result() : int(QDialog::Rejected);
        });
        answerNext(false);
        click(&window, "Button_Ok");
        QVERIFY(window.isVisible());
        QVERIFY(window.sheet());
        // Saving replaces the table's content: the two pairs stored before are gone and the new
        // one alone remains, although the import was declined.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_INTO_ROOM_FIELD_TABLE"), 1);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT TABLE_FIELD_NAME FROM KQ_INTO_ROOM_FIELD_TABLE"), QString("CLIENT_NAME"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 0);

        // 关闭 of the pairing window closes the import window too.
        prompts().clear();
        pairingNext({}, {}, "Button_Close");
        click(&window, "Button_Ok");
        QVERIFY(!window.isVisible());
        // The result is Accepted although nothing was imported, so a caller can't take it as a
        // sign of new rooms.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 0);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_INTO_ROOM_FIELD_TABLE"), 1);
    }

    // The batch entry refuses the root; a stored pair naming no room column is never used.
    void batchEntry()
    {
        WindowDb db(Backend::SQLite);
        setUpData();
        auto form = openBuilding();
        QVERIFY(form->ImportButton->isEnabled());
        screenshot(form.get(), "EdificeFormRooms");
        // The root is refused before a window opens, which is why no handler is queued for this
        // call.
        QVERIFY(!ImportRoomsIntoRegion(form.get(), form->Query, kRootRegionID, "房产项目"));
        QCOMPARE(prompts().texts(), QStringList({"必须选择一个房产项目节点"}));
        // Both windows open by kind; the import window takes its inputs as a request.
        QVERIFY(WindowRegistry::has("SelectRoomExcelFieldForm"));
        // The window has a parent and a unique_ptr. It is declared after the form and so destroyed
        // first, which takes it off its parent before the form goes.
        std::unique_ptr<QWidget> w(WindowRegistry::create("SelectRoomExcelIntoForm", form.get()));
        auto *window = qobject_cast<TSelectRoomExcelIntoForm *>(w.get());
        QVERIFY(window);
        window->takeRequest(RoomImportRequest{.RoomDataSet = form->Query, .RegionId = kBuilding, .RegionName = "一号楼"});
        QCOMPARE(window->TargetRoomQuery.data(), form->Query);
        QCOMPARE(window->TargetRegionId, kBuilding);
        QCOMPARE(window->TargetRegionName, QString("一号楼"));
        // Of the three pairs only ROOM_ID may come back: ROOM_RECORD_ID is a column of the table
        // but is filled by the import itself, and the third name is no column.
        storePairs({{"ROOM_ID", "房号"}, {"ROOM_RECORD_ID", "编号"}, {"HOUSE_ADD;DROP", "地址"}});
        const QList<RoomImportPair> pairs = ReadRoomImportPairs(kDb);
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().roomField, QString("ROOM_ID"));
    }

    // Record ids: the generated id and the counter, never past the column's width.
    void recordIds_data()
    {
        QTest::addColumn<QString>("generated");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("id");
        // The generated part has 13 characters, so width 16 leaves three places; the counter isn't
        // padded with zeros.
        QTest::newRow("first") << "O240101120000" << 0 << 16 << "O2401011200000";
        QTest::newRow("tenth") << "O240101120000" << 9 << 16 << "O2401011200009";
        QTest::newRow("eleventh in decimal") << "O240101120000" << 10 << 16 << "O24010112000010";
        QTest::newRow("the last decimal that fits") << "O240101120000" << 999 << 16 << "O240101120000999";
        // After 999 the three places go on with a leading letter. A decimal never starts with one,
        // so the two ranges can't meet.
        QTest::newRow("a letter beyond") << "O240101120000" << 1000 << 16 << "O240101120000A00";
        // 9999 is 8999 steps past A00. In base 36 that is 6, 33 and 35, and counting the 6 on from
        // A gives G, X and Z.
        QTest::newRow("the counter's last") << "O240101120000" << 9999 << 16 << "O240101120000GXZ";
        QTest::newRow("one place: letters after nine") << "O2401011200001" << 10 << 15 << "O2401011200001A";
        // One place holds ten digits and 26 letters; counter 36 starts again at 0, so ids repeat
        // from there on.
        QTest::newRow("wraps") << "O2401011200001" << 36 << 15 << "O24010112000010";
        // The generated id already fills the width and comes back unchanged, so the counter no
        // longer tells two rows apart.
        QTest::newRow("no room left") << "O240101120000" << 5 << 13 << "O240101120000";
    }
    void recordIds()
    {
        QFETCH(QString, generated);
        QFETCH(int, counter);
        QFETCH(int, width);
        QFETCH(QString, id);
        QCOMPARE(ImportedRoomRecordId(generated, counter, width), id);
    }
};

VELMORA_TEST_MAIN(TestRoomImport)
#include "tst_roomimport.moc"
