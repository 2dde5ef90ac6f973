/*
 * Works out the interest on one principal in a small dialog whose edits drive each other through
 * textChanged. A change of either date rewrites the days, and a change of days, rate or principal
 * rewrites the interest. The edits are the only state: the request puts the principal into one,
 * and the result is read back from two of them. OK checks the dates and the principal before it
 * accepts, and Enter is used to walk through the edits instead of closing the dialog.
 */
#include "SetClientOughtFormUnit.h"

#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SaleMoney.h"
#include "SelectEditFormUnit.h"
#include "WindowDescription.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormatMessage = QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");

QDate dateOf(const QString &text) { return DateFromText(text.trimmed()); }

// Serves both edit classes used here. The colours are read from the global settings once, when the
// edit is made.
template <class Edit> Edit *makeEdit(QWidget *parent, const char *name, TEditTypes type, int length)
{
    auto *e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEditType(type);
    e->setMaxLength(length);
    if (type == etFloat)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setColorOnFocus(G().FocusColor);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, G().EditColor);
    e->setPalette(pal);
    return e;
}

QPushButton *barButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // An auto-default button in a QDialog is clicked by Enter, which this dialog needs for moving
    // on to the next control.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TSetClientOughtForm::TSetClientOughtForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SetClientOughtForm"));
    setWindowTitle(QStringLiteral("分期付款利息计算窗口"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(494, 160);

    KQComboEdit_START_DATE = makeEdit<TKQComboEdit>(this, "KQComboEdit_START_DATE", etDate, 10);
    KQComboEdit_END_DATE = makeEdit<TKQComboEdit>(this, "KQComboEdit_END_DATE", etDate, 10);
    KQEdit_DAYS = makeEdit<TKQEdit>(this, "KQEdit_DAYS", etFloat, 8);
    KQEdit_DAYS->setReadOnly(true);
    // Click focus keeps the computed days out of the tab chain, so Tab and Enter pass from the end
    // date to the rate, while a click can still select the text.
    KQEdit_DAYS->setFocusPolicy(Qt::ClickFocus);
    KQComboEdit_MONEY_RATE = makeEdit<TKQComboEdit>(this, "KQComboEdit_MONEY_RATE", etString, 20);
    KQEdit_CORPUS_MONEY = makeEdit<TKQEdit>(this, "KQEdit_CORPUS_MONEY", etFloat, 13);
    KQEdit_ACCRUAL_MONEY = makeEdit<TKQEdit>(this, "KQEdit_ACCRUAL_MONEY", etFloat, 15);
    KQEdit_ACCRUAL_MONEY->setReadOnly(true);
    // The limit matters beyond the display: setText cuts text to it, and chosenInterest reads the
    // amount back from this edit.
    KQEdit_ACCRUAL_MONEY->setMaxLength(32767); // a computed amount is shown whole, however long

    KQComboEdit_START_DATE->setGlyphKind(gkDropDown);
    KQComboEdit_END_DATE->setGlyphKind(gkDropDown);
    KQComboEdit_MONEY_RATE->setGlyphKind(gkEllipsis);

    // Two to a row; the tab order is the order made.
    const QList<QPair<const char *, QWidget *>> rows = {
        {"起始日期", KQComboEdit_START_DATE}, {"终止日期", KQComboEdit_END_DATE}, {"天数", KQEdit_DAYS},
        {"年利率", KQComboEdit_MONEY_RATE},   {"应付本金", KQEdit_CORPUS_MONEY}, {"应付利息", KQEdit_ACCRUAL_MONEY}};
    QList<QPair<QLabel *, QWidget *>> pairs;
    for (const auto &r : rows)
        pairs.append({new QLabel(QString::fromUtf8(r.first), this), r.second});
    auto *grid = new QGridLayout;
    LayOutEditors(grid, pairs, {}, 2, 0);
    button_ok = barButton(this, "button_ok", QStringLiteral("确定"));
    button_close = barButton(this, "button_close", QStringLiteral("关闭"));
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(button_ok);
    bar->addWidget(button_close);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(bar);
    SetFormControlsIme(this, G().ImeName);

    // Only the days are rewritten here; their own textChanged then brings the interest up to date.
    connect(KQComboEdit_START_DATE, &QLineEdit::textChanged, this, [this] { recalcDays(); });
    connect(KQComboEdit_END_DATE, &QLineEdit::textChanged, this, [this] { recalcDays(); });
    // The interest edit is in the list too, so any other text put into it is replaced by the
    // computed one. The comparison in recalcInterest ends that circle, because matching text is
    // not written again.
    for (QLineEdit *e : {static_cast<QLineEdit *>(KQEdit_DAYS), static_cast<QLineEdit *>(KQComboEdit_MONEY_RATE),
                         static_cast<QLineEdit *>(KQEdit_CORPUS_MONEY), static_cast<QLineEdit *>(KQEdit_ACCRUAL_MONEY)})
        connect(e, &QLineEdit::textChanged, this, [this] { recalcInterest(); });
    connect(button_ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(button_close, &QPushButton::clicked, this, &QDialog::reject);

    // The date buttons pick a date, then move on; Enter in a date edit picks one and
    // moves on only when a date was chosen.
    connect(KQComboEdit_START_DATE, &TKQCustomComboEdit::OnButtonClick, this, [this] {
        pickDate(KQComboEdit_START_DATE);
        KQComboEdit_END_DATE->setFocus();
    });
    connect(KQComboEdit_END_DATE, &TKQCustomComboEdit::OnButtonClick, this, [this] {
        pickDate(KQComboEdit_END_DATE);
        KQEdit_ACCRUAL_MONEY->setFocus();
    });
    // A cancelled pick returns false, so keep becomes true and keyPressEvent leaves the focus
    // where it is.
    KQComboEdit_START_DATE->OnSelect = [this](bool &keep) { keep = !pickDate(KQComboEdit_START_DATE); };
    KQComboEdit_END_DATE->OnSelect = [this](bool &keep) { keep = !pickDate(KQComboEdit_END_DATE); };
    // The rate from its value list: a click into the edit, or its button.
    connect(KQComboEdit_MONEY_RATE, &TKQCustomComboEdit::OnButtonClick, this, [this] { pickRate(); });
    KQComboEdit_MONEY_RATE->installEventFilter(this);
    // No edit has changed since the connections were made, so the first interest text has to be
    // asked for.
    recalcInterest();
}

// Setting the text fires textChanged, so the interest follows without a further call.
void TSetClientOughtForm::takeRequest(const PlanLineInterestRequest &r) { KQEdit_CORPUS_MONEY->setText(r.CorpusText); }

PlanLineInterest TSetClientOughtForm::chosenInterest() const
{
    // Reads the texts as shown, so the interest handed back is the one already cut to two
    // decimals.
    return {StrToMoney(KQEdit_CORPUS_MONEY->text()), StrToMoney(KQEdit_ACCRUAL_MONEY->text())};
}

QString TSetClientOughtForm::DaysText(const QString &start, const QString &end)
{
    if (start.trimmed().isEmpty() || end.trimmed().isEmpty())
        return QString();
    const QDate a = dateOf(start);
    const QDate b = dateOf(end);
    if (!a.isValid() || !b.isValid() || b < a)
        return QString();
    // The start day itself is not counted: 1 March to 31 March gives 30.00, and two equal dates
    // give 0.00.
    return Decimal(a.daysTo(b)).toString(2);
}

QString TSetClientOughtForm::InterestText(const QString &days, const QString &rate, const QString &principal)
{
    // The arguments change order on the way to LatePaymentInterest. A principal of 100000 at 6
    // percent over 30 days gives 100000 x 6 / 100 / 360 x 30 = 500.00.
    return LatePaymentInterest(StrToMoney(principal), StrToMoney(rate), StrToMoney(days)).toString(2);
}

void TSetClientOughtForm::recalcDays()
{
    KQEdit_DAYS->setText(DaysText(KQComboEdit_START_DATE->text(), KQComboEdit_END_DATE->text()));
}

void TSetClientOughtForm::recalcInterest()
{
    const QString text = InterestText(KQEdit_DAYS->text(), KQComboEdit_MONEY_RATE->text(), KQEdit_CORPUS_MONEY->text());
    if (KQEdit_ACCRUAL_MONEY->text() != text)
        KQEdit_ACCRUAL_MONEY->setText(text);
}

// The checks run in order and the first one to fail shows its message, puts the focus on the edit
// concerned and leaves the dialog open. Both dates have to be present and valid before they are
// compared; equal dates pass.
void TSetClientOughtForm::okClick()
{
    auto refuse = [](const QString &message, QWidget *focus) {
        ShowPromptMsg(message);
        focus->setFocus();
    };
    const QString start = KQComboEdit_START_DATE->text().trimmed();
    const QString end = KQComboEdit_END_DATE->text().trimmed();
    if (start.isEmpty())
        return refuse(QStringLiteral("必须输入起始日期"), KQComboEdit_START_DATE);
    if (!dateOf(start).isValid())
        return refuse(kFormatMessage, KQComboEdit_START_DATE);
    if (end.isEmpty())
        return refuse(QStringLiteral("必须输入终止日期"), KQComboEdit_END_DATE);
    if (!dateOf(end).isValid())
        return refuse(kFormatMessage, KQComboEdit_END_DATE);
    if (dateOf(end) < dateOf(start))
        return refuse(QStringLiteral("必须输入起始日期必须大于必须输入终止日期"), KQComboEdit_START_DATE);
    if (KQEdit_CORPUS_MONEY->text().trimmed().isEmpty())
        return refuse(QStringLiteral("必须输入滞纳金额"), KQEdit_CORPUS_MONEY);
    accept();
}

bool TSetClientOughtForm::pickDate(TKQComboEdit *edit)
{
    const QString chosen = SelectDateDialog(edit->text(), G().ServerDate);
    // A cancelled choice leaves the edit as it was. A chosen date goes through setText and so
    // updates the days as well.
    if (chosen.isEmpty())
        return false;
    edit->setText(chosen);
    return true;
}

void TSetClientOughtForm::pickRate()
{
    TUserRights rights;
    rights.Add = true; // the value list is kept up here
    // Leaving the list without a choice keeps the present rate.
    if (const auto chosen = PickEditTableValue(this, QStringLiteral("MONEY_RATE"), QStringLiteral("年利率"),
                                               QStringLiteral("KQ_MONEY_RATE_TABLE"), rights))
        KQComboEdit_MONEY_RATE->setText(*chosen);
}

bool TSetClientOughtForm::eventFilter(QObject *o, QEvent *e)
{
    // The call is queued so that the edit finishes handling the mouse press before the value list
    // opens; the event itself is passed on, not swallowed.
    if (o == KQComboEdit_MONEY_RATE && e->type() == QEvent::MouseButtonPress)
        QMetaObject::invokeMethod(this, [this] { pickRate(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(o, e);
}

void TSetClientOughtForm::keyPressEvent(QKeyEvent *e)
{
    // Esc presses "确定".
    if (e->key() == Qt::Key_Escape) {
        // Returning here keeps Esc from QDialog, which would reject the dialog; it stays open if a
        // check in okClick fails.
        okClick();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A date edit picks its date first and keeps the focus when none was chosen.
        bool keep = false;
        // Controls without an OnSelect handler leave keep at false, so Enter simply moves on from
        // them.
        if (auto *c = dynamic_cast<KQFocusControl *>(focusWidget()); c && c->OnSelect)
            c->OnSelect(keep);
        if (!keep)
            focusNextChild();
        // QDialog does not get to see Enter, which it would use to press a default button.
        return;
    }
    QDialog::keyPressEvent(e);
}

void TSetClientOughtForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    KQComboEdit_START_DATE->setFocus();
}

} // namespace velmora

using velmora::TSetClientOughtForm;
VELMORA_REGISTER_KIND(velmora::kinds::SetClientOught, TSetClientOughtForm);
