/*
 * Routes message boxes, questions and modal dialogs through replaceable entry points.
 * PromptService::instance hands out the installed service or, with none installed, the real boxes,
 * while PromptRecorder stores what it is told and answers from a queue. DialogRunner prepares a
 * dialog's position and Tab order, then gives it to the next queued script or to its own modal
 * loop. The service pointer, script queue and script mode are globals without locking.
 */
#include "Prompt.h"

#include "DialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QQueue>

namespace velmora {
namespace {

PromptService *g_service = nullptr;

QMessageBox::Icon boxIcon(PromptService::Icon i)
{
    switch (i) {
    case PromptService::Icon::Warning: return QMessageBox::Warning;
    case PromptService::Icon::Error: return QMessageBox::Critical;
    case PromptService::Icon::Question: return QMessageBox::Question;
    case PromptService::Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QWidget *ownerOrActive(QWidget *owner)
{
    if (owner)
        return owner->window();
    return QApplication::activeWindow();
}

QQueue<DialogRunner::Script> &scripts()
{
    static QQueue<DialogRunner::Script> q;
    return q;
}

bool g_scriptMode = false;

// Orders a dialog's Tab chain once it is shown, its controls laid out.
class TabChainAtShow : public QObject {
public:
    // The dialog becomes the parent, so the filter is deleted with it even when the dialog is
    // never shown.
    explicit TabChainAtShow(QDialog *dialog) : QObject(dialog) { dialog->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o == parent()) {
            o->removeEventFilter(this);
            OrderTabChainByPosition(static_cast<QWidget *>(o));
            // The object is still inside its own eventFilter here, so it must not be deleted at
            // once. Having removed itself as a filter, it acts on the first show only.
            deleteLater();
        }
        return false;
    }
};

} // namespace

PromptService &PromptService::instance()
{
    static BoxPromptService boxes;
    return g_service ? *g_service : boxes;
}

// Ownership stays with the caller, which must install something else before its service is
// destroyed.
void PromptService::install(PromptService *service) { g_service = service; }

void BoxPromptService::message(QWidget *owner, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, ownerOrActive(owner));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

bool BoxPromptService::question(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, ownerOrActive(owner));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void PromptRecorder::message(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    m_entries.append({caption, text, icon});
}

bool PromptRecorder::question(QWidget *, const QString &caption, const QString &text)
{
    m_entries.append({caption, text, Icon::Question});
    // Answers are used up in the order they were added; once they run out, the question counts as
    // declined.
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

QStringList PromptRecorder::texts() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}

int DialogRunner::exec(QDialog *dialog)
{
    // Every modal dialog opens over the window that opened it, and Tab walks it as it is seen.
    CentreOverOpener(dialog, dialog->parentWidget() ? dialog->parentWidget() : QApplication::activeWindow());
    if (!dialog->isVisible())
        new TabChainAtShow(dialog);
    if (!scripts().isEmpty()) {
        // The script leaves the queue before it runs, so a dialog it opens through exec takes the
        // next script and not this one again.
        Script s = scripts().dequeue();
        return s(dialog);
    }
    if (g_scriptMode) // a test that scripts dialogs never waits on an unscripted one
        return QDialog::Rejected;
    return dialog->exec();
}

void DialogRunner::push(Script script)
{
    // Script mode outlasts the queue: after the last script has run, further dialogs return
    // Rejected until clear() is called.
    g_scriptMode = true;
    scripts().enqueue(std::move(script));
}

void DialogRunner::clear()
{
    scripts().clear();
    g_scriptMode = false;
}

bool DialogRunner::scripted() { return g_scriptMode; }

} // namespace velmora
