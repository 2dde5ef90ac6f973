#pragma once
// What the benches of windows share: the start of the program over a scratch
// database, and the property register opened on the seeded building.
#include "BenchSupport.h"
#include "EdificeFormUnit.h"
#include "KQTreeViewUnit.h"

#include <QApplication>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

namespace velmora::bench {

// The start of a window bench: the offscreen platform unless another is asked for,
// the application, a scratch SQLite database opened as `db` and filled by `create`,
// and the administrator that seedRegisterBuilding stores signed in.
class WindowBench {
    struct Platform {
        Platform() { offscreenByDefault(); }
    } m_platform; // before the application reads it

public:
    WindowBench(int &argc, char **argv, const QString &db, const std::function<void()> &create) : app(argc, argv)
    {
        file = openScratchSqlite(db, dir);
        create();
        signInSeededAdministrator();
    }

    QApplication app;
    QTemporaryDir dir;
    QString file; // the database's file in dir
};

// A register window shown, its tree opened out and the building 001001 chosen, in
// the regions mode.
inline std::unique_ptr<TEdificeForm> openRegisterOnBuilding()
{
    auto form = std::make_unique<TEdificeForm>();
    form->show();
    QApplication::processEvents();
    TKQTreeView *tree = form->KQTreeView;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setExpanded(true);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->GetNodeID(*it) == QLatin1String("001001"))
            tree->setCurrentItem(*it);
    QApplication::processEvents();
    return form;
}

} // namespace velmora::bench
