// The register opened and closed again and again shows the same standard icons
// every time: after the first window their pixmaps, and the disabled forms drawn
// from them, are found in Qt's pixmap cache, not made and kept again per window.
#include "DataWindowFixture.h"
#include "EdificeFormUnit.h"
#include "KQTreeViewUnit.h"

#include <QPointer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace velmora;
using namespace velmora::test;
using registerRows::addRegion;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The cache keys of an icon and of its pixmaps at `size`, enabled and disabled.
void addKeys(QList<qint64> &keys, const QIcon &icon, const QSize &size)
{
    keys << icon.cacheKey() << icon.pixmap(size, QIcon::Normal).cacheKey() << icon.pixmap(size, QIcon::Disabled).cacheKey();
}

// The register shown and painted whole, then closed and gone; returns the keys of
// the icons its toolbar and tree showed.
QList<qint64> openAndCloseRegister()
{
    QPointer<TEdificeForm> form = new TEdificeForm;
    showWindow(form);
    openAllBranches(form->KQTreeView);
    form->grab();
    QList<qint64> keys;
    for (QToolButton *b : form->findChildren<QToolButton *>())
        if (b->isVisibleTo(form) && !b->icon().isNull())
            addKeys(keys, b->icon(), b->iconSize());
    for (QTreeWidgetItemIterator it(form->KQTreeView); *it; ++it)
        addKeys(keys, (*it)->icon(0), form->KQTreeView->iconSize());
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete form;
    return keys;
}

} // namespace

class TestRegisterIcons : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    void reopeningMakesNoNewIcons()
    {
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U01", "管理员", "1", true);
        grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
        logIn(kDb, "U01");
        addRegion("001", "G001", "东区", 1, "项目");
        addRegion("001001", "001", "一号楼", 1, "楼宇");

        openAndCloseRegister(); // the first makes what every later one shares
        const QList<qint64> second = openAndCloseRegister();
        QVERIFY(second.size() > 30);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(openAndCloseRegister(), second);
    }
};

VELMORA_TEST_MAIN(TestRegisterIcons)
#include "tst_registericons.moc"
