#pragma once
// The reminder pane of the property register: the reminders of the selected
// region and of every region below it, coloured by state and due date, with the
// reminder rights of their own program; the single-reminder editor and the room
// card open through the window registry (the editor with its typed request),
// their buttons disabled until they are registered.
#include "KQChildUnit.h"
#include "FieldsData.h"
#include "RegisterContext.h"
#include "RightsNames.h"
#include "WindowKinds.h"

#include <QObject>

class QToolButton;

namespace velmora {

class Field;
class TKQDataSource;
class TKQQuery;
struct TCellCanvas;
struct TGridDrawState;

inline const QString kShowEditRoomAwakeFormKind = kinds::ShowEditRoomAwake;
inline const QString kShowRoomFormKind = kinds::ShowRoom;
inline const QString kAwakeProgram = velmora::rights::AwakeProgram;

// The reminder columns of the pane's query, grid and search.
TFieldsDataArray AwakeFieldsData();
// The colours of a reminder row of `query`: active reminders green, overdue ones red.
void ColourAwakeRow(TKQQuery *query, TCellCanvas &canvas, const TGridDrawState &state);

class TEdificeAwakePane : public QObject {
    Q_OBJECT
public:
    // The pane works with what the register hands in `register_` only.
    explicit TEdificeAwakePane(const TRegisterContext &register_);

    TKQDataSource *DSAwake = nullptr;
    QToolButton *SpeedButton10 = nullptr; // 相关房产和客户资料
    TUserRights AwakeRights;

    // FormShow: the reminder rights, automatic values and query settings.
    void FormShow();
    // The reminders mode was entered: buttons by the reminder rights, the grid loaded.
    void EnterMode();
    // The reminders of the selected region, unless they are shown already.
    void BuildEdificeAwakeQuery();
    // The search condition of the reminders (empty: none); the grid is loaded again.
    void SetFindCondition(const QString &condition);
    // The buttons whose windows are not registered stay disabled.
    void FollowButtons();

    void button_addClick();
    void button_editClick();
    void button_deleteClick();
    void DBGrid3DblClick();
    void SpeedButton10Click();
    void DBGrid3ApplyCellAttr(Field *field, TCellCanvas &canvas, const TGridDrawState &state);

private:
    void openEditor(bool addMode, bool editMode);
    void QyAwakeAfterInsert();

    TRegisterContext m_form;
    TFieldsDataRef m_fields;
    QString m_findCondition;
    QString m_loadedFor;
    bool m_loaded = false;
};

} // namespace velmora
