#pragma once
// The register's 审核 button: the status of the current room (rooms mode) or of
// the current reminder (reminders mode). Both re-read the stored status first
// and refuse when another workstation changed it since the grid was loaded; the
// save itself is guarded by the read values of the columns it writes.
#include <functional>

class QWidget;

namespace velmora {

class TEdificeForm;
class TKQQuery;
class UpdateSql;

// How a room status change ended.
enum class TRoomStatusChange { Cancelled, Same, Refused, Written };

// The status of the current room of `query`, chosen in the room status chooser
// (owned by `owner`): refused when the stored status name differs from the row's,
// else written through `statusUpdate` only (no checks, stamps or status lock).
// `pause(true)` is called around the brief edit and `pause(false)` however the
// change ends, after `query` is back on `roomUpdate` and browsing.
TRoomStatusChange ChangeRoomStatusOf(QWidget *owner, TKQQuery *query, UpdateSql *roomUpdate, UpdateSql *statusUpdate,
                                     const std::function<void(bool paused)> &pause);

// Acts by the register's mode; nothing in the projects mode.
void ChangeRegisterStatus(TEdificeForm *form);
// A status chosen in the room status chooser, written through UpRoomStatus only.
void ChangeRoomStatus(TEdificeForm *form);
// 有效提醒 or 作废提醒 chosen in the status chooser, saved by the query's verify.
void ChangeAwakeStatus(TEdificeForm *form);
// The same on the current reminder of any reminder list; `manage`: the user may
// change reminders that others entered.
void ChangeAwakeStatusOf(QWidget *owner, TKQQuery *query, bool manage);

} // namespace velmora
