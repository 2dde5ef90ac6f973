#pragma once
// The style's standard icons, made once per process. Every toolbar, button and
// tree that shows one shares the same QIcon, so its pixmaps (and their disabled
// forms) are drawn and kept in Qt's pixmap cache once, not again for every window.
#include <QIcon>
#include <QStyle>

namespace velmora {

// The application style's standard icon `which`: the same QIcon at every call
// while that style is the application's.
QIcon StandardIcon(QStyle::StandardPixmap which);

} // namespace velmora
