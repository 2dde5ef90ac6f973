#pragma once
// The helper of a form, set up from the running program: the main database, the
// language, the colours and the server type the user signed in with.
class QWidget;

namespace velmora {

class TKQChild;

TKQChild *MakeProgramChild(QWidget *form);

} // namespace velmora
