#pragma once
// The work window with the standard tool bar: add, edit, delete, save, cancel and
// find on F5 to F10, navigation, the supplementary and check buttons, print on F11
// and close on F12. A function key acts only on an enabled, shown button with a
// click handler, and calls that handler with the form as sender.
#include "KQBaseFormUnit.h"

#include <QStyle>

class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class TKQAppForm : public TKQBaseForm {
    Q_OBJECT
public:
    explicit TKQAppForm(QWidget *owner = nullptr);

    QFrame *CoolBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *button_add = nullptr;
    QToolButton *button_edit = nullptr;
    QToolButton *button_delete = nullptr;
    QToolButton *button_save = nullptr;
    QToolButton *button_cancel = nullptr;
    QToolButton *button_find = nullptr;
    QToolButton *button_First = nullptr;
    QToolButton *button_Prior = nullptr;
    QToolButton *button_next = nullptr;
    QToolButton *button_Last = nullptr;
    QToolButton *Button_Other = nullptr;
    QToolButton *button_check = nullptr;
    QToolButton *button_print = nullptr;
    QToolButton *button_close = nullptr;

    // The form's layout: the cool bar first; descendants add their panels below.
    QVBoxLayout *MainLayout = nullptr;

    // Shows or hides a tool button (its bar entry too).
    void setButtonVisible(QToolButton *button, bool visible);

protected:
    void FormKeyDown(QKeyEvent *e) override;
    void FormShow() override;
    virtual void button_saveClick(QObject *sender);
    virtual void button_checkClick(QObject *sender);
    virtual void button_closeClick(QObject *sender);

private:
    QToolButton *addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon);
};

} // namespace velmora
