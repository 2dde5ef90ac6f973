// The status chooser and the instalment start month, driven by their keys and buttons.
#include "DataWindowFixture.h"
#include "KQEditUnit.h"
#include "SelectMonthFormUnit.h"
#include "SetStatusFormUnit.h"

#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

// Shows the two small dialogs, works them by typing, keys and clicks, and reads back the result
// code, the prompts and the value left for the caller. The status chooser gets its items and
// CurrentStatus before it is shown, and its answer is read from the combo box. The month dialog
// uses StartMonthText in both directions: as a preset before showing and as the answer after OK.
// Refused input must leave a dialog open with the focus where the user has to correct it.
class TestStatusDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row too, so prompts are compared from a fresh start.
    void init() { startWindowTest(); }

    // The other of the first two statuses is proposed; OK returns it.
    void statusProposed_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("proposed");
        // The order counts, because the proposal is drawn from the first two items.
        const QStringList money{"未审核", "已审核"};
        QTest::newRow("unverified") << money << "未审核" << "已审核";
        QTest::newRow("verified") << money << "已审核" << "未审核";
        QTest::newRow("reminder") << QStringList{"有效提醒", "作废提醒"} << "有效提醒" << "作废提醒";
        // An unknown status gives no proposal, instead of falling back to the first item.
        QTest::newRow("not in the list") << money << "别的" << "";
        QTest::newRow("none named") << money << "" << "";
    }
    void statusProposed()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, current);
        QFETCH(QString, proposed);
        TSetStatusForm f;
        f.KQComboBox1->addItems(items);
        // Set before showing, because the proposal is expected as soon as the window is up.
        f.CurrentStatus = current;
        showWindow(&f);
        QCOMPARE(f.windowTitle(), QString("状态选择窗口"));
        QCOMPARE(f.KQComboBox1->currentText(), proposed);
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.KQComboBox1));
        click(&f, "Button_Ok");
        if (proposed.isEmpty()) {
            // Nothing chosen: refused, the list keeps the focus, the dialog stays.
            QCOMPARE(prompts().texts(), QStringList{"必须选择状态"});
            QVERIFY(f.isVisible());
            // After the refusal the same dialog must still accept a choice, so both branches end
            // in the checks below.
            choose(&f, "KQComboBox1", items.last());
            click(&f, "Button_Ok");
        }
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    // Esc presses OK; "关闭" cancels.
    void statusKeys()
    {
        TSetStatusForm f;
        f.KQComboBox1->addItems({"未审核", "已审核"});
        // CurrentStatus was left empty, so nothing is proposed and the first Esc has to be
        // refused.
        showWindow(&f);
        press(&f, Qt::Key_Escape);
        QCOMPARE(prompts().texts(), QStringList{"必须选择状态"});
        QVERIFY(f.isVisible());
        f.KQComboBox1->setCurrentIndex(1);
        press(&f, Qt::Key_Escape);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.KQComboBox1->currentText(), QString("已审核"));
        // The same dialog is shown again after it was accepted, so the close button has to replace
        // that earlier result.
        f.CurrentStatus.clear();
        f.show();
        click(&f, "Button_Close");
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    // Each refusal of the month dialog: its message, the focus in the edit concerned, the dialog open.
    void monthRefusals_data()
    {
        // These columns come first, so each row gives its steps, then the message, then the focus
        // added below.
        addRefusalColumns();
        QTest::addColumn<QString>("focus");
        // Types both edits before the key, so a row differs from valid input only in the part it
        // tests.
        auto fill = [](const QString &year, const QString &month, Qt::Key key) {
            return Steps{step::type("YearEdit", year), step::type("MonthEdit", month), step::press(key)};
        };
        QTest::newRow("no year") << fill("", "03", Qt::Key_F3) << "必须有一个年份" << "YearEdit";
        // Blanks count as no year and give the same message as an empty edit.
        QTest::newRow("blank year") << fill("  ", "03", Qt::Key_F3) << "必须有一个年份" << "YearEdit";
        QTest::newRow("three-digit year") << fill("207", "03", Qt::Key_F3)
                                          << "错误的年份,正确的年份如2000年是:\"2000\"" << "YearEdit";
        QTest::newRow("no month") << fill("2007", "", Qt::Key_F3) << "必须输入起始月份" << "MonthEdit";
        QTest::newRow("one-digit month") << fill("2007", "2", Qt::Key_F3) << "月份必须是2位数，如2月应为：02 "
                                         << "MonthEdit";
        QTest::newRow("thirteenth month") << fill("2007", "13", Qt::Key_F3) << "月份不能大于12" << "MonthEdit";
        // 99 is the largest number two digits can hold; it meets the same limit as 13.
        QTest::newRow("month 99") << fill("2007", "99", Qt::Key_F3) << "月份不能大于12" << "MonthEdit";
        QTest::newRow("month zero") << fill("2007", "00", Qt::Key_F3) << "月份不能小于1" << "MonthEdit";
        QTest::newRow("Esc runs the checks") << fill("2007", "00", Qt::Key_Escape) << "月份不能小于1" << "MonthEdit";
    }
    void monthRefusals()
    {
        // Only the focus is fetched here; the steps and the message are left to checkRefusal.
        QFETCH(QString, focus);
        TSelectMonthForm f;
        showWindow(&f);
        checkRefusal(&f);
        QVERIFY(f.isVisible());
        QCOMPARE(f.focusWidget()->objectName(), focus);
        // A refused month must not reach the caller, so the text stays as empty as it was.
        QVERIFY(f.StartMonthText.isEmpty());
    }

    // Any four-digit year with a month of 01 to 12 is taken: typed, Enter to the month, F3.
    void monthAccepted_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::newRow("march 2007") << "2007" << "03";
        // The lowest month with a very early year: four digits are enough, whatever their value.
        QTest::newRow("january") << "0001" << "01";
        QTest::newRow("december") << "9999" << "12";
    }
    void monthAccepted()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        TSelectMonthForm f;
        showWindow(&f);
        QCOMPARE(f.windowTitle(), QString("分期付款起始年月输入窗口"));
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.YearEdit));
        // For 2007 this types 20075, and the edit drops the fifth character.
        typeText(f.YearEdit, year + "5"); // at most four characters
        press(&f, Qt::Key_Return);
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.MonthEdit));
        // For 03 this types x03; the letter is rejected, and the two digits still fit.
        typeText(f.MonthEdit, "x" + month); // integers only
        press(&f, Qt::Key_F3);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Built from the edits' contents, so 2007 and 03 give 2007年03月, with the leading zero
        // kept.
        QCOMPARE(f.StartMonthText, year + "年" + month + "月");
    }

    // A start month of 10 bytes fills the edits; F12 closes without a result.
    void monthPresetAndClose()
    {
        TSelectMonthForm f;
        // Ten bytes when 年 and 月 count as two each: 4 + 2 + 2 + 2. The text must be set before the
        // window is shown.
        f.StartMonthText = "2008年11月";
        showWindow(&f);
        QCOMPARE(f.YearEdit->text(), QString("2008"));
        QCOMPARE(f.MonthEdit->text(), QString("11"));
        press(&f, Qt::Key_F12);
        QCOMPARE(f.result(), int(QDialog::Rejected));
        // Closing leaves the caller's preset as it was.
        QCOMPARE(f.StartMonthText, QString("2008年11月"));

        TSelectMonthForm other;
        other.StartMonthText = "2008年1月"; // 9 bytes: not read
        // A one-digit month makes the text one byte short, so the year is not filled in either.
        showWindow(&other);
        QVERIFY(other.YearEdit->text().isEmpty());
        screenshot(&f, "select_month");
    }
};

VELMORA_TEST_MAIN(TestStatusDialogs)
#include "tst_statusdialogs.moc"
