#pragma once
// Windows of later subsystems are opened by kind name: each folder registers its
// window kinds with a factory, app/ links every folder, tests register stand-ins.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace velmora {

class WindowRegistry {
public:
    using Factory = std::function<QWidget *(QWidget *owner)>;
    static void add(const QString &kind, Factory factory);
    static void remove(const QString &kind);
    static bool has(const QString &kind);
    // nullptr when the kind is not registered.
    static QWidget *create(const QString &kind, QWidget *owner);
    static QStringList kinds();
};

} // namespace velmora

// Registers Class (constructed from its owner widget) under `kind` at start-up.
#define VELMORA_REGISTER_WINDOW(kind, Class)                                                          \
    static const bool velmoraRegistered_##Class = [] {                                                \
        velmora::WindowRegistry::add(QStringLiteral(kind), [](QWidget *o) -> QWidget * { return new Class(o); }); \
        return true;                                                                                  \
    }()

// Registers Class under a kind named in WindowKinds.h (a QString constant).
#define VELMORA_REGISTER_KIND(kindName, Class)                                                        \
    static const bool velmoraRegistered_##Class = [] {                                                \
        velmora::WindowRegistry::add(kindName, [](QWidget *o) -> QWidget * { return new Class(o); }); \
        return true;                                                                                  \
    }()
