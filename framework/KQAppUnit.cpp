/*
 * Builds a work window's tool bar and ties its buttons to the click handlers and function keys of
 * TKQForm. The constructor creates the buttons and hooks save, check and close to virtual methods;
 * a descendant registers handlers for the others before FormShow runs, which hides the buttons
 * still without one. A key goes from FormKeyDown through pressFunctionKey to the same handler as a
 * click. The check button sets Confirmed and the next save clears it.
 */
#include "KQAppUnit.h"
#include "StandardIcons.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TKQAppForm::TKQAppForm(QWidget *owner) : TKQBaseForm(owner)
{
    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);
    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    auto *coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->setFocusPolicy(Qt::StrongFocus);
    coolLayout->addWidget(ToolBar1);
    MainLayout->addWidget(CoolBar1);

    button_add = addButton("button_add", QStringLiteral("增加F5"), QStyle::SP_FileDialogNewFolder);
    button_edit = addButton("button_edit", QStringLiteral("编辑F6"), QStyle::SP_FileDialogDetailedView);
    button_delete = addButton("button_delete", QStringLiteral("删除F7"), QStyle::SP_TrashIcon);
    button_save = addButton("button_save", QStringLiteral("保存F8"), QStyle::SP_DialogSaveButton);
    button_cancel = addButton("button_cancel", QStringLiteral("取消F9"), QStyle::SP_DialogCancelButton);
    button_find = addButton("button_find", QStringLiteral("查找F10"), QStyle::SP_FileDialogContentsView);
    button_First = addButton("button_First", QStringLiteral("头一条"), QStyle::SP_MediaSkipBackward);
    button_Prior = addButton("button_Prior", QStringLiteral("前一条 "), QStyle::SP_MediaSeekBackward);
    button_next = addButton("button_next", QStringLiteral("下一条"), QStyle::SP_MediaSeekForward);
    button_Last = addButton("button_Last", QStringLiteral("末一条"), QStyle::SP_MediaSkipForward);
    Button_Other = addButton("Button_Other", QStringLiteral("补充"), QStyle::SP_FileDialogInfoView);
    button_check = addButton("button_check", QStringLiteral("确认"), QStyle::SP_DialogApplyButton);
    button_print = addButton("button_print", QStringLiteral("打印F11"), QStyle::SP_DriveFDIcon);
    button_close = addButton("button_close", QStringLiteral("关闭F12"), QStyle::SP_DialogCloseButton);
    button_check->setProperty("Tag", 1);
    button_close->setProperty("Tag", 1);
    // Hidden from the start, and FormShow only hides further buttons, so a window that wants one
    // of these must both show it with setButtonVisible and register a handler.
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last, Button_Other})
        setButtonVisible(b, false);

    StandardButtons = {.Add = button_add, .Edit = button_edit, .Delete = button_delete, .Save = button_save,
                       .Cancel = button_cancel, .Find = button_find, .Print = button_print, .Close = button_close,
                       .Check = button_check};
    // The lambdas call virtual methods, so a descendant that overrides one need not register it
    // again.
    setClickHandler(button_save, [this](QObject *s) { button_saveClick(s); });
    setClickHandler(button_check, [this](QObject *s) { button_checkClick(s); });
    setClickHandler(button_close, [this](QObject *s) { button_closeClick(s); });
}

QToolButton *TKQAppForm::addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(StandardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(51);
    // A click on a tool button leaves the focus in the editor, which is why button_saveClick moves
    // it by hand.
    b->setFocusPolicy(Qt::NoFocus);
    // Inside a tool bar the action decides whether the widget is shown, so it is kept on the
    // button for setButtonVisible to find.
    QAction *a = ToolBar1->addWidget(b);
    a->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    b->setProperty("barAction", QVariant::fromValue<QObject *>(a));
    return b;
}

void TKQAppForm::setButtonVisible(QToolButton *button, bool visible)
{
    if (auto *a = qobject_cast<QAction *>(button->property("barAction").value<QObject *>()))
        a->setVisible(visible);
    // clickByKey tests the button's own hidden flag, so this also stops the function key: with
    // button_add hidden, F5 runs no handler.
    button->setVisible(visible);
}

void TKQAppForm::FormKeyDown(QKeyEvent *e) { pressFunctionKey(e); }

void TKQAppForm::FormShow()
{
    TKQBaseForm::FormShow();
    // A tool button the window gives no action would look usable and do nothing.
    for (QToolButton *b : ToolBar1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (!hasClickHandler(b))
            setButtonVisible(b, false);
    // isVisibleTo asks whether the bar would show along with the form, so the answer holds even
    // before the form is on screen.
    if (CoolBar1->isVisibleTo(this))
        ToolBar1->setFocus();
}

void TKQAppForm::button_saveClick(QObject *)
{
    Confirmed = false;
    // The edit that had the focus writes its text into its field.
    ToolBar1->setFocus();
    // A disabled bar refuses the focus; the editor is then made to give it up, so its text is
    // written either way.
    if (QWidget *f = focusWidget(); f && f != ToolBar1)
        f->clearFocus();
}

// Only marks the window as confirmed; nothing is stored or closed here.
void TKQAppForm::button_checkClick(QObject *) { Confirmed = true; }

// Ends in closeEvent, where the inherited FormClose picks caFree: the form is deleted after
// closing unless a descendant chooses otherwise.
void TKQAppForm::button_closeClick(QObject *) { close(); }

} // namespace velmora
