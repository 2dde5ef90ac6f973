#pragma once
// The slot dialog of the field designers: one slot's caption, column, input mode
// and sort flag. The base holds the widgets and their geometry, the buttons, the
// close guard (Escape confirms, the close box cancels) and the show-time setup;
// a designer's dialog adds its catalogue's mode rules and its slot write.
#include "SlotLayout.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QPushButton;

namespace velmora {

class TKQComboBox;
class TKQEdit;

// One item of the column combo: its caption and the column it stands for.
struct TSlotFieldChoice {
    QString Caption;
    QString FieldName;
};

// The choices of any catalogue whose entries have a Caption and a FieldName.
template <class Catalogue>
QList<TSlotFieldChoice> SlotFieldChoices(const Catalogue &catalogue)
{
    QList<TSlotFieldChoice> out;
    for (const auto &e : catalogue)
        out.append({e.Caption, e.FieldName});
    return out;
}

class TSlotFieldDialog : public QDialog {
    Q_OBJECT
public:
    // Handed in by the designer; hold the written slot after Accepted.
    QString FieldName, FieldDisplayName, FieldType, FieldFindType, FieldWidth, FieldDisplayWidth, FieldOrder;
    // The slot's row as the designer read it (ReadSlotRow); empty when the slot had none.
    TSlotRowAsRead SlotAsRead;

    TKQEdit *KQEdit1;
    TKQComboBox *KQComboBox1;
    TKQComboBox *KQComboBox2;
    QCheckBox *CheckBox1;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // Escape confirms, as "确定" does; the close box and "关闭" cancel.
    void reject() override;

    static const QString DirectInput; // "直接输入"
    static const QString ChooseInput; // "选择输入"

protected:
    TSlotFieldDialog(const QString &objectName, const QList<TSlotFieldChoice> &choices, QWidget *owner);

    // "确定" and Escape: check the slot and write it.
    virtual void confirm() = 0;
    // The administrator picked or typed `text` in the column combo.
    virtual void columnChanged(const QString &text) = 0;
    // On show, after the slot is loaded: the slot's own locks (`index` is its column's choice, -1 for none).
    virtual void lockModes(int index) = 0;

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    // Sets the input mode combo to `index`, open to change unless `locked`.
    void setMode(int index, bool locked);
    // Shows `message`, then puts the focus on `focus` where it can take it.
    void refuse(const QString &message, QWidget *focus = nullptr);
    // True when another column than `column` and the slot's own already has `caption` in `table`.
    bool captionTaken(const QString &table, const QString &caption, const QString &column) const;
    // The row of the chosen `column` in `table`, read for the checks; the write goes over it.
    TSlotRowAsRead readColumnRow(const QString &table, const QString &column);
    // Writes `row` over the slot's previous column in `table`, over the rows as read;
    // tells and answers False when another workstation changed them since or on failure.
    bool writeSlotRow(const QString &table, const TSlotSettingsRow &row);
    // Hands back an emptied slot, Accepted.
    void acceptCleared();
    // Hands back the written slot, Accepted.
    void acceptWritten(const QString &column, const QString &caption, const QString &type, const QString &findType,
                       const QString &width, const QString &displayWidth);

private:
    QStringList m_fieldNames;
    TSlotRowAsRead m_columnAsRead;
    bool m_closing = false;
};

} // namespace velmora
