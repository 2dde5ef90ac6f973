#pragma once
// Pairs the columns of the opened sheet with room columns. The pairs are shown
// as two parallel lists (sheet column on the left, room column on the right)
// and stored whole in KQ_INTO_ROOM_FIELD_TABLE by 确定, for the next import too.
// The stored pairs come first; a sheet heading that reads as a room caption is
// then paired with that column, unless either is paired already.
#include "OkCloseDialogUnit.h"

#include <QPointer>
#include <QStringList>

namespace velmora {

class TKQComboBox;
class TKQListBox;
class TKQQuery;

class TSelectRoomExcelFieldForm : public TOkCloseDialog {
    Q_OBJECT
public:
    explicit TSelectRoomExcelFieldForm(QWidget *owner = nullptr);

    // Set by the opener: the room field layout (SYS_ROOM_FIELD_TABLE), the stored
    // pairs (KQ_INTO_ROOM_FIELD_TABLE, with its update statements) and the sheet's column names.
    QPointer<TKQQuery> RoomFieldQuery;
    QPointer<TKQQuery> PairQuery;
    QStringList SheetColumns;

    TKQComboBox *ComboBoxExcel = nullptr; // sheet columns
    TKQComboBox *ComboBoxRoom = nullptr;  // room columns by caption
    TKQListBox *ListBoxExcel = nullptr;
    TKQListBox *ListBoxRoom = nullptr;
    QPushButton *Button_Add = nullptr;    // 增加导入字段
    QPushButton *Button_Delete = nullptr; // 删除导入字段

    // The room columns offered: captions and field names, in the layout's order.
    QStringList RoomCaptions() const { return m_captions; }
    QStringList RoomFields() const { return m_fields; }

protected:
    void FormShow() override;
    void OkClick() override;

private:
    void addPair();
    void removePair();

    QStringList m_captions;
    QStringList m_fields;
};

} // namespace velmora
