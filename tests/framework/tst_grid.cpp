#include "TestSupport.h"
#include "DataSource.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQTreeViewUnit.h"
#include "SqlQuery.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyleFactory>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE";
const QString kForm = "SellRoomMoneyForm";
const QString kGrid = "KQNDBGrid1";

void makeTables(const QString &db)
{
    QVERIFY(ExecSQL(db, "CREATE TABLE " + kLayoutTable + " (USE_ID VARCHAR(16) NOT NULL, FORM_NAME VARCHAR(50) NOT NULL, "
                        "DBGRID_NAME VARCHAR(50) NOT NULL, FIELD_NAME VARCHAR(40) NOT NULL, FIELD_WIDTH INTEGER, "
                        "FIELD_ORDER INTEGER, CONSTRAINT PK_" + kLayoutTable +
                        " PRIMARY KEY (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME))"));
    QVERIFY(ExecSQL(db, "CREATE TABLE T_ROOM (ROOM_NO VARCHAR(20) NOT NULL, CLIENT_NAME VARCHAR(40), "
                        "AREA NUMERIC(12,2), MONEY NUMERIC(20,2), NOTE VARCHAR(50), "
                        "CONSTRAINT PK_T_ROOM PRIMARY KEY (ROOM_NO))"));
}

void addRoom(const QString &db, const QString &no, const QString &client, const QString &area, const QString &money)
{
    QVERIFY(ExecSQL(db, "INSERT INTO T_ROOM (ROOM_NO, CLIENT_NAME, AREA, MONEY, NOTE) VALUES (?, ?, ?, ?, ?)",
                    {no, client, Decimal::parse(area)->toVariant(), Decimal::parse(money)->toVariant(), "备注"}));
}

void storeWidth(const QString &db, const QString &field, int width, int order, const QString &user = "U01")
{
    QVERIFY(ExecSQL(db, "INSERT INTO " + kLayoutTable +
                            " (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, FIELD_WIDTH, FIELD_ORDER) VALUES (?, ?, ?, ?, ?, ?)",
                    {user, kForm, kGrid, field, width, order}));
}

QStringList storedFields(const QString &db, const QString &user = "U01")
{
    QStringList out;
    auto q = OpenSQLQuery(db, "SELECT FIELD_NAME FROM " + kLayoutTable + " WHERE USE_ID = ? ORDER BY FIELD_NAME", {user});
    while (q->next())
        out << q->value(0).toString();
    return out;
}

TFieldsData descriptor(const QString &name, const QString &caption, const QString &type, int width,
                       const QString &footer = {})
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.DataType = type;
    d.Width = width;
    d.Footer = footer;
    d.Visible = true;
    return d;
}

// A money list window: its query, data source, grid and descriptors.
struct MoneyList {
    SqlQuery query;
    DataSource source;
    TKQNDBGrid grid;
    TFieldsDataRef fields;

    MoneyList(const QString &db, const QString &user = "U01")
    {
        query.setDatabaseName(db);
        query.setSqlText("SELECT ROOM_NO, CLIENT_NAME, AREA, MONEY, NOTE FROM T_ROOM ORDER BY ROOM_NO");
        source.setDataset(&query);
        grid.setObjectName(kGrid);
        grid.FormName = kForm;
        grid.UserID = user;
        grid.DataBaseName = db;
        grid.TableName = kLayoutTable;
        grid.SaveOrder = true;
        fields = MakeFieldsData({descriptor("ROOM_NO", "房号", "C", 10, "合计"),
                                 descriptor("CLIENT_NAME", "客户名称", "C", 12, "@Count"),
                                 descriptor("AREA", "面积", "N", 10),
                                 descriptor("MONEY", "金额", "N", 14, "@Sum"),
                                 descriptor("NOTE", "备注", "C", 20)});
        grid.SetFieldsData(fields);
        grid.setDataSource(&source);
        grid.resize(700, 300);
    }

