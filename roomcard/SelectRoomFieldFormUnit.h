#pragma once
// The slot editor of the room field designer: one slot's column, caption, input
// mode and sort flag, checked and written to SYS_ROOM_FIELD_TABLE; and the fixed
// catalogue of the room columns a slot may hold.
#include "SlotFieldDialog.h"

#include <QList>
#include <QString>

namespace velmora {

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

class TSelectRoomFieldForm : public TSlotFieldDialog {
    Q_OBJECT
public:
    explicit TSelectRoomFieldForm(QWidget *owner = nullptr);

protected:
    void confirm() override;
    void columnChanged(const QString &text) override;
    void lockModes(int index) override;

private:
    bool writeSlot(const QString &displayName, const QString &field, const QString &type, const QString &width,
                   const QString &displayWidth, const QString &findType);
};

} // namespace velmora
