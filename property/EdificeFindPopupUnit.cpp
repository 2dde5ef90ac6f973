/*
 * Maps a search field's name to its picker and passes the picked name and key back through the
 * caller's two strings.
 */
#include "EdificeFindPopupUnit.h"

#include "KQBaseFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "RegisterContext.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectRegionFormUnit.h"
#include "TableStatements.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"

namespace velmora {

void EdificeFindPopup(const TRegisterContext &form, QString &value, QString &id, const QString &fieldName)
{
    // Trimmed and upper-cased first, so " status " still matches STATUS.
    const QString field = fieldName.trimmed().toUpper();
    QString name;
    QString key;
    if (field == QLatin1String("SELL_EMPLOYEE_NAME")) {
        SelectEmployeeName(form.EmployeePicker(), name, key);
        // Here an empty name is what signals that nothing was picked.
        if (name.isEmpty())
            return;
        key = name; // salespeople are stored by name
    } else if (field == QLatin1String("STATUS")) {
        // Unlike a usual success flag, true ends the call with nothing handed back.
        if (SelectRoomStatus(name, key))
            return;
    } else if (field == QLatin1String("ROOM_MODEL")) {
        if (SelectRoomModel(name, key))
            return;
    } else {
        return;
    }
    // Written only here, so no early return changes one output without the other.
    value = name;
    id = key;
}

} // namespace velmora
