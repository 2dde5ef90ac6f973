// Every print key, opened through the window that prints it: the real window,
// driven to its print button, hands its request to the real print entry form,
// which prints each default template of the key to PDF. Every print key of the
// program is walked and has a default template in the table its window reads;
// no reference is left unfilled, no number or date is broken over lines, no
// message is shown, every caption the window offers to the designer names a
// field of the dataset it binds, and without a template printing says why. Where
// a window adds its own state to the request (the rows' path, the export's name,
// heading and sums), the request carries it.
#include "DataWindowFixture.h"
#include "DefaultTemplates.h"
#include "ClientAwakeFormUnit.h"
#include "EdificeFormUnit.h"
#include "EmployeeFormUnit.h"
#include "GroupSumFormUnit.h"
#include "KQFindFormUnit.h"
#include "MoneyQueryDesign.h"
#include "RegionSumFormUnit.h"
#include "SellClientOughtMoneyFormUnit.h"
#include "SellMoneyQueryFormUnit.h"
#include "SellRoomPictureFormUnit.h"
#include "KQTreeViewUnit.h"
#include "PdfFixture.h"
#include "PrintFixture.h"
#include "PrintTemplateStore.h"
#include "ReportRunTime.h"
#include "SelectPrintTableFormUnit.h"
#include "WindowKinds.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A row of `table` with every column filled: the values given, a user's name in
// the audit columns, the rest a sample of the column's type (text cut to its width).
void seedRow(const char *table, const QVariantHash &values)
{
    const schema::TableDef *t = schema::findTable(QString::fromLatin1(table));
    RowValues row;
    for (const schema::ColumnDef &c : t->columns) {
        const QString name = QString::fromLatin1(c.name);
        const QString type = QString::fromLatin1(c.type);
        QVariant v;
        if (values.contains(name))
            v = values.value(name);
        else if (name == QLatin1String("CREATE_NAME") || name == QLatin1String("EDIT_NAME") ||
                 name == QLatin1String("VERIFY_NAME"))
            v = QStringLiteral("张三");
        else if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHAR")))
            v = name.toLower().left(type.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).toInt());
        else if (type.startsWith(QLatin1String("NUMERIC")))
            v = QStringLiteral("1234.56");
        else if (type.startsWith(QLatin1String("INT")))
            v = 1;
        else if (type == QLatin1String("DATETIME"))
            v = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        else
            continue;
        row.append({name, v});
    }
    addRow(kDb, QString::fromLatin1(table), row);
}

// A project with one building and one sold room, with one row of each of its
// money and reminder records.
void seed()
{
    registerRows::addProjectWithSoldRoom({{"ROOM_PAY_MONEY", "1234.56"},
                                          {"ROOM_FIRST_PAY_MONEY", "1234.56"},
                                          {"ROOM_OWE_MONEY", "98765.44"},
                                          {"SELL_DATE", QDateTime(QDate(2026, 11, 3), QTime(0, 0))}});
    const QVariantHash room{{"ROOM_RECORD_ID", "O1"}, {"STATUS", "未审核"}};
    QVariantHash receipt = room;
    receipt.insert({{"PAY_RECORD_ID", "P1"}, {"PAY_TYPE", "首付款"}, {"CHARGE_OUGHT_ID", QVariant()}});
    seedRow("KQ_ROOM_PAY_MONEY_TABLE", receipt);
    QVariantHash fee = room;
    fee.insert({{"COMMISSION_RECORD_ID", "C1"}});
    seedRow("KQ_ROOM_COMMISSION_MONEY_TABLE", fee);
    QVariantHash feePay = room;
    feePay.insert({{"PAY_RECORD_ID", "F1"}});
    seedRow("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", feePay);
    QVariantHash plan = room;
    plan.insert({{"CHARGE_OUGHT_ID", "L1"}});
    seedRow("KQ_CLIENT_OUGHT_MONEY_TABLE", plan);
    QVariantHash seller = room;
    seller.insert({{"SELL_EMPLOYEE_ID", "E1"}});
    seedRow("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE", seller);
    QVariantHash awake = room;
    awake.insert({{"AWAKE_ID", "A1"}, {"REGION_RECORD_ID", "001001"}, {"ROOT_REGION_RECORD_ID", "001"},
                  {"STATUS", "有效提醒"}});
    seedRow("KQ_ROOM_AWAKE_TABLE", awake);
    seedRow("KQ_EMPLOYEE_TABLE", {{"EMPLOYEE_ID", "E1"}, {"EMPLOYEE_NAME", "李四"}, {"COMPANY_ID", "G001"}});
}

