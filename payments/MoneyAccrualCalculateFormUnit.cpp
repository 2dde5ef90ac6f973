/*
 * Keeps price, loan ratio, down payment and loan in step while the user types, and hands the loan
 * to the shared calculator as principal. Each input has its own handler, which first discards the
 * schedules on show and then rewrites the inputs that depend on it. The handlers write to each
 * other's boxes, so the choice of signal decides whether a change travels on. The ratio is read
 * from the settings at the first show and written back when the window loses activation or closes.
 */
#include "MoneyAccrualCalculateFormUnit.h"

#include "DBControls.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>

namespace velmora {

namespace {

// A computed value as plain text: no separators, no trailing zeros.
QString plain(const Decimal &d) { return d.normalized().toString(); }

} // namespace

// The rate table members and the inputs have to be in place before build(), which makes the window
// from them.
TMoneyAccrualCalculateForm::TMoneyAccrualCalculateForm(QWidget *owner) : TLoanCalculatorForm(owner)
{
    setObjectName(QStringLiteral("MoneyAccrualCalculateForm"));
    setWindowTitle(QStringLiteral("按揭贷款月供计算窗口"));
    RadioButton1->setText(QStringLiteral("显示计算还款金额"));
    RadioButton2->setText(QStringLiteral("显示编辑贷款利率"));
    m_rateTable = QStringLiteral("KQ_ROOM_ACCRUAL_RATE_TABLE");
    m_rateKey = QStringLiteral("ACCRUAL_RATE_NAME");
    m_rateName = QStringLiteral("还款利息");
    // These prefixes are the ones rateColumn() puts before the number of years, so both places
    // must change together. The two numbers are the starting rates for 1 to 5 and for 6 to 30
    // years.
    m_rateGroups = {{QStringLiteral("商业贷款年利息( % )"), QStringLiteral("RATE_CREDIT_NUMBER"),
                     *Decimal::parse(QStringLiteral("4.77")), *Decimal::parse(QStringLiteral("5.04"))},
                    {QStringLiteral("公积金贷款年利息( % )"), QStringLiteral("RATE_LOGROLL_NUMBER"),
                     *Decimal::parse(QStringLiteral("3.6")), *Decimal::parse(QStringLiteral("4.05"))}};
    m_rateSaveError = QStringLiteral("贷款利率保存过程发生错误");
    m_reportTitle = QStringLiteral("购房按揭贷款月供明细");
    m_noYears = QStringLiteral("必须有贷款年限");
    m_noRate = QStringLiteral("必须有贷款年利率");

    auto *inputs = new QWidget(PanelMoney);
    inputs->setObjectName(QStringLiteral("PanelInputs"));
    RadioButton3 = new QRadioButton(QStringLiteral("使用商业贷款"), inputs);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // Checked before the toggled handlers are connected, so this does not run YearsChanged() on a
    // window still being built.
    RadioButton3->setChecked(true);
    RadioButton4 = new QRadioButton(QStringLiteral("使用公积金贷款"), inputs);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    KQLComboEdit1 = makeAmountEdit(inputs, "KQLComboEdit1", QStringLiteral("万元"));
    KQLComboEdit2 = makeAmountEdit(inputs, "KQLComboEdit2", QStringLiteral("%"));
    KQLComboEdit3 = makeAmountEdit(inputs, "KQLComboEdit3", QStringLiteral("万元"));
    KQLComboEdit4 = makeAmountEdit(inputs, "KQLComboEdit4", QStringLiteral("万元"));
    auto *grid = new QGridLayout(inputs);
    grid->addWidget(RadioButton3, 0, 0, 1, 2);
    grid->addWidget(RadioButton4, 0, 2, 1, 2);
    // Row 0 holds the two loan kinds, so the six inputs start at row 1, three to a row. The rate
    // and the years come from the base class.
    layOutInputs(inputs,
                 {{QStringLiteral("贷款年利率"), KQLComboEdit5}, {QStringLiteral("房产总价"), KQLComboEdit1},
                  {QStringLiteral("贷款比率"), KQLComboEdit2}, {QStringLiteral("首期付款"), KQLComboEdit3},
                  {QStringLiteral("贷款金额"), KQLComboEdit4}, {QStringLiteral("贷款年限"), KQComboBox1}},
                 3, 1);
    // The cast relies on the base class giving Panel1 a horizontal layout. Adding the close button
    // here puts it at the end of the bar.
    auto *bar = static_cast<QHBoxLayout *>(Panel1->layout());
    bar->addWidget(button_close);

    // textChanged also fires when the program sets the price. The other three use textEdited,
    // which only typing fires, so the setText calls in the handlers do not set off one another.
    connect(KQLComboEdit1, &QLineEdit::textChanged, this, [this] { priceChanged(); });
    connect(KQLComboEdit2, &QLineEdit::textEdited, this, [this] { ratioTyped(); });
    connect(KQLComboEdit3, &QLineEdit::textEdited, this, [this] { downTyped(); });
    connect(KQLComboEdit4, &QLineEdit::textEdited, this, [this] { loanTyped(); });
    // A switch toggles both buttons; only the one turned on acts, so the rate is looked up once.
    for (QRadioButton *r : {RadioButton3, RadioButton4})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                YearsChanged();
        });
    build(inputs);
}

// With the housing fund chosen, 20 years give RATE_LOGROLL_NUMBER20; otherwise the commercial
// column RATE_CREDIT_NUMBER20 is used.
QString TMoneyAccrualCalculateForm::rateColumn(int years) const
{
    return (RadioButton4->isChecked() ? QStringLiteral("RATE_LOGROLL_NUMBER") : QStringLiteral("RATE_CREDIT_NUMBER")) +
           QString::number(years);
}

