#include "TestSupport.h"
#include "Dataset.h"
#include "Prompt.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QDialog>
#include <QPushButton>

using namespace velmora;

namespace {

// A window that takes a print request and keeps what it saw while shown.
class TPrintProbe : public QDialog, public TakesRequest<PrintRequest> {
public:
    explicit TPrintProbe(QWidget *owner) : QDialog(owner) {}
    void takeRequest(const PrintRequest &r) override { Taken = r; }
    PrintRequest Taken;
};

class TPlainProbe : public QDialog {
public:
    explicit TPlainProbe(QWidget *owner) : QDialog(owner) {}
};

} // namespace

class TestWindowOpener : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        WindowRegistry::add(QStringLiteral("PrintProbe"), [](QWidget *o) -> QWidget * { return new TPrintProbe(o); });
        WindowRegistry::add(QStringLiteral("PlainProbe"), [](QWidget *o) -> QWidget * { return new TPlainProbe(o); });
    }
    void cleanup()
    {
        WindowRegistry::remove(QStringLiteral("PrintProbe"));
        WindowRegistry::remove(QStringLiteral("PlainProbe"));
        DialogRunner::clear();
    }

    // The request reaches the window before it is shown, the opener's button is
    // locked while it is open and unlocked after, the result comes back and the
    // window is freed.
    void handsRequestAndLocksButton()
    {
        QPushButton button;
        Dataset data;
        PrintRequest r{.PrintIndex = QStringLiteral("EditRoomForm"),
                       .TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                       .MasterFields = {{.FieldName = "ROOM_ID", .Caption = "房号", .DataSet = "M", .MasterList = true}},
                       .BookmarkDataSet = &data};
        QPointer<QWidget> seen;
        bool lockedWhileOpen = false;
        PrintRequest got;
        DialogRunner::push([&](QDialog *d) {
            seen = d;
            lockedWhileOpen = !button.isEnabled();
            got = static_cast<TPrintProbe *>(d)->Taken;
            return int(QDialog::Accepted);
        });
        bool afterRan = false;
        const int result = OpenWindow(QStringLiteral("PrintProbe"), nullptr, r,
                                      {.LockedButton = &button, .After = [&](QWidget *) { afterRan = true; }});
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(lockedWhileOpen);
        QVERIFY(button.isEnabled());
        QVERIFY(afterRan);
        QVERIFY(seen.isNull()); // freed
        QCOMPARE(got.PrintIndex, r.PrintIndex);
        QCOMPARE(got.MasterFields, r.MasterFields);
        QCOMPARE(got.BookmarkDataSet.data(), &data);
    }

    // A kind that is not registered opens nothing; a kind that does not take the
    // request is an error, and the button it locked is not left disabled.
    void refusals()
    {
        QPushButton button;
        QCOMPARE(OpenWindow(QStringLiteral("NoSuchKind"), nullptr, PrintRequest{}, {.LockedButton = &button}), -1);
        QVERIFY(button.isEnabled());
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 OpenWindow(QStringLiteral("PlainProbe"), nullptr, PrintRequest{}, {.LockedButton = &button}));
        QVERIFY(button.isEnabled());
    }

    // A button that was disabled before opening stays disabled after.
    void keepsDisabledButton()
    {
        QPushButton button;
        button.setEnabled(false);
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(OpenWindow(QStringLiteral("PlainProbe"), nullptr, {.LockedButton = &button}), int(QDialog::Rejected));
        QVERIFY(!button.isEnabled());
    }
};

QTEST_MAIN(TestWindowOpener)
#include "tst_windowopener.moc"
