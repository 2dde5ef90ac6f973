#pragma once
// The register's 审核 button: the status of the current room (rooms mode) or of
// the current reminder (reminders mode). Both re-read the stored status first
// and refuse when another workstation changed it since the grid was loaded; the
// save itself is guarded by the read values of the columns it writes.
namespace velmora {

class TEdificeForm;

// Acts by the register's mode; nothing in the projects mode.
void ChangeRegisterStatus(TEdificeForm *form);
// A status chosen in the room status chooser, written through UpRoomStatus only.
void ChangeRoomStatus(TEdificeForm *form);
// 有效提醒 or 作废提醒 chosen in the status chooser, saved by the query's verify.
void ChangeAwakeStatus(TEdificeForm *form);

} // namespace velmora
