#include "StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace velmora {
namespace {

// The icons made so far, for the style they were made by; it lives as long as the
// application, so no icon outlives the objects Qt draws it with.
class IconCache : public QObject {
public:
    using QObject::QObject;
    QPointer<QStyle> style;
    QHash<int, QIcon> icons;
};

} // namespace

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    static QPointer<IconCache> cache;
    if (!cache)
        cache = new IconCache(qApp);
    QStyle *style = QApplication::style();
    if (cache->style != style) {
        cache->icons.clear();
        cache->style = style;
    }
    auto it = cache->icons.constFind(int(which));
    if (it == cache->icons.constEnd())
        it = cache->icons.insert(int(which), style->standardIcon(which));
    return *it;
}

} // namespace velmora