    // What the window's query does when it opens: the stored layout into the
    // descriptors, open, the descriptors onto the fields, then the grid's layout.
    void open()
    {
        grid.ApplyStoredLayout();
        grid.SetColWidthChange = false;
        query.open();
        for (Field *f : query.fieldCount() >= 2 ? query.fields() : QList<Field *>()) {
            bool described = false;
            for (const TFieldsData &d : *fields) {
                if (d.FieldName != f->fieldName())
                    continue;
                described = true;
                f->setDisplayLabel(d.Caption);
                if (d.Width > 0)
                    f->setDisplayWidth(d.Width);
                f->setVisible(d.Visible);
                if (d.Width == -1) {
                    f->setVisible(true);
                    f->setDisplayWidth(0);
                }
            }
            if (!described)
                f->setVisible(false);
        }
        grid.SetColWidthChange = true;
        grid.LaidOut = false;
        grid.ApplyLayout();
    }
    void close()
    {
        query.close();
        grid.LaidOut = false;
    }
    const TFieldsData &d(const QString &name) const
    {
        for (const TFieldsData &x : *fields)
            if (x.FieldName == name)
                return x;
        static TFieldsData none;
        return none;
    }
    QStringList visibleColumns() const
    {
        QStringList out;
        const QHeaderView *h = grid.horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c))
                out << grid.fieldOfColumn(c)->fieldName();
        }
        return out;
    }
    int width(const QString &name) const { return grid.horizontalHeader()->sectionSize(grid.columnOfField(name)); }
};

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // A user's stored widths and order come back; a column narrowed to almost nothing
    // is hidden and its row deleted, unless its footer sums or counts.
    void storedLayoutApplied_data() { addBackendRows(); }
    void storedLayoutApplied()
    {
        ScratchDb db(currentBackend());
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "100000.10");
        addRoom(db.name(), "102", "李四", "90.25", "200000.20");
        storeWidth(db.name(), "CLIENT_NAME", 5, 0);   // too narrow, counted: stays with width 0
        storeWidth(db.name(), "ROOM_NO", 125, 1);
        storeWidth(db.name(), "AREA", 6, 2);          // too narrow: hidden, row deleted
        storeWidth(db.name(), "MONEY", 160, 3);
        storeWidth(db.name(), "MONEY", 300, 0, "U02"); // another user's row

        MoneyList w(db.name());
        w.open();
        // NOTE has no stored row while the user has others: hidden.
        QCOMPARE(w.visibleColumns(), (QStringList{"CLIENT_NAME", "ROOM_NO", "MONEY"}));
        QCOMPARE(w.d("ROOM_NO").Width, 20);
        QCOMPARE(w.width("ROOM_NO"), 125);
        QCOMPARE(w.width("MONEY"), 163);   // 26 characters
        QCOMPARE(w.width("CLIENT_NAME"), 0);
        QVERIFY(w.d("CLIENT_NAME").Visible);
        QVERIFY(!w.d("AREA").Visible);
        QVERIFY(!w.d("NOTE").Visible);
        QCOMPARE(storedFields(db.name()), (QStringList{"CLIENT_NAME", "MONEY", "ROOM_NO"}));
        QCOMPARE(storedFields(db.name(), "U02"), QStringList{"MONEY"});
        // Captions and footers of the descriptors.
        QCOMPARE(w.grid.model()->headerData(w.grid.columnOfField("MONEY"), Qt::Horizontal).toString(), QString("金额"));
        QCOMPARE(w.grid.FooterText("MONEY"), QString("300000.30"));
        QCOMPARE(w.grid.FooterText("CLIENT_NAME"), QString("2"));
        QCOMPARE(w.grid.FooterText("ROOM_NO"), QString("合计"));
        QVERIFY(w.grid.LaidOut);
        QVERIFY(w.grid.SetColWidthChange);

        // The user widens a column by 13 pixels and closes: that width is stored, the
        // deleted row is not written again.
        w.grid.horizontalHeader()->resizeSection(w.grid.columnOfField("ROOM_NO"), 138);
        w.grid.SaveLayout();
        auto q = OpenSQLQuery(db.name(), "SELECT FIELD_WIDTH FROM " + kLayoutTable +
                                             " WHERE USE_ID = 'U01' AND FIELD_NAME = 'ROOM_NO'");
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 138);
        QCOMPARE(storedFields(db.name()), (QStringList{"CLIENT_NAME", "MONEY", "ROOM_NO"}));
        QCOMPARE(storedFields(db.name(), "U02"), QStringList{"MONEY"});

        // Reopened: the hidden column stays hidden while other rows exist.
        MoneyList again(db.name());
        again.open();
        QCOMPARE(again.visibleColumns(), (QStringList{"CLIENT_NAME", "ROOM_NO", "MONEY"}));
        QCOMPARE(again.width("ROOM_NO"), 138);
        QVERIFY(prompts().texts().isEmpty());
    }

    // A new user: the descriptors' own widths; the first resize lists every column and
    // closing stores one row per shown column, positions included.
    void newUserFirstLayout_data() { addBackendRows(); }
    void newUserFirstLayout()
    {
        ScratchDb db(currentBackend());
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1.00");
        MoneyList w(db.name(), "U09");
        w.open();
        QCOMPARE(w.visibleColumns(), (QStringList{"ROOM_NO", "CLIENT_NAME", "AREA", "MONEY", "NOTE"}));
        QCOMPARE(w.width("ROOM_NO"), TKQNDBGrid::pixelsOfChars(10));
        QCOMPARE(w.width("MONEY"), TKQNDBGrid::pixelsOfChars(14));
        QVERIFY(!w.grid.layout().loaded());

        // Moving a column is tracked as well.
        w.grid.horizontalHeader()->moveSection(w.grid.horizontalHeader()->visualIndex(w.grid.columnOfField("MONEY")), 0);
        QCOMPARE(int(w.grid.layout().entries().size()), 5);
        w.grid.horizontalHeader()->resizeSection(w.grid.columnOfField("NOTE"), 200);
        // Rows rebuilt (changes cancelled): the user's widths and order stay.
        w.query.cancelUpdates();
        QCOMPARE(w.visibleColumns(), (QStringList{"MONEY", "ROOM_NO", "CLIENT_NAME", "AREA", "NOTE"}));
        QCOMPARE(w.width("NOTE"), 200);
        w.grid.SaveLayout();
        QCOMPARE(storedFields(db.name(), "U09"), (QStringList{"AREA", "CLIENT_NAME", "MONEY", "NOTE", "ROOM_NO"}));
        QCOMPARE(GetSQLValueStr(db.name(), "SELECT FIELD_ORDER FROM " + kLayoutTable +
                                               " WHERE USE_ID = 'U09' AND FIELD_NAME = 'MONEY'"),
                 QString("0"));

        MoneyList again(db.name(), "U09");
        again.open();
        QCOMPARE(again.visibleColumns(), (QStringList{"MONEY", "ROOM_NO", "CLIENT_NAME", "AREA", "NOTE"}));
        QCOMPARE(again.width("NOTE"), 200);

        // Restoring the default (the grid's right-button command): nothing is written
        // at close, the next open is the default.
        prompts().answer(true);
        again.grid.findChild<QAction *>("RestoreDefaultLayoutAction")->trigger();
        QCOMPARE(prompts().last(), QString("请关闭窗口后再重新打开"));
        again.grid.horizontalHeader()->resizeSection(0, 300);
        again.grid.SaveLayout();
        QVERIFY(storedFields(db.name(), "U09").isEmpty());
    }

    // Many rows of 0.10: binary floating point drifts, the footer must not.
    void footerSumOverDecimals_data() { addBackendRows(); }
    void footerSumOverDecimals()
    {
        ScratchDb db(currentBackend());
        makeTables(db.name());
        QVERIFY(ExecSQL(db.name(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                   "INSERT INTO T_ROOM (ROOM_NO, CLIENT_NAME, AREA, MONEY) "
                                   "SELECT CAST(1000 + i AS VARCHAR(20)), 'x', 0.10, 0.10 FROM n"));
        double drift = 0;
        for (int i = 0; i < 1000; ++i)
            drift += 0.10;
        QVERIFY(drift != 100.0);

        MoneyList w(db.name());
        w.fields->replace(2, descriptor("AREA", "面积", "N", 10, "@Sum"));
        w.open();
        QCOMPARE(w.grid.FooterSum("MONEY"), Decimal(100));
        QCOMPARE(w.grid.FooterText("MONEY"), QString("100.00"));
        QCOMPARE(w.grid.FooterText("AREA"), QString("100.00"));
        QCOMPARE(w.grid.FooterText("CLIENT_NAME"), QString("1000"));

        // One recomputation per change: a posted edit is summed once, and a burst of
        // changes not shown in between once in all; scrolling sums nothing.
        int before = w.grid.footerRecalcCount();
        w.query.first();
        w.query.edit();
        w.query.fieldByName("MONEY")->setText("0.35");
        w.query.post();
        QCOMPARE(w.grid.FooterText("MONEY"), QString("100.25"));
        QCOMPARE(w.grid.footerRecalcCount(), before + 1);
        before = w.grid.footerRecalcCount();
        for (int i = 0; i < 5; ++i) {
            w.query.next();
            w.query.edit();
            w.query.fieldByName("MONEY")->setText("0.20");
            w.query.post();
        }
        w.query.last();
        QCOMPARE(w.grid.FooterText("MONEY"), QString("100.75"));
        QCOMPARE(w.grid.footerRecalcCount(), before + 1);
        w.query.first();
        QCOMPARE(w.grid.footerRecalcCount(), before + 1);

        // With the sum list off nothing is recomputed until it is on again.
        w.grid.setSumListActive(false);
        w.query.edit();
        w.query.fieldByName("MONEY")->setText("0.10");
        w.query.post();
        QCOMPARE(w.grid.FooterText("MONEY"), QString("100.75"));
        w.grid.setSumListActive(true);
        QCOMPARE(w.grid.FooterText("MONEY"), QString("100.50"));

        // The footer of a sum column narrowed to nothing still sums.
        QVERIFY(ExecSQL(db.name(), "DELETE FROM " + kLayoutTable));
        storeWidth(db.name(), "MONEY", 3, 0);
        storeWidth(db.name(), "ROOM_NO", 100, 1);
        w.close();
        MoneyList again(db.name());
        again.open();
        QCOMPARE(again.width("MONEY"), 0);
        QCOMPARE(again.grid.FooterText("MONEY"), QString("100.00"));
    }

    // Narrow described widths never cut a caption, a value of the first screen or a
    // total: the column widens to them; a stored width that is wider stays.
    void contentsNeverCut()
    {
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1185432.10");
        addRoom(db.name(), "102", "李四", "90.25", "40091817.90");
        MoneyList w(db.name(), "U07");
        w.fields->replace(0, descriptor("ROOM_NO", "附属房产金额合计", "C", 2, "合计"));
        w.fields->replace(3, descriptor("MONEY", "金额", "N", 4, "@Sum"));
        w.open();
        const QFontMetrics cells(w.grid.font());
        const QFontMetrics header(w.grid.horizontalHeader()->font());
        QCOMPARE(w.grid.FooterText("MONEY"), QString("41277250.00"));
        QVERIFY(w.width("MONEY") > cells.horizontalAdvance("41277250.00"));
        QVERIFY(w.width("MONEY") > cells.horizontalAdvance("40091817.90"));
        QVERIFY(w.width("ROOM_NO") > header.horizontalAdvance("附属房产金额合计"));
        // Short contents keep the described width.
        QCOMPARE(w.width("AREA"), TKQNDBGrid::pixelsOfChars(10));

        storeWidth(db.name(), "MONEY", 400, 0, "U08");
        storeWidth(db.name(), "ROOM_NO", 3, 1, "U08");  // narrowed to nothing: hidden, as before
        MoneyList stored(db.name(), "U08");
        stored.fields->replace(3, descriptor("MONEY", "金额", "N", 4, "@Sum"));
        stored.open();
        QCOMPARE(stored.width("MONEY"), 400);
        QVERIFY(!stored.visibleColumns().contains("ROOM_NO"));
    }

    // Enter on a row opens it as a double click does.
    void enterOpensRow()
    {
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1.00");
        MoneyList w(db.name(), "U07");
        w.open();
        w.grid.show();
        QSignalSpy opened(&w.grid, &QAbstractItemView::doubleClicked);
        w.grid.setCurrentIndex(w.grid.model()->index(0, 0));
        QTest::keyClick(&w.grid, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
    }

    // The form's cell hook sees each cell with its row and whether that row is selected.
    void cellAttributes()
    {
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1.00");
        addRoom(db.name(), "102", "李四", "90.25", "2.00");
        addRoom(db.name(), "103", "王五", "70.00", "3.00");
        MoneyList w(db.name());
        w.grid.FormName.clear();
        QSet<int> selectedRows;
        QSet<int> rows;
        w.grid.OnApplyCellAttr = [&](TKQNDBGrid *, Field *f, TCellCanvas &canvas, const TGridDrawState &st) {
            rows << st.row;
            if (st.selected)
                selectedRows << st.row;
            // Colour rows by a value of the drawn row, not of the current one.
            if (!st.selected && f->dataset()->fieldByName("ROOM_NO")->valueAt(st.row).toString() == "103")
                canvas.brushColor = QColor(255, 0, 0);
        };
        w.open();
        w.query.setRecNo(2);
        w.grid.show();
        const QImage img = w.grid.grab().toImage();
        QCOMPARE(rows, (QSet<int>{0, 1, 2}));
        QCOMPARE(selectedRows, QSet<int>{1});
        const int frame = w.grid.frameWidth();
        const int y = frame + w.grid.horizontalHeader()->height() + w.grid.rowViewportPosition(2) + w.grid.rowHeight(2) / 2;
        QCOMPARE(img.pixelColor(frame + w.grid.columnViewportPosition(0) + 1, y), QColor(255, 0, 0));

        // A grid with a single column is not laid out from the descriptors.
        MoneyList single(db.name());
        single.query.setSqlText("SELECT MONEY FROM T_ROOM");
        single.open();
        QCOMPARE(single.grid.model()->headerData(0, Qt::Horizontal).toString(), QString("MONEY"));
        QCOMPARE(single.grid.FooterText("MONEY"), QString());
        QVERIFY(!single.grid.hasFooters());
    }

    // Every grid's header measures its captions as Qt's own header does, also after its
    // font changes, its sort mark shows, or another grid in another font measured first.
    void captionsMeasuredAsQt_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"", "font", "sort mark", "other grid first"})
            QTest::newRow(*change ? change : "none") << QString(change);
    }
    void captionsMeasuredAsQt()
    {
        QFETCH(QString, change);
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1.00");
        MoneyList other(db.name());
        other.grid.FormName.clear();
        QFont big = other.grid.font();
        big.setPointSize(big.pointSize() + 5);
        if (change == "other grid first") {
            other.grid.setFont(big);
            other.open();
            (void)other.grid.grab();
        }
        MoneyList w(db.name());
        w.grid.FormName.clear();
        w.open();
        QHeaderView *hh = w.grid.horizontalHeader();
        for (int c = 0; c < hh->count(); ++c)
            (void)hh->sectionSizeHint(c); // measured once before the change
        if (change == "font")
            w.grid.setFont(big);
        else if (change == "sort mark")
            hh->setSortIndicatorShown(true);
        QHeaderView plain(Qt::Horizontal);
        plain.setModel(w.grid.model());
        plain.setFont(hh->font());
        plain.setStyle(hh->style());
        plain.setSortIndicatorShown(hh->isSortIndicatorShown());
        QVERIFY(hh->count() > 0);
        for (int c = 0; c < hh->count(); ++c)
            QCOMPARE(hh->sectionSizeHint(c), plain.sectionSizeHint(c));
    }

    // The grid draws its cells as the style would, pixel for pixel, with or without the
    // window's hook: texts that fit, texts elided or on two lines, empty and numeric
    // cells, a row in the hook's colour, a bold column, the selected row, the focused cell.
    // (A proxy of the same style draws every cell the style's own way.)
    void cellsAsTheStyleDraws_data()
    {
        QTest::addColumn<bool>("hooked");
        QTest::addColumn<QString>("change");
        for (const QString change : {"", "font", "palette", "application palette", "right to left", "narrower"}) {
            QTest::addRow("plain%s%s", change.isEmpty() ? "" : ", ", qPrintable(change)) << false << change;
            QTest::addRow("hooked%s%s", change.isEmpty() ? "" : ", ", qPrintable(change)) << true << change;
        }
    }
    void cellsAsTheStyleDraws()
    {
        QFETCH(bool, hooked);
        QFETCH(QString, change);
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        addRoom(db.name(), "101", "张三", "88.50", "1185432.10");
        addRoom(db.name(), "102", "一个名字很长很长很长很长的客户", "90.25", "40091817.90");
        addRoom(db.name(), "103", "王五", "70.00", "3.00");
        addRoom(db.name(), "104", "Wang Wu", "70.00", "3.00");
        QVERIFY(ExecSQL(db.name(), "UPDATE T_ROOM SET NOTE = ? WHERE ROOM_NO = '103'", {"第一行\n第二行"}));
        QVERIFY(ExecSQL(db.name(), "UPDATE T_ROOM SET NOTE = NULL, AREA = NULL WHERE ROOM_NO = '104'"));
        MoneyList w(db.name());
        w.grid.FormName.clear();
        w.fields->replace(1, descriptor("CLIENT_NAME", "客户名称", "C", 8, "@Count"));
        if (hooked)
            w.grid.OnApplyCellAttr = [](TKQNDBGrid *, Field *f, TCellCanvas &canvas, const TGridDrawState &st) {
                if (!st.selected && st.row == 2)
                    canvas.brushColor = QColor(0xFF, 0xE4, 0xC4);
                if (st.row == 3)
                    canvas.fontColor = QColor(0x8B, 0, 0);
                if (f->fieldName() == "MONEY")
                    canvas.font.setBold(true);
            };
        w.open();
        w.query.setRecNo(2);
        w.grid.show();
        w.grid.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
        const QPalette appPalette = QApplication::palette();
        const auto restorePalette = qScopeGuard([&] { QApplication::setPalette(appPalette); });
        if (!change.isEmpty()) {
            // Drawn once before the change: what was kept from that paint must not show.
            (void)w.grid.grab();
            if (change == "font") {
                QFont f = w.grid.font();
                f.setPointSize(f.pointSize() + 3);
                w.grid.setFont(f);
            } else if (change == "palette") {
                QPalette p = w.grid.palette();
                p.setColor(QPalette::Text, QColor(0, 0x80, 0));
                p.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xFF));
                w.grid.setPalette(p);
            } else if (change == "application palette") {
                QPalette p = appPalette;
                p.setColor(QPalette::Text, QColor(0x80, 0, 0x80));
                p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0));
                QApplication::setPalette(p);
            } else if (change == "right to left") {
                w.grid.setLayoutDirection(Qt::RightToLeft);
            } else if (change == "narrower") {
                w.grid.horizontalHeader()->resizeSection(1, w.grid.horizontalHeader()->sectionSize(1) / 2);
            }
            QCoreApplication::processEvents();
        }
        const QImage drawn = w.grid.grab().toImage();
        QProxyStyle styled(QStyleFactory::create(w.grid.style()->name()));
        w.grid.setStyle(&styled);
        const QImage reference = w.grid.grab().toImage();
        w.grid.setStyle(nullptr);
        QCOMPARE(drawn.size(), reference.size());
        QVERIFY(drawn == reference);
    }

    // A register-like window: the region tree beside the room list with its footer,
    // saved to the file named by VELMORA_GRID_SHOT for a look.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("VELMORA_GRID_SHOT");
        if (path.isEmpty())
            QSKIP("VELMORA_GRID_SHOT names no file");
        ScratchDb db(Backend::SQLite);
        makeTables(db.name());
        QVERIFY(ExecSQL(db.name(), "CREATE TABLE T_REGION (REGION_RECORD_ID VARCHAR(30), REGION_NAME VARCHAR(40), "
                                   "PRIOR_ID VARCHAR(30), ORDER_ID INTEGER)"));
        const QList<QStringList> regions = {{"G001001", "翠湖花园一期", "G001"}, {"G001002", "翠湖花园二期", "G001"},
                                            {"G001001001", "1栋", "G001001"}, {"G001001002", "2栋", "G001001"},
                                            {"G001001001001", "1单元", "G001001001"}, {"G001001001002", "2单元", "G001001001"}};
        int order = 0;
        for (const QStringList &r : regions)
            QVERIFY(ExecSQL(db.name(), "INSERT INTO T_REGION VALUES (?, ?, ?, ?)", {r[0], r[1], r[2], ++order}));
        const QStringList clients = {"张三", "李四", "王五", "赵六", "孙七", "周八", "吴九", "郑十"};
        for (int i = 0; i < clients.size(); ++i)
            addRoom(db.name(), QString("1-%1").arg(101 + i), clients[i], QString("%1.25").arg(80 + i * 3),
                    QString("%1.10").arg(650000 + i * 12345));

        QWidget window;
        auto *lay = new QHBoxLayout(&window);
        TKQTreeView tree;
        tree.RootID = "G001";
        tree.RootName = "房产项目";
        tree.DataBaseName = db.name();
        tree.OnExpanding = [](TKQTreeView *t, QTreeWidgetItem *node, bool &) {
            t->SetLevel(0, "SELECT REGION_RECORD_ID,REGION_NAME FROM T_REGION WHERE PRIOR_ID = ", " ORDER BY ORDER_ID",
                        "C", "", 0);
            t->SetLevel(1, TKQTreeView::nodeLevel(node) < 2 ? "SELECT COUNT(*) FROM T_REGION WHERE PRIOR_ID = " : "",
                        "", "C", "", 0);
        };
        tree.HookEvents();
        tree.SetLevel(1, "", "", "A", "", 0);
        tree.LoadTree();
        tree.rootNode()->child(0)->setExpanded(true);
        tree.rootNode()->child(0)->child(0)->setExpanded(true);
        tree.setCurrentItem(tree.rootNode()->child(0)->child(0));
        lay->addWidget(&tree, 1);

        MoneyList w(db.name());
        w.grid.FormName.clear();
        w.grid.OnApplyCellAttr = [](TKQNDBGrid *, Field *f, TCellCanvas &canvas, const TGridDrawState &st) {
            if (!st.selected && st.row % 3 == 2)
                canvas.brushColor = QColor(0xFF, 0xE4, 0xC4);
            if (f->fieldName() == "MONEY")
                canvas.font.setBold(true);
        };
        w.open();
        w.query.setRecNo(2);
        lay->addWidget(&w.grid, 3);
        window.resize(900, 320);
        window.show();
        QVERIFY(window.grab().save(path));
    }
};

VELMORA_TEST_MAIN(TestGrid)
#include "tst_grid.moc"
