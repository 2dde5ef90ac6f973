#pragma once
// The room-status editor: the statuses with their name, category, colour and
// note; the category sets the order, one category "初始状态" is guarded, and a
// status that rooms still have is not deleted.
#include "SelectRoomStatusFormUnit.h"

class QFrame;
class QToolButton;

namespace velmora {

class DBComboBox;
class DBEdit;

class TEditRoomStatusForm : public TRoomStatusListForm {
    Q_OBJECT
public:
    explicit TEditRoomStatusForm(QWidget *owner = nullptr);

    DBEdit *DBEdit1 = nullptr;          // ROOM_STATUS
    DBEdit *DBEdit2 = nullptr;          // STATUS_TYPE while browsing
    DBComboBox *DBComboBox1 = nullptr;  // STATUS_TYPE while adding or editing
    QFrame *ColorBox = nullptr;         // STATUS_COLOR shown as its colour
    QToolButton *ColorButton = nullptr;
    DBEdit *DBEdit3 = nullptr;          // NOTE

protected:
    void FollowState() override;

private:
    void checkBeforePost();
    void checkBeforeDelete();
    void chooseColor();
    void showColor();
    QWidget *colourPicker(QWidget *parent);
};

} // namespace velmora
