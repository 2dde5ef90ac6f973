/*
 * Runs a window from creation to release as one blocking call. OpenWindow gets the widget from the
 * registry, and runOpened locks the opener's button, shows the widget modally, lets the After
 * callback read it and then frees it. OpenPrintEntry takes the same path for printing, with the
 * dataset's bound controls switched off meanwhile, or falls back to a list preview when no print
 * entry form is registered.
 */
#include "WindowOpener.h"

#include "Dataset.h"
#include "KQBaseFormUnit.h"
#include "DatasetRows.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "ListPreview.h"
#include "WindowKinds.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <stdexcept>

namespace velmora {

namespace {
// Ends the modal loop of a plain widget when it is hidden.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop *loop) : m_loop(loop) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Closing a visible widget hides it too, so this one event covers both ways of ending.
        if (e->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop *m_loop;
};
} // namespace

namespace detail {

int runOpened(std::unique_ptr<QWidget> w, const OpenOptions &options)
{
    // The button may be destroyed while the window is open; the guarded pointer then turns null
    // and the unlock is skipped.
    QPointer<QAbstractButton> button = options.LockedButton;
    // The earlier state is restored, not simply "enabled", so a button that was already disabled
    // stays disabled.
    const bool wasEnabled = button && button->isEnabled();
    if (button)
        button->setEnabled(false);
    struct Unlock {
        QPointer<QAbstractButton> &b;
        bool on;
        // Being a destructor, this also runs when the window or a callback throws.
        ~Unlock()
        {
            if (b)
                b->setEnabled(on);
        }
    } unlock{button, wasEnabled};

    // A plain widget has no result code, so its caller gets Rejected however it ended and must
    // read the outcome in After.
    int result = QDialog::Rejected;
    if (options.Before)
        options.Before(w.get());
    if (options.Foreground)
        ForceFocus(w.get());
    if (auto *dialog = qobject_cast<QDialog *>(w.get())) {
        result = DialogRunner::exec(dialog);
    } else {
        // A plain widget: modal over the application until it is hidden or closed.
        w->setWindowFlag(Qt::Window, true);
        w->setWindowModality(Qt::ApplicationModal);
        // The unique_ptr owns the widget. Deleting on close would free it twice and leave After
        // with a dangling pointer.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QEventLoop loop;
        HideWatcher watcher(&loop);
        w->installEventFilter(&watcher);
        w->show();
        // A widget that hides itself while being shown has already sent its Hide event; entering
        // the loop then would block forever.
        if (w->isVisible())
            loop.exec();
        w->removeEventFilter(&watcher);
    }
    if (options.After)
        options.After(w.get());
    return result;
}

void refuseKind(const QString &kind, const char *reason)
{
    throw std::logic_error(QStringLiteral("窗口 %1 不接受 %2").arg(kind, QString::fromLatin1(reason)).toStdString());
}

} // namespace detail

int OpenWindow(const QString &kind, QWidget *owner, const OpenOptions &options)
{
    std::unique_ptr<QWidget> w(WindowRegistry::create(kind, owner));
    if (!w)
        return -1;
    return detail::runOpened(std::move(w), options);
}

void OpenPrintEntry(QWidget *owner, const PrintRequest &request, const OpenOptions &options)
{
    // The dataset whose controls are switched off: the bookmark dataset first, the export dataset
    // as substitute. The list preview below prefers them the other way round.
    Dataset *printed = request.BookmarkDataSet ? request.BookmarkDataSet.data() : request.ExportDataSet.data();
    if (!WindowRegistry::has(kinds::PrintEntry)) {
        Dataset *rowsOf = request.ExportDataSet ? request.ExportDataSet.data() : printed;
        if (!rowsOf || !rowsOf->active() || rowsOf->isEmpty()) {
            ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
            return;
        }
        QList<ListReport::Column> columns;
        for (qsizetype i = 0; i < request.ExportColumns.size(); ++i) {
            const TExcelFieldName &c = request.ExportColumns[i];
            // A column with a text in the sums row is summed in the list.
            const bool summed = i < request.ExportSums.size() && !request.ExportSums[i].FieldName.isEmpty();
            columns.append({.fieldName = c.FieldName, .caption = c.Caption, .summary = summed ? QStringLiteral("@Sum") : QString()});
        }
        // Named columns are printed whether the grid shows them or not.
        auto rows = std::make_unique<DatasetRows>(rowsOf, columns.isEmpty());
        if (columns.isEmpty())
            for (const RowSource::Column &c : rows->columns())
                columns.append({.fieldName = c.name, .caption = c.caption});
        // An explicit report name wins; the owner's window title is used only when the name is
        // empty.
        const QString title = request.ExportReportName.isEmpty() && owner ? owner->windowTitle() : request.ExportReportName;
        ShowListPreview(owner, request.PrintIndex + QStringLiteral(".QuickRep1"), G().CompanyName, title, columns,
                        std::move(rows));
        return;
    }
    // The print request carries the printing window's rights unless its opener gave others.
    PrintRequest handed = request;
    // Rights equal to a default TUserRights count as not given, and the nearest TKQBaseForm going
    // up from the owner supplies them.
    if (handed.Rights == TUserRights{})
        for (QWidget *w = owner; w; w = w->parentWidget())
            if (auto *form = qobject_cast<TKQBaseForm *>(w)) {
                handed.Rights = form->Rights;
                break;
            }
    QPointer<Dataset> off = printed;
    if (off)
        off->disableControls();
    // Switches the controls back on however the call ends, unless the dataset is gone by then.
    struct On {
        QPointer<Dataset> &d;
        ~On()
        {
            if (d)
                d->enableControls();
        }
    } on{off};
    // The print entry form has no owner: it outlives no window but its caller's call.
    OpenWindow(kinds::PrintEntry, nullptr, handed, options);
}

} // namespace velmora
