#pragma once
// Where a dialog opens and how Tab walks it: every modal dialog opens centred over
// the window that opened it, and its Tab chain follows what the user sees, top to
// bottom and then left to right, container by container.
class QWidget;

namespace velmora {

// Moves a window not placed yet so that it is centred over `opener`'s window (kept on
// that window's screen). A window placed on purpose, or without an opener, is left.
void CentreOverOpener(QWidget *window, const QWidget *opener);

// Sets the Tab chain of a shown window from the positions of its controls: the controls
// of a container in reading order (rows top to bottom, a row left to right), a control
// holding others (a panel, a group, a scroll area, a page control) taking the place of
// its own first row. Runs once per window; later calls do nothing.
void OrderTabChainByPosition(QWidget *window);

// A container whose controls keep the Tab order they were given (a layout read from
// settings): it takes its place in the window's order as one block.
void KeepTabChain(QWidget *container);

} // namespace velmora
