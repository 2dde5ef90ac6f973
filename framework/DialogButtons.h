#pragma once
// The buttons of the small dialogs: a push button with its object name, and the
// row that holds the buttons at the right.
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace velmora {

// Off: the button never becomes the dialog's default, so Enter presses it only
// when it has the focus.
enum class AutoDefault { Keep, Off };

QPushButton *NamedButton(QWidget *owner, const char *name, const QString &caption,
                         AutoDefault autoDefault = AutoDefault::Keep);
// The buttons side by side, pushed to the right.
QHBoxLayout *RightButtonRow(std::initializer_list<QWidget *> buttons);

} // namespace velmora
