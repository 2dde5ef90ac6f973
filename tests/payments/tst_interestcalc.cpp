// The interest calculator of a plan line: the days between two dates (month ends
// and leap years), the interest on a 360-day year to the fen, and the checks of OK.
#include "DataWindowFixture.h"
#include "KQEditUnit.h"
#include "SetClientOughtFormUnit.h"

#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

// Tests the interest dialog from its date arithmetic up to its buttons. Two dates typed in the
// window give a day count, and the days, rate and principal go as texts into one static rule,
// which the window and the direct cases share. A day count that cannot be worked out is shown as
// empty text and yields 0.00 interest. OK and Esc run one set of checks that stops at the first
// refusal, while the close button leaves without them.
class TestInterestCalc : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    void days_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("days");
        // The difference of the dates is counted, not both ends: the 1st to the 31st is 30.
        QTest::newRow("one month") << "2006-01-01" << "2006-01-31" << "30.00";
        // 28 days of February and one more to 1 March make 29; the leap year in the next row adds
        // one.
        QTest::newRow("over February") << "2006-01-31" << "2006-03-01" << "29.00";
        QTest::newRow("over a leap February") << "2008-01-31" << "2008-03-01" << "30.00";
        // 3 x 365 + 366 = 1461, as one further leap day lies within the four years.
        QTest::newRow("leap day to leap day") << "2008-02-29" << "2012-02-29" << "1461.00";
        QTest::newRow("over the year end") << "2006-12-31" << "2007-01-01" << "1.00";
        QTest::newRow("same day") << "2006-05-05" << "2006-05-05" << "0.00";
        // A reversed range gives empty text, which keeps it apart from the valid 0.00 of a single
        // day.
        QTest::newRow("end before start") << "2006-05-05" << "2006-05-04" << "";
        // 2100 divides by 100 but not by 400, so it has no 29 February.
        QTest::newRow("no leap day in 2100") << "2100-02-28" << "2100-03-01" << "1.00";
        QTest::newRow("not a date") << "2006-02-30" << "2006-03-01" << "";
        QTest::newRow("empty end") << "2006-02-01" << "" << "";
    }
    void days()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, days);
        TSetClientOughtForm f;
        f.KQEdit_CORPUS_MONEY->setText("10000");
        f.KQComboEdit_MONEY_RATE->setText("3.6");
        // Principal and rate are in place before the window is shown; the dates are then typed, so
        // the last entry has everything the interest needs.
        showWindow(&f);
        typeInto(&f, "KQComboEdit_START_DATE", start);
        typeInto(&f, "KQComboEdit_END_DATE", end);
        if (QByteArray(QTest::currentDataTag()) == "one month")
            screenshot(&f, "SetClientOughtForm");
        QCOMPARE(f.KQEdit_DAYS->text(), days);
        // Expected days go into the same rule, so this checks that the window passes on its own
        // fields: 30 days give 10000 x 3.6 / 36000 x 30 = 30.00, and empty days give 0.00.
        QCOMPARE(f.KQEdit_ACCRUAL_MONEY->text(),
                 TSetClientOughtForm::InterestText(days, "3.6", "10000"));
    }

    void interest_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("interest");
        // The sums themselves are the money rules' cases; here the texts as typed.
        QTest::newRow("grouped principal") << "30.00" << "5.31" << "1,234.56" << "5.46";
        // Text that is no number counts as 0, just as an empty rate or empty days do, so the rule
        // does not fail on a half-typed entry.
        QTest::newRow("rate no number") << "30.00" << "abc" << "1000" << "0.00";
        QTest::newRow("no rate") << "30.00" << "" << "1000" << "0.00";
        QTest::newRow("no days") << "" << "5" << "1000" << "0.00";
    }
    // The interest is shown whole, however long: 4,568,758,532,267.69 has 16 characters.
    void longInterestShownWhole()
    {
        TSetClientOughtForm f;
        showWindow(&f);
        typeInto(&f, "KQEdit_CORPUS_MONEY", "1234567890123");
        f.KQComboEdit_MONEY_RATE->setText("36.5");
        typeInto(&f, "KQComboEdit_START_DATE", "2000-01-01");
        // Ten years from 2000-01-01 hold 3653 days because of 2000, 2004 and 2008, so three days
        // earlier is exactly 3650.
        typeInto(&f, "KQComboEdit_END_DATE", "2009-12-29");
        QCOMPARE(f.KQEdit_DAYS->text(), QString("3650.00"));
        QCOMPARE(f.KQEdit_ACCRUAL_MONEY->text(), QString("4568758532267.69"));
    }

    void interest()
    {
        QFETCH(QString, days);
        QFETCH(QString, rate);
        QFETCH(QString, principal);
        QFETCH(QString, interest);
        QCOMPARE(TSetClientOughtForm::InterestText(days, rate, principal), interest);
    }

    // OK refuses in order, with the focus on the editor concerned; Esc runs the same checks.
    void okChecks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row leaves one thing wrong and the rest valid, so the message names the check that
        // fired.
        QTest::newRow("no start") << "" << "2006-01-01" << "1" << "必须输入起始日期" << "KQComboEdit_START_DATE";
        QTest::newRow("start no date") << "2006-13-01" << "2006-01-01" << "1"
                                       << "错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日"
                                       << "KQComboEdit_START_DATE";
        QTest::newRow("no end") << "2006-01-01" << "" << "1" << "必须输入终止日期" << "KQComboEdit_END_DATE";
        QTest::newRow("end no date") << "2006-01-01" << "2006-02-30" << "1"
                                     << "错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日"
                                     << "KQComboEdit_END_DATE";
        // Focus returns to the start date, although the end date is the one that was entered last.
        QTest::newRow("end before start") << "2006-01-02" << "2006-01-01" << "1"
                                          << "必须输入起始日期必须大于必须输入终止日期" << "KQComboEdit_START_DATE";
        // Equal dates pass the order check, which leaves the missing principal as the reason to
        // refuse.
        QTest::newRow("no principal") << "2006-01-01" << "2006-01-01" << "" << "必须输入滞纳金额"
                                      << "KQEdit_CORPUS_MONEY";
    }
    void okChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, principal);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Both ways out get a fresh window and an emptied prompt list, so the second pass cannot
        // inherit the message or focus of the first.
        for (bool esc : {false, true}) {
            prompts().clear();
            TSetClientOughtForm f;
            showWindow(&f);
            f.KQComboEdit_START_DATE->setText(start);
            f.KQComboEdit_END_DATE->setText(end);
            f.KQEdit_CORPUS_MONEY->setText(principal);
            if (esc)
                press(&f, Qt::Key_Escape);
            else
                click(&f, "button_ok");
            // Comparing the whole list proves that one message appears and that no later check
            // runs after it.
            QCOMPARE(prompts().texts(), QStringList{message});
            QVERIFY(f.isVisible());
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        }
    }

    // Same day, no rate: accepted with 0.00; Esc accepts too; "关闭" does not.
    void accepted()
    {
        TSetClientOughtForm f;
        showWindow(&f);
        f.KQComboEdit_START_DATE->setText("2006-05-05");
        f.KQComboEdit_END_DATE->setText("2006-05-05");
        f.KQEdit_CORPUS_MONEY->setText("500");
        // Esc closes through the same checks as OK, so with valid input the dialog ends as
        // accepted. The rate was left empty, and the zero days give 0.00 in either case.
        press(&f, Qt::Key_Escape);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.KQEdit_ACCRUAL_MONEY->text(), QString("0.00"));
        TSetClientOughtForm g;
        showWindow(&g);
        click(&g, "button_close");
        QCOMPARE(g.result(), int(QDialog::Rejected));
        // The second dialog was closed with empty fields, so an empty prompt list shows that the
        // close button asks for nothing.
        QCOMPARE(prompts().texts(), QStringList());
    }
};

VELMORA_TEST_MAIN(TestInterestCalc)
#include "tst_interestcalc.moc"
