/*
 * Keeps one process-wide hash from kind text to factory and creates windows from it.
 */
#include "WindowRegistry.h"

#include <QHash>

namespace velmora {
namespace {
// The table is built on first use, so registrations made during static initialisation find it
// ready in any file order.
QHash<QString, WindowRegistry::Factory> &table()
{
    static QHash<QString, WindowRegistry::Factory> t;
    return t;
}
} // namespace

void WindowRegistry::add(const QString &kind, Factory factory) { table().insert(kind, std::move(factory)); }
void WindowRegistry::remove(const QString &kind) { table().remove(kind); }
bool WindowRegistry::has(const QString &kind) { return table().contains(kind); }

QWidget *WindowRegistry::create(const QString &kind, QWidget *owner)
{
    auto it = table().constFind(kind);
    return it == table().constEnd() ? nullptr : (*it)(owner);
}

QStringList WindowRegistry::kinds() { return table().keys(); }

} // namespace velmora