bool TMoneyAccrualCalculateForm::readTerms(LoanTerms &terms)
{
    // The box is in 万元 and the principal in yuan: 50 becomes 500000.
    terms.Principal = StrToMoney(KQLComboEdit4->text()) * Decimal(10000);
    if (terms.Principal.isZero()) {
        ShowPromptMsg(QStringLiteral("必须有贷款金额"));
        KQLComboEdit4->setFocus();
        return false;
    }
    return true;
}

QString TMoneyAccrualCalculateForm::parameterLine() const
{
    return QStringLiteral("房产总价:") + KQLComboEdit1->text() + QStringLiteral("万元 贷款比率:") + KQLComboEdit2->text() +
           QStringLiteral("% 首期付款:") + KQLComboEdit3->text() + QStringLiteral("万元 贷款金额:") +
           KQLComboEdit4->text() + QStringLiteral("万元 贷款年限:") + KQComboBox1->currentText() +
           QStringLiteral(" 贷款年利率:") + KQLComboEdit5->text() + QStringLiteral("%");
}

// A new price keeps the ratio and works out loan and down payment from it. Without a ratio there
// is nothing to split by, so both are emptied.
void TMoneyAccrualCalculateForm::priceChanged()
{
    DiscardSchedules();
    const Decimal price = StrToMoney(KQLComboEdit1->text());
    const Decimal ratio = StrToMoney(KQLComboEdit2->text());
    if (ratio.isZero()) {
        KQLComboEdit4->clear();
        KQLComboEdit3->clear();
        return;
    }
    const LoanSplit split = SplitByLoanRatio(price, ratio);
    KQLComboEdit4->setText(plain(split.Loan));
    KQLComboEdit3->setText(plain(split.Down));
}

void TMoneyAccrualCalculateForm::ratioTyped()
{
    DiscardSchedules();
    const Decimal price = StrToMoney(KQLComboEdit1->text());
    const Decimal ratio = StrToMoney(KQLComboEdit2->text());
    if (price.isZero() || ratio.isZero()) {
        KQLComboEdit4->clear();
        KQLComboEdit3->clear();
        return;
    }
    const LoanSplit split = SplitByLoanRatio(price, ratio);
    KQLComboEdit4->setText(plain(split.Loan));
    KQLComboEdit3->setText(plain(split.Down));
}

// Leaves the ratio as it stands when none can be worked out. A loan of the whole price shows as an
// empty ratio box, not as 100.
void TMoneyAccrualCalculateForm::ratioFromLoan(const Decimal &price, const Decimal &loan)
{
    const std::optional<Decimal> ratio = LoanRatioOf(price, loan);
    if (!ratio)
        return;
    if (*ratio == Decimal(100))
        KQLComboEdit2->clear();
    else
        KQLComboEdit2->setText(plain(*ratio));
}

// The down payment leads here: a price of 100 with 30 down gives a loan of 70, from which the
// ratio follows.
void TMoneyAccrualCalculateForm::downTyped()
{
    DiscardSchedules();
    const Decimal price = StrToMoney(KQLComboEdit1->text());
    const Decimal loan = price - StrToMoney(KQLComboEdit3->text());
    KQLComboEdit4->setText(plain(loan));
    ratioFromLoan(price, loan);
}

// The reverse of downTyped(): a loan of 70 on a price of 100 leaves 30 down. The box being typed
// in is not rewritten, which would disturb the cursor.
void TMoneyAccrualCalculateForm::loanTyped()
{
    DiscardSchedules();
    const Decimal price = StrToMoney(KQLComboEdit1->text());
    const Decimal loan = StrToMoney(KQLComboEdit4->text());
    KQLComboEdit3->setText(plain(price - loan));
    ratioFromLoan(price, loan);
}

void TMoneyAccrualCalculateForm::showEvent(QShowEvent *e)
{
    // Read at the first show only, so that showing the window again does not replace a ratio typed
    // since.
    if (!m_ratioRead) {
        m_ratioRead = true;
        // The stored ratio, without working out the other inputs.
        const QSignalBlocker block(KQLComboEdit2);
        KQLComboEdit2->setText(ReadIdValue(kMoneyAccrualSetting));
    }
    TLoanCalculatorForm::showEvent(e);
}

// Before the first show the box has not been filled from the settings, and storing it then would
// overwrite the kept ratio with an empty text.
void TMoneyAccrualCalculateForm::storeRatio()
{
    if (m_ratioRead)
        WriteIdValue(kMoneyAccrualSetting, KQLComboEdit2->text());
}

void TMoneyAccrualCalculateForm::changeEvent(QEvent *e)
{
    TLoanCalculatorForm::changeEvent(e);
    // ActivationChange comes both on gaining and on losing activation; only the loss stores the
    // ratio.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        storeRatio();
}

void TMoneyAccrualCalculateForm::closeEvent(QCloseEvent *e)
{
    // Stored before the base class handles the close, so the ratio is kept whatever that handler
    // decides.
    storeRatio();
    TLoanCalculatorForm::closeEvent(e);
}

} // namespace velmora

using velmora::TMoneyAccrualCalculateForm;
// Stands outside the namespace, hence the using-declaration that makes the bare class name known
// here.
VELMORA_REGISTER_KIND(velmora::kinds::MoneyAccrualCalculate, TMoneyAccrualCalculateForm);