// A clerk with every right in every program.
void logInClerk()
{
    addUser(kDb, "U01", "张三", "1", false);
    const Grant all{.add = true, .edit = true, .remove = true, .browse = true, .print = true, .verify = true};
    QSqlQuery programs = runSql(kDb, QStringLiteral("SELECT COMPOSE_ID, PROGRAM_ID FROM SYS_PROGRAM_TABLE"));
    QList<std::pair<int, int>> each;
    while (programs.next())
        each.append({programs.value(0).toInt(), programs.value(1).toInt()});
    for (const auto &[compose, program] : each)
        grant(kDb, "U01", compose, program, all);
    logIn(kDb, "U01");
    G().CompanyName = QStringLiteral("华夏置业");
}

std::unique_ptr<TEdificeForm> openRooms()
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    openAllBranches(form->KQTreeView);
    clickItem(form.get(), "KQTreeView", "一号楼");
    click(form.get(), "RadioButton2");
    clickRow(form.get(), "DBGrid1", 0);
    return form;
}

// What the print entry form did with the key: the templates printed, the texts
// left unfilled, and the captions naming no field of the bound datasets.
struct Printed {
    bool opened = false;
    QString key;
    QString table;
    int kind = 0;
    QStringList titles;
    QStringList problems;
    QString exported; // exportedOf the request
};

// What a window adds of its own state to its print: the master rows' path, the
// export's report name, its heading, its sums row and the serial column.
QString exportedOf(const PrintRequest &r)
{
    QStringList title, sums;
    for (const TExcelFieldName &t : r.ExportTitle)
        title << t.FieldName + (t.Caption.isEmpty() ? QString() : QStringLiteral(":") + t.Caption);
    for (const TExcelFieldName &t : r.ExportSums)
        sums << t.FieldName;
    return QStringList{r.MasterDataSetPath, r.ExportReportName, title.join(QLatin1Char(',')), sums.join(QLatin1Char(';')),
                       r.ExportSerialColumn ? QStringLiteral("serial") : QString()}
        .join(QStringLiteral(" | "));
}

// References and placeholders a printed page still shows.
const QRegularExpression kLeftOver(QStringLiteral("[#@`][A-Za-z]+\\.[A-Z_]+|\\{[^}\\s]+\\}|<[A-Za-z单位名称序号]+[^>]*>"));

