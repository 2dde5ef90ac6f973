#pragma once
// The slot editor of the room field designer: one slot's column, caption, input
// mode and sort flag, checked and written to SYS_ROOM_FIELD_TABLE; and the fixed
// catalogue of the room columns a slot may hold.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QPushButton;

namespace velmora {

class TKQEdit;
class TKQComboBox;

struct TRoomFieldEntry {
    QString Caption;
    QString FieldName;
    QString FieldType;
    int FieldWidth;
    int FieldDisplayWidth;
    QString FindType;
};
// The 34 columns in the order of the column combo.
const QList<TRoomFieldEntry> &RoomFieldCatalogue();
// The catalogue's type, widths (as text) and find type of a column; False, outputs untouched, when it is none.
bool GetRoomFieldDefaults(const QString &fieldName, QString &fieldType, QString &fieldWidth,
                          QString &fieldDisplayWidth, QString &fieldFindType);
// The column of a caption, matched exactly; '' for any other text.
QString RoomFieldNameOfCaption(const QString &caption);

class TSelectRoomFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectRoomFieldForm(QWidget *owner = nullptr);

    // Handed in by the opener; hold the written slot after Accepted.
    QString FieldName, FieldDisplayName, FieldType, FieldFindType, FieldWidth, FieldDisplayWidth, FieldOrder;

    TKQEdit *KQEdit1;
    TKQComboBox *KQComboBox1;
    TKQComboBox *KQComboBox2;
    QCheckBox *CheckBox1;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // Escape confirms, as "确定" does; the close box and "关闭" cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormShow();
    void KQComboBox1Change(const QString &text);
    void Button_okClick();
    bool writeSlot(const QString &displayName, const QString &field, const QString &type, const QString &width,
                   const QString &displayWidth, const QString &findType);
    void setMode(int index, bool locked);
    bool m_closing = false;
};

} // namespace velmora
