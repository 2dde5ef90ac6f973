// Where a modal dialog opens and how Tab walks it: centred over the window that
// opened it, and Tab in the order the controls are seen, whatever order they were
// made in, with a block whose order was set from settings kept as it was given.
#include "TestSupport.h"
#include "DialogPlacement.h"
#include "Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Made bottom-up and right to left: the OK button first, then a group under the top
// row, then the top row's right edit before its left one; beside the group a panel
// whose three edits were chained in the order its settings gave (third, first, second).
class TScrambledDialog : public QDialog {
public:
    explicit TScrambledDialog(QWidget *owner = nullptr) : QDialog(owner)
    {
        auto *ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName("Ok");
        auto *group = new QGroupBox(QStringLiteral("组"), this);
        auto *inGroup = new QVBoxLayout(group);
        QLineEdit *d = edit(group, "D");
        QLineEdit *c = edit(group, "C");
        inGroup->addWidget(c);
        inGroup->addWidget(d);
        auto *kept = new QWidget(this);
        for (const char *n : {"S1", "S2", "S3"})
            edit(kept, n)->setGeometry(0, 0, 80, 20);
        kept->setMinimumSize(100, 80);
        kept->findChild<QLineEdit *>("S2")->move(0, 0);
        kept->findChild<QLineEdit *>("S1")->move(0, 25);
        kept->findChild<QLineEdit *>("S3")->move(0, 50);
        auto *s1 = kept->findChild<QWidget *>("S1");
        auto *s2 = kept->findChild<QWidget *>("S2");
        auto *s3 = kept->findChild<QWidget *>("S3");
        QWidget::setTabOrder(s3, s1);
        QWidget::setTabOrder(s1, s2);
        KeepTabChain(kept);
        QLineEdit *b = edit(this, "B");
        QLineEdit *a = edit(this, "A");
        auto *grid = new QGridLayout(this);
        grid->addWidget(a, 0, 0);
        grid->addWidget(b, 0, 1);
        grid->addWidget(group, 1, 0);
        grid->addWidget(kept, 1, 1);
        grid->addWidget(ok, 2, 1);
    }
};

// The names of the controls Tab visits from `first` until it comes back.
QStringList tabWalk(QWidget *first)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            break;
        names << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
    }
    return names;
}

} // namespace

class TestDialogPlacement : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DialogRunner::clear(); }

    void tabFollowsWhatIsSeen()
    {
        TScrambledDialog dialog;
        QStringList walk;
        DialogRunner::push([&](QDialog *d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return -1;
            walk = tabWalk(d->findChild<QWidget *>("A"));
            return int(QDialog::Accepted);
        });
        DialogRunner::exec(&dialog);
        QCOMPARE(walk, (QStringList{"A", "B", "C", "D", "S3", "S1", "S2", "Ok"}));
    }

    // The order is set once, at the first showing: a later change of the chain stands.
    void orderedOnce()
    {
        TScrambledDialog dialog;
        dialog.show();
        OrderTabChainByPosition(&dialog);
        QWidget *a = dialog.findChild<QWidget *>("A"), *ok = dialog.findChild<QWidget *>("Ok");
        QWidget::setTabOrder(a, ok);
        OrderTabChainByPosition(&dialog);
        QCOMPARE(a->nextInFocusChain(), ok);
    }

    void opensOverItsOpener_data()
    {
        QTest::addColumn<bool>("owned");   // the opener is the dialog's parent; else the active window
        QTest::addColumn<bool>("placed");  // the dialog was moved on purpose before
        QTest::newRow("owned") << true << false;
        QTest::newRow("active window") << false << false;
        QTest::newRow("placed on purpose") << true << true;
    }
    void opensOverItsOpener()
    {
        QFETCH(bool, owned);
        QFETCH(bool, placed);
        QWidget opener;
        opener.setWindowTitle("opener");
        opener.setGeometry(300, 200, 800, 600);
        opener.show();
        opener.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        QDialog dialog(owned ? &opener : nullptr);
        dialog.resize(200, 100);
        if (placed)
            dialog.move(10, 20);
        QRect shown;
        DialogRunner::push([&](QDialog *d) {
            d->show();
            shown = d->frameGeometry();
            return int(QDialog::Accepted);
        });
        DialogRunner::exec(&dialog);
        if (placed) {
            QCOMPARE(shown.topLeft(), QPoint(10, 20));
            return;
        }
        const QPoint centre = opener.frameGeometry().center();
        QVERIFY2((shown.center() - centre).manhattanLength() <= 24,
                 qPrintable(QString("%1,%2 over %3,%4").arg(shown.center().x()).arg(shown.center().y())
                                .arg(centre.x()).arg(centre.y())));
    }
};

VELMORA_TEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