// The next print entry form prints every default template of its key to PDF in `dir`.
void printDefaults(Printed &out, const QTemporaryDir &dir)
{
    DialogRunner::push([&out, &dir](QDialog *d) {
        auto *f = qobject_cast<TSelectPrintTableForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        out.opened = true;
        out.key = f->Request.PrintIndex;
        out.table = f->Request.TemplateTable;
        out.exported = exportedOf(f->Request);
        out.kind = f->Request.TemplateKind;
        for (const QString &p : prompts().texts())
            out.problems << QStringLiteral("before printing: ") + p;
        f->show();
        // The caller's datasets as the print entry form binds them: the path's alias,
        // and the printed dataset for every other name.
        const PrintRequest &r = f->Request;
        TReportRunTime bound(f);
        if (!r.MasterDataSetPath.isEmpty())
            bound.setSetData({QStringLiteral("SetDataSet(") + r.MasterDataSetPath + QStringLiteral(");")});
        const auto datasetOf = [&](const QString &alias) -> Dataset * {
            Dataset *ds = bound.FindDataSetByAlias(alias);
            return ds ? ds : r.BookmarkDataSet.data();
        };
        for (const DefaultTemplate &t : DefaultTemplates()) {
            if (t.PrintIndex != out.key)
                continue;
            QAbstractButton *radio = nullptr;
            for (QAbstractButton *b : f->RadioButtons->buttons())
                if (b->text() == t.PrintName)
                    radio = b;
            if (!radio) {
                out.problems << t.PrintName + QStringLiteral(": not listed");
                continue;
            }
            radio->click();
            // Every field the template names is in the dataset that its alias reads.
            if (const std::optional<QByteArray> bytes = PrintTemplates::readContent(kDb, t.TemplateTable, t.PrintId))
                if (ReportStream::ReadResult tpl = ReportStream::read(*bytes))
                    for (const TReportCell *c : tpl.tpl->allCells()) {
                        if (!c->CellText.startsWith(QLatin1Char('@')) && !c->CellText.startsWith(QLatin1Char('#')))
                            continue;
                        Dataset *ds = datasetOf(TReportRunTime::AliasOfRef(c->CellText));
                        if (!ds || !ds->findField(TReportRunTime::FieldNameOfRef(c->CellText)))
                            out.problems << t.PrintName + QStringLiteral(": the window hands no ") + c->CellText;
                    }
            prompts().clear();
            f->ReportRunTime1->PdfFileName = dir.filePath(t.PrintId + QStringLiteral(".pdf"));
            f->Button_Print->click();
            out.titles << t.PrintName;
            for (const QString &p : prompts().texts())
                out.problems << t.PrintName + QStringLiteral(": says ") + p;
            for (const QString &s : unresolvedTexts(*f->ReportRunTime1))
                out.problems << t.PrintName + QStringLiteral(": unfilled ") + s;
            const QString text = pdfText(f->ReportRunTime1->PdfFileName, 1);
            if (!text.contains(QStringLiteral("华夏置业")))
                out.problems << t.PrintName + QStringLiteral(": no company in the PDF");
            for (auto it = kLeftOver.globalMatch(text); it.hasNext();)
                out.problems << t.PrintName + QStringLiteral(": PDF shows ") + it.next().captured();
            for (const QString &figure : brokenFigures(*f->ReportRunTime1, f->ReportRunTime1->PdfFileName))
                out.problems << t.PrintName + QStringLiteral(": broken over lines ") + figure;
        }
        // Every caption offered names a field of the dataset its alias reads.
        for (const TPrintFields &p : r.TemplateKind == 2 ? r.DetailFields : r.MasterFields) {
            if (p.Caption.isEmpty())
                continue; // an empty slot: offered to no template
            Dataset *ds = datasetOf(p.DataSet);
            if (!ds || !ds->findField(p.FieldName))
                out.problems << QStringLiteral("caption %1 names %2.%3, which is not there").arg(p.Caption, p.DataSet, p.FieldName);
        }
        // Without a template the print button and F11 say why.
        for (const PrintTemplates::CatalogueRow &row : PrintTemplates::list(kDb, out.key))
            PrintTemplates::removeCatalogue(kDb, row.PrintIndex, row.PrintName);
        f->FillTemplateList();
        prompts().clear();
        f->Button_Print->click();
        QTest::keyClick(f, Qt::Key_F11);
        const QString none = QStringLiteral("没有报表模版记录,不能打印报表");
        if (prompts().texts() != QStringList{none, none})
            out.problems << QStringLiteral("without a template: ") + prompts().texts().join('|');
        f->Button_Close->click();
        return f->result();
    });
}

// The next dialog is the window of that class: shown, and `act` runs in it.
void inNextWindow(const char *className, std::function<void(QDialog *)> act)
{
    DialogRunner::push([=](QDialog *d) {
        if (!d->inherits(className)) {
            qWarning("expected %s, got %s", className, d->metaObject()->className());
            return int(QDialog::Rejected);
        }
        showWindow(d);
        act(d);
        return int(QDialog::Accepted);
    });
}

// Opens the window that prints, and drives it to its print button; `print`
// arms the print entry form just before.
using Opener = std::function<void(const std::function<void()> &print)>;

// The search dialog a window opens with takes all data.
void searchAllData()
{
    DialogRunner::push([](QDialog *d) {
        auto *find = qobject_cast<TKQFindFormBase *>(d);
        if (!find)
            return int(QDialog::Rejected);
        find->AllDataButton->click();
        return d->result();
    });
}

// A window of the main menu, made by `make` after its opening questions are armed.
template <class W> Opener fromMenu(std::function<void()> questions, std::function<W *()> make, const char *button = "button_print")
{
    return [=](const std::function<void()> &print) {
        questions();
        std::unique_ptr<W> w(make());
        showWindow(w.get());
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w.get(), &activate);
        print();
        click(w.get(), QString::fromLatin1(button));
    };
}

