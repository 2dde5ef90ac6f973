#include "EdificeFindPopupUnit.h"

#include "EdificeFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"

namespace velmora {

void EdificeFindPopup(TEdificeForm *form, QString &value, QString &id, const QString &fieldName)
{
    const QString field = fieldName.trimmed().toUpper();
    QString name;
    QString key;
    if (field == QLatin1String("SELL_EMPLOYEE_NAME")) {
        SelectEmployeeName(form->EmployeePicker(), name, key);
        if (name.isEmpty())
            return;
        key = name; // salespeople are stored by name
    } else if (field == QLatin1String("STATUS")) {
        if (SelectRoomStatus(name, key))
            return;
    } else if (field == QLatin1String("ROOM_MODEL")) {
        if (SelectRoomModel(name, key))
            return;
    } else {
        return;
    }
    value = name;
    id = key;
}

} // namespace velmora
