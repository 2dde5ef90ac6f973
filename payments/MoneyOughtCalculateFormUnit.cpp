/*
 * Calculates an instalment plan and, on request, writes one of its two schedules into the payment
 * plan query passed in by the opener. takeRequest() supplies that query and the payment rounding,
 * so it has to come before calculating and saving. SaveSchedule() makes its checks and asks its
 * questions first and changes no plan line until all have passed. writeLines() then appends one
 * plan line per schedule row in a single transaction, and the window closes as accepted only when
 * that succeeds.
 */
#include "MoneyOughtCalculateFormUnit.h"

#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectItemUnit.h"
#include "SelectMonthFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

} // namespace

// As the base class requires, the rate members and inputs are set up before build(). There is one
// group of rates here, so rateColumn() is not overridden.
TMoneyOughtCalculateForm::TMoneyOughtCalculateForm(QWidget *owner) : TLoanCalculatorForm(owner)
{
    setObjectName(QStringLiteral("MoneyOughtCalculateForm"));
    setWindowTitle(QStringLiteral("按月分期付款月供计算窗口"));
    RadioButton1->setText(QStringLiteral("显示计算分期付款金额"));
    RadioButton2->setText(QStringLiteral("显示编辑分期付款利率"));
    m_rateTable = QStringLiteral("KQ_ROOM_OUGHT_RATE_TABLE");
    m_rateKey = QStringLiteral("OUGHT_RATE_NAME");
    m_rateName = QStringLiteral("分期付款利息");
    m_rateGroups = {{QStringLiteral("分期付款款年利息( % )"), QStringLiteral("RATE_OUGHT_NUMBER"),
                     *Decimal::parse(QStringLiteral("4.77")), *Decimal::parse(QStringLiteral("5.04"))}};
    m_rateSaveError = QStringLiteral("分期付款利率保存过程发生错误");
    m_reportTitle = QStringLiteral("购房分期付款明细");

    auto *inputs = new QWidget(PanelMoney);
    inputs->setObjectName(QStringLiteral("PanelInputs"));
    KQLComboEdit4 = makeAmountEdit(inputs, "KQLComboEdit4", QStringLiteral("万元"));
    KQComboBox2 = new TKQComboBox(inputs);
    KQComboBox2->setObjectName(QStringLiteral("KQComboBox2"));
    for (int d = 1; d <= 31; ++d)
        KQComboBox2->addItem(QStringLiteral("每月%1日").arg(d));
    // No day is chosen at first. SaveSchedule() relies on that to insist on a choice, and on the
    // items standing in day order, since it takes the day from the index.
    KQComboBox2->setCurrentIndex(-1);
    setControlTag(KQComboBox2, 100);
    layOutInputs(inputs,
                 {{QStringLiteral("分期付款金额"), KQLComboEdit4}, {QStringLiteral("付款年限"), KQComboBox1},
                  {QStringLiteral("分期付款年利率"), KQLComboEdit5}, {QStringLiteral("付款期限"), KQComboBox2}},
                 4, 0);

    BitBtn2 = new QPushButton(QStringLiteral("保存"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *bar = static_cast<QHBoxLayout *>(Panel1->layout());
    // Puts the save button directly after the print button; the close button then goes to the end.
    bar->insertWidget(bar->indexOf(BitBtn1) + 1, BitBtn2);
    bar->addWidget(button_close);
    setClickHandler(BitBtn2, [this](QObject *) { SaveSchedule(); });
    // Typing an amount drops the schedules; an amount the program writes does not.
    connect(KQLComboEdit4, &QLineEdit::textEdited, this, [this] { DiscardSchedules(); });
    build(inputs);
}

// Only the pointer to the plan query is kept, so the query must stay alive while this window can
// save. The rounding settings are copied into the two members that both payment methods read.
void TMoneyOughtCalculateForm::takeRequest(const PlanScheduleRequest &r)
{
    PlanLineQuery = r.PlanLineQuery;
    r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
}


bool TMoneyOughtCalculateForm::readTerms(LoanTerms &terms)
{
    // The amount is typed in 万元 and calculated in yuan: 12.5 becomes 125000.
    terms.Principal = StrToMoney(KQLComboEdit4->text()) * Decimal(10000);
    if (terms.Principal.isZero()) {
        ShowPromptMsg(QStringLiteral("必须有分期付款金额"));
        KQLComboEdit4->setFocus();
        return false;
    }
    return true;
}

// Follows the decimals and mode of the request, so the payment in a row can be rounded more
// coarsely than its principal and interest, which are rounded to the fen.
Decimal TMoneyOughtCalculateForm::firstPayment(const Decimal &m) const
{
    return RoundMoney(MoneyDecimals, MoneyRoundMode, m);
}

Decimal TMoneyOughtCalculateForm::secondPayment(const Decimal &m) const
{
    return RoundMoney(MoneyDecimals, MoneyRoundMode, m);
}

QString TMoneyOughtCalculateForm::parameterLine() const
{
    return QStringLiteral("分期付款金额:") + KQLComboEdit4->text() + QStringLiteral("万元 分期付款年限:") +
           KQComboBox1->currentText() + QStringLiteral(" 分期付款年利率:") + KQLComboEdit5->text() + QStringLiteral("%");
}

void TMoneyOughtCalculateForm::SaveSchedule()
{
    // Stands before the questions, so the user is not asked for a day or a method when nothing has
    // been calculated.
    if (!QyDetail1->active() || QyDetail1->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有计算的还款方式"));
        return;
    }
    if (KQComboBox2->currentText().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择付款期限"));
        KQComboBox2->setFocus();
        return;
    }
    const int answer = SelectOneOfThree(1, QStringLiteral("不保存计算的分期付款数据"),
                                        QStringLiteral("保存等额还款方式(等额本息还款方式)"),
                                        QStringLiteral("保存按月递减还款方式(等额本金还款方式)"),
                                        QStringLiteral("分期付款方式选择窗口"));
    // Answer 2 is equal instalments and 3 is equal principal. Anything else, including the choice
    // not to save, ends here without a change.
    if (answer != 2 && answer != 3)
        return;
    TKQQuery *set = answer == 2 ? QyDetail1 : QyDetail2;
    // The first check looked only at QyDetail1, so the chosen set is tested again.
    if (!set->active() || set->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有计算的还款方式"));
        return;
    }
    // Has to run before ServerDateValue is read below. The month chooser starts from the server's
    // date and falls back on this computer's clock when that is not valid.
    ReadServerDateTime();
    const std::optional<YearMonth> first =
        ChooseStartMonth(this, G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate());
    if (!first)
        return;
    // Index 0 is the first of the month. With nothing selected the index is -1 and the day 0,
    // which the next check refuses.
    const int day = KQComboBox2->currentIndex() + 1;
    if (day < 1 || day > 31) {
        ShowPromptMsg(QStringLiteral("错误的付款期限"));
        return;
    }
    if (!PlanLineQuery || !PlanLineQuery->active()) {
        ShowPromptMsg(QStringLiteral("分期付款计划保存过程发生错误"));
        return;
    }
    const auto [year, month] = *first;
    // The row count matters because the last line falls count - 1 months after the first: 12 rows
    // from March 2024 end in February 2025.
    if (!DueMonthsInRange(year, month, set->recordCount())) {
        ShowPromptMsg(QStringLiteral("付款日期必须在%1年至%2年之间").arg(kFirstDueYear).arg(kLastDueYear));
        return;
    }
    writeLines(set, year, month, day);
}

// Expects the checks of SaveSchedule() to have passed: an open plan query and a chosen set with
// rows. Row r of the set goes with due[r].
void TMoneyOughtCalculateForm::writeLines(TKQQuery *set, int year, int month, int day)
{
    TKQQuery *plan = PlanLineQuery;
    const QList<QDate> due = InstalmentDueDates(year, month, day, set->recordCount());
    // Reads a column of the schedule by row number, so the set's current record need not be moved.
    auto value = [set](int row, const char *name) { return set->valueAt(row, set->fieldByName(QLatin1String(name))); };
    if (due.size() != set->recordCount()) { // no due date for some line: nothing is saved
        ShowPromptMsg(QStringLiteral("分期付款计划保存过程发生错误"));
        return;
    }
    // Every line of the schedule or none: one transaction, and the room's plan as
    // stored again when any line fails.
    try {
        inTransaction(kDb, [&] {
            int counter = 0;
            for (int r = 0; r < due.size(); ++r) {
                plan->Verifying = true;
                plan->AppendRecord();
                // Row 1 due in March 2024 is named 1期付款2024年3月.
                plan->fieldByName(QStringLiteral("CHARGE_ITEM_NAME"))
                    ->setAsString(InstalmentName(value(r, "CREDIT_MONTH_NUMBER").toInt(), due[r]));
                plan->fieldByName(QStringLiteral("CHARGE_LIMIT_DATE"))->setValue(due[r]);
                plan->fieldByName(QStringLiteral("CHARGE_CORPUS_MONEY"))->setValue(value(r, "CREDIT_CORPUS_MONEY"));
                plan->fieldByName(QStringLiteral("CHARGE_ACCRUAL_MONEY"))->setValue(value(r, "CREDIT_ACCRUAL_MONEY"));
                plan->fieldByName(QStringLiteral("CHARGE_SUM_MONEY"))->setValue(value(r, "CREDIT_MONTH_MONEY"));
                if (counter > 9999)
                    counter = 1;
                // Lines stamped within one second differ by the counter behind the stamp.
                Field *id = plan->fieldByName(QStringLiteral("CHARGE_OUGHT_ID"));
                // Keeps the first 12 characters of the id already in the new record and adds the
                // counter, so the first line ends in 0 and the twelfth in 11.
                id->setAsString(id->asString().left(12) + QString::number(counter));
                plan->Verifying = true;
                plan->SaveRecord();
                // A refused save shows only in this flag. Throwing turns it into a failure of the
                // whole transaction; going on would store a plan with a line missing.
                if (!plan->Saved)
                    throw AbortError();
                ++counter;
            }
        });
    } catch (...) {
        // A line still being edited is cancelled first, so that the query is not closed with an
        // open edit.
        if (plan->isEditing())
            plan->CancelRecord();
        // The lines posted before the failure are not stored: the plan as stored again.
        plan->CloseQuery();
        // Reopening reads the stored rows back, which takes the appended lines out of the opener's
        // view too.
        plan->OpenQuery();
        ShowPromptMsg(QStringLiteral("分期付款计划保存过程发生错误"));
        return;
    }
    // Reached only once the transaction has ended without an exception. Accepted tells the opener
    // that the plan has changed; after a failure the window stays open with its schedules.
    ShowPromptMsg(QStringLiteral("分期付款计划保存完成"));
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora

using velmora::TMoneyOughtCalculateForm;
VELMORA_REGISTER_KIND(velmora::kinds::MoneyOughtCalculate, TMoneyOughtCalculateForm);
