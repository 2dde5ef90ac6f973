/*
 * Asks for a starting year and month and hands them back as one text. FormShow() splits a preset
 * StartMonthText into the two edits, and OkClick() checks the edits and joins them again in the
 * same form, so a result can serve as the next preset. The keyboard runs through KQChild, whose
 * callbacks lead to FormShow() and to the buttons.
 */
#include "SelectMonthFormUnit.h"

#include "ByteWidth.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSelectMonthForm::TSelectMonthForm(QWidget *owner) : TKQForm(owner)
{
    setObjectName(QStringLiteral("SelectMonthForm"));
    setWindowTitle(QStringLiteral("分期付款起始年月输入窗口"));
    setFixedSize(273, 176);

    Label1 = new QLabel(QStringLiteral("起始年份"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("起始月份"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    const Globals &g = G();
    // Both edits share type and colours and differ in name and length: 4 characters for the year,
    // 2 for the month.
    auto makeEdit = [&](const char *name, int length) {
        auto *e = new TKQEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEditType(etInteger);
        e->setMaxLength(length);
        e->setColorOnFocus(g.FocusColor);
        e->setColor(g.EditColor);
        return e;
    };
    YearEdit = makeEdit("YearEdit", 4);
    MonthEdit = makeEdit("MonthEdit", 2);
    Button_Ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Close = new QPushButton(QStringLiteral("关闭[F12]"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // In a QDialog an auto-default button would take the Enter key, which is meant to move between
    // the controls here.
    for (QPushButton *b : {Button_Ok, Button_Close})
        b->setAutoDefault(false);

    auto *main = new QVBoxLayout(this);
    auto *edits = new QGridLayout;
    edits->addWidget(Label1, 0, 0);
    edits->addWidget(YearEdit, 0, 1);
    edits->addWidget(Label2, 1, 0);
    edits->addWidget(MonthEdit, 1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(Button_Ok);
    bar->addWidget(Button_Close);
    main->addStretch();
    main->addLayout(edits);
    main->addStretch();
    main->addLayout(bar);

    StandardButtons = {.Ok = Button_Ok, .Close = Button_Close};
    setClickHandler(Button_Ok, [this](QObject *) { OkClick(); });
    setClickHandler(Button_Close, [this](QObject *) { CloseWithResult(QDialog::Rejected); });

    // Enter moves to the next control (the helper's navigation); F3 and F12 press
    // their buttons; OK is the cancel button, so Esc runs its checks.
    KQChild = new TKQChild(this);
    KQChild->ColorOnFocus = g.FocusColor;
    KQChild->OnShow = [this] { FormShow(); };
    KQChild->OnKeyDown = [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            clickByKey(Button_Ok);
            return;
        }
        pressFunctionKey(e);
    };
    // Comes last, once the colour and both callbacks are set.
    KQChild->Init();
}

void TSelectMonthForm::FormShow()
{
    raise();
    activateWindow();
    // "2007年03月" has 8 characters but a width of 10, as 年 and 月 count 2 each. Any other width
    // leaves the edits as the opener set them. The cuts below count characters: left(4) gives
    // "2007" and mid(5, 2) skips 年 and gives "03".
    if (byteWidth(StartMonthText) == 10) {
        // "2007年03月": the year from the first 4 characters, the month from bytes 7 and 8.
        YearEdit->setText(StartMonthText.left(4));
        MonthEdit->setText(StartMonthText.mid(5, 2));
    }
    YearEdit->setFocus();
}

void TSelectMonthForm::OkClick()
{
    const QString year = YearEdit->text().trimmed();
    const QString month = MonthEdit->text().trimmed();
    // Shows the message and returns the focus to the edit at fault. The caller returns with it, so
    // the dialog stays open and the first failed check is the one reported.
    auto refuse = [](const QString &message, TKQEdit *edit) {
        ShowPromptMsg(message);
        edit->setFocus();
    };
    if (year.isEmpty())
        return refuse(QStringLiteral("必须有一个年份"), YearEdit);
    if (year.size() != 4)
        return refuse(QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\""), YearEdit);
    if (month.isEmpty())
        return refuse(QStringLiteral("必须输入起始月份"), MonthEdit);
    if (month.size() != 2)
        return refuse(QStringLiteral("月份必须是2位数，如2月应为：02 "), MonthEdit);
    // "13" stops here and "00" at the next check. Text that is no number converts to 0 and is
    // refused there as well.
    if (month.toInt() >= 13)
        return refuse(QStringLiteral("月份不能大于12"), MonthEdit);
    if (month.toInt() < 1)
        return refuse(QStringLiteral("月份不能小于1"), MonthEdit);
    // "2007" and "03" give "2007年03月". The two length checks above guarantee the width that
    // FormShow() looks for.
    StartMonthText = year + QStringLiteral("年") + month + QStringLiteral("月");
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