// A list a statistics window drills into from its first row: its print button.
Opener drilledFrom(const TRegionSumDesign &design, const char *className, int button = 0)
{
    return [&design, className, button](const std::function<void()> &print) {
        searchAllData();
        TRegionSumForm sums(nullptr, design);
        showWindow(&sums);
        inNextWindow(className, [=](QDialog *d) {
            print();
            click(d, QStringLiteral("Button_Print"));
        });
        sums.DrillButtons.at(button)->click();
    };
}

// A window of the register: `act` drives the register whose room is chosen.
Opener fromRegister(std::function<void(TEdificeForm *, const std::function<void()> &)> act)
{
    return [act](const std::function<void()> &print) {
        auto form = openRooms();
        act(form.get(), print);
    };
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestPrintKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
    }
    void init() { startWindowTest(); }
    void cleanup() { DialogRunner::clear(); }

    void printsThroughItsWindow_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("exported");
        struct Case {
            const char *name;
            const char *key;
            Opener open;
            const char *exported = nullptr; // exportedOf the request; unset: not compared
        };
        // The register's print button asks which list; the room windows open from its buttons.
        const auto registerList = [](int choice) {
            return fromRegister([choice](TEdificeForm *form, const std::function<void()> &print) {
                chooseNext(choice);
                print();
                click(form, "button_print");
            });
        };
        const auto roomWindow = [](const char *className, const char *button, int choice) {
            return fromRegister([=](TEdificeForm *form, const std::function<void()> &print) {
                if (choice)
                    chooseNext(choice);
                inNextWindow(className, [=](QDialog *d) {
                    print();
                    click(d, "Button_Print");
                });
                click(form, QString::fromLatin1(button));
            });
        };
        // The room card opens from the register's reminder list; its print button asks which printout.
        const auto roomCard = [](int choice) {
            return fromRegister([choice](TEdificeForm *form, const std::function<void()> &print) {
                click(form, "RadioButton4");
                clickRow(form, "DBGrid3", 0);
                inNextWindow("velmora::TShowRoomForm", [=](QDialog *d) {
                    chooseNext(choice);
                    print();
                    click(d, "Button_Print");
                });
                click(form, "SpeedButton10");
            });
        };
        // The sales chart's reminder list of the building: printed itself, or one reminder of it.
        const auto salesChartReminders = [](const char *reminderWindow) {
            return Opener([reminderWindow](const std::function<void()> &print) {
                TSellRoomPictureForm chart;
                showWindow(&chart);
                clickItem(&chart, "KQTreeView", "一号楼");
                click(&chart, "RadioButton4");
                if (!reminderWindow) {
                    print();
                    click(&chart, "button_print");
                    return;
                }
                inNextWindow(reminderWindow, [=](QDialog *d) {
                    print();
                    click(d, "Button_Print");
                });
                click(&chart, "SpeedButton8");
            });
        };
        QList<Case> cases{
            {"register room list", "EdificeFormRoom", registerList(1)},
            {"register room receipts", "EditRoomPayForm", registerList(2)},
            {"register reminders", "EdificeFormAwake",
             fromRegister([](TEdificeForm *form, const std::function<void()> &print) {
                 click(form, "RadioButton4");
                 clickRow(form, "DBGrid3", 0);
                 print();
                 click(form, "button_print");
             })},
            {"receipts", "SelectRoomIntoMneyEdit", roomWindow("velmora::TSelectRoomIntoMneyEditForm", "SpeedButton7", 0),
             "M,SelectRoomIntoMneyEditForm.Query | 房产销售收款单据 | 东区一号楼101 王五 | ;;;合计:;1,234.56 | serial"},
            {"agency fees", "SelectRoomCommission", roomWindow("velmora::TSelectRoomClientCommissionForm", "Room_Client_Button", 1),
             "M,SelectRoomClientCommissionForm.Query | 东区一号楼101房产代办费用资料 | 东区一号楼101 | 合计:;1,234.56 | serial"},
            {"agency fee collections", "SelectRoomCommissionPay",
             roomWindow("velmora::TSelectRoomClientCommissionPayMoneyForm", "Room_Client_Button", 2),
             "M,SelectRoomClientCommissionPayMoneyForm.Query | 东区一号楼101 王五房产销售代办费用收费资料 | 东区一号楼101 王五 | "
             ";;合计:;1,234.56 | serial"},
            {"payment plan", "SelectOughtChargeItem",
             roomWindow("velmora::TSelectClientOughtChargeItemEditForm", "Client_Ought_Button", 0),
             "M,EdificeForm.Query | 房产销售付款计划 | 东区一号楼101 王五:房产位置 | "
             ";;;1,234.56;1,234.56;1,234.56;1,234.56;1,234.56;;;;;;; | serial"},
            {"salesperson commissions", "SelectRoomEmployeeMoneyForm",
             roomWindow("velmora::TSelectRoomEmployeeMoneyForm", "SpeedButton9", 0),
             "M,EdificeForm.Query | 房产销售人员销售佣金资料 | 东区一号楼101 | ;;;1,234.56;1,234.56;; | serial"},
            {"room entry form", "EditRoomForm",
             fromRegister([](TEdificeForm *form, const std::function<void()> &print) {
                 inNextWindow("velmora::TEditRoomForm", [=](QDialog *d) {
                     print();
                     click(d, "Button_Print");
                 });
                 form->OpenRoomForm(false, false);
             }),
             "M,EdificeForm.Query | 房产和客户资料录入编辑窗口 |  |  | "},
        };
        const auto allData = [] { searchAllData(); };
        const auto allDataBy = [](int choice) {
            return [choice] {
                searchAllData();
                chooseNext(choice);
            };
        };
        const auto regionSums = [allData](const TRegionSumDesign &design) {
            return fromMenu<TRegionSumForm>(allData, [&design] { return new TRegionSumForm(nullptr, design); });
        };
        const auto groupSums = [allDataBy](const TGroupSumDesign &design, int choice) {
            return fromMenu<TGroupSumForm>(allDataBy(choice), [&design] { return new TGroupSumForm(nullptr, design); });
        };
        const auto moneyQuery = [allDataBy](const TMoneyQueryDesign &design, int choice) {
            return fromMenu<TSellMoneyQueryForm>(allDataBy(choice), [&design] { return new TSellMoneyQueryForm(nullptr, design); });
        };
        cases += QList<Case>{
            {"room card record", "EditRoomForm", roomCard(1), "M,ShowRoomForm.QyShow | 房产和客户资料显示窗口 |  |  | "},
            {"room card receipts", "EditRoomPayForm", roomCard(2)},
            {"payments received", "SellRoomMoneyForm", moneyQuery(MoneyQueryDesign(MoneyQueryWindow::Receipts), 1)},
            {"agency fees due", "SellCommissionMoney", moneyQuery(MoneyQueryDesign(MoneyQueryWindow::FeesDue), 2)},
            {"agency fees received", "PayCommissionMoney", moneyQuery(MoneyQueryDesign(MoneyQueryWindow::FeesCollected), 1)},
            {"sales statistics", "SellRoomSumForm", regionSums(RegionSumDesign(RegionSumWindow::Rooms))},
            {"receipt statistics", "SellRoomMoneySumForm", regionSums(RegionSumDesign(RegionSumWindow::Receipts))},
            {"fee collection statistics", "PayCommissionMoneySum", regionSums(RegionSumDesign(RegionSumWindow::FeesCollected))},
            {"payment plan statistics", "SellClientOughtSumForm", regionSums(RegionSumDesign(RegionSumWindow::PlanLines))},
            {"commission statistics", "SellRoomEmployeeMoneySumForm", groupSums(GroupSumDesign(GroupSumWindow::SellerSums), 1)},
            {"commission query", "SellRoomEmployeeMoneyForm", groupSums(GroupSumDesign(GroupSumWindow::SellerLines), 1)},
            {"agency fee statistics", "SellCommissionSumForm", groupSums(GroupSumDesign(GroupSumWindow::FeeSums), 2)},
            {"statistics room list", "ShowSellRoomForm", drilledFrom(RegionSumDesign(RegionSumWindow::Rooms), "velmora::TStatisticsListForm")},
            {"statistics receipt list", "ShowSellRoomMoneyForm",
             drilledFrom(RegionSumDesign(RegionSumWindow::Receipts), "velmora::TShowSellRoomMoneyForm")},
            {"statistics fee collection list", "ShowPayCommissionMoney",
             drilledFrom(RegionSumDesign(RegionSumWindow::FeesCollected), "velmora::TStatisticsListForm")},
            {"statistics payment plan list", "ShowSellClientOughtForm",
             drilledFrom(RegionSumDesign(RegionSumWindow::PlanLines), "velmora::TStatisticsListForm", 1)},
            {"payment plan query", "SellClientOughtMoney",
             fromMenu<TSellClientOughtMoneyForm>(allDataBy(1), [] { return new TSellClientOughtMoneyForm; })},
            {"room reminders", "EdificeFormAwake", roomWindow("velmora::TSelectRoomAwakeForm", "SpeedButton6", 0),
             "M,SelectRoomAwakeForm.Query | 东区一号楼101房产事务提醒资料 | 东区一号楼101事务提醒资料 |  | "},
            {"reminder query", "SellClientRoomFormRadio4",
             [](const std::function<void()> &print) {
                 TClientAwakeForm list;
                 list.Today = QDate(2026, 12, 1);
                 showWindow(&list);
                 clickItem(&list, "KQTreeView1", list.KQTreeView1->topLevelItem(0)->text(0));
                 print();
                 click(&list, "button_print");
             }},
            {"sales chart reminders", "EdificeFormAwake", salesChartReminders(nullptr)},
            {"sales chart one reminder", "EditRoomAwakeForm", salesChartReminders("velmora::TShowEditRoomAwakeForm"),
             "M,SellRoomPictureForm.QyAwake | 房产事务提醒显示编辑窗口 |  |  | "},
            {"employee register", "EmployeeFormMaster",
             fromMenu<TEmployeeForm>([] { chooseNext(1); }, [] { return new TEmployeeForm; })},
        };
        for (const PrintKey &k : PrintKeys())
            if (std::none_of(cases.begin(), cases.end(), [&](const Case &c) { return k.PrintIndex == QLatin1String(c.key); }))
                qFatal("print key %s is walked through no window", qPrintable(k.PrintIndex));
        addBackendCases(cases, [](QTestData &row, const Case &c) {
            row << QString::fromLatin1(c.key) << c.open << QString::fromUtf8(c.exported ? c.exported : "");
        });
    }
    void printsThroughItsWindow()
    {
        QFETCH(QString, key);
        QFETCH(Opener, open);
        QFETCH(QString, exported);
        WindowDb db(currentBackend());
        seed();
        QCOMPARE(StoreDefaultTemplates(kDb, QStringLiteral(VELMORA_SOURCE_DIR "/report/templates")).Stored, int(DefaultTemplates().size()));
        logInClerk();
        QTemporaryDir dir;
        Printed printed;
        open([&] { printDefaults(printed, dir); });
        QVERIFY2(printed.opened, qPrintable(prompts().texts().join('\n')));
        QCOMPARE(printed.key, key);
        if (!exported.isEmpty())
            QCOMPARE(printed.exported, exported);
        // The key is one of the program's, read from its table, and has a default template there.
        const auto listed = std::find_if(PrintKeys().begin(), PrintKeys().end(),
                                         [&](const PrintKey &k) { return k.PrintIndex == key; });
        QVERIFY2(listed != PrintKeys().end(), qPrintable(key));
        QCOMPARE(printed.table, listed->TemplateTable);
        QCOMPARE(printed.kind, listed->TemplateKind);
        QStringList expected;
        for (const DefaultTemplate &t : DefaultTemplates())
            if (t.PrintIndex == key) {
                expected << t.PrintName;
                QCOMPARE(t.TemplateTable, listed->TemplateTable);
            }
        QVERIFY2(!expected.isEmpty(), qPrintable(key + QStringLiteral(" has no default template")));
        QCOMPARE(printed.titles, expected);
        QVERIFY2(printed.problems.isEmpty(), qPrintable(printed.problems.join('\n')));
    }
};


VELMORA_TEST_MAIN(TestPrintKeys)
#include "tst_printkeys.moc"
