#pragma once
// Enter presses the focused push or tool button in every window of the program,
// before a form's own Enter handling (which moves on to the next control) or any
// event filter sees the key; and a button that has the focus shows it with the
// style's focus frame, however it got the focus. The program's application object
// passes every event here first.
class QEvent;
class QObject;

namespace velmora {

// True when the event was Enter on a focused button and has been handled.
bool HandleButtonKeys(QObject *receiver, QEvent *event);

} // namespace velmora
