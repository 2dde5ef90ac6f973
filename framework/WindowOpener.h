#pragma once
// One way to open a window of another folder: create it from the registry, hand
// it its typed request, show it modally with the opener's button locked, free it.
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace velmora {

struct OpenOptions {
    QAbstractButton *LockedButton = nullptr; // disabled while the window is open
    // Runs with the window after it closed, before it is freed (reads what it chose).
    std::function<void(QWidget *)> After;
};

namespace detail {
// Shows `w` modally (a dialog through DialogRunner, another widget in an
// application-modal loop), the button locked meanwhile; frees it. Returns the result.
int runOpened(std::unique_ptr<QWidget> w, const OpenOptions &options);
// Refuses a kind that is not registered or does not take the request (an error
// of the program, reported through the error handler).
[[noreturn]] void refuseKind(const QString &kind, const char *reason);
} // namespace detail

// The window of `kind` with no request. Returns the dialog result; -1 when the
// kind is not registered (the caller decides whether that is an error).
int OpenWindow(const QString &kind, QWidget *owner, const OpenOptions &options = {});

// The window of `kind` with `request`. A kind that is registered but does not
// take R is an error; -1 when the kind is not registered.
template <class R>
int OpenWindow(const QString &kind, QWidget *owner, const R &request, const OpenOptions &options = {})
{
    std::unique_ptr<QWidget> w(WindowRegistry::create(kind, owner));
    if (!w)
        return -1;
    auto *taker = dynamic_cast<TakesRequest<R> *>(w.get());
    if (!taker)
        detail::refuseKind(kind, typeid(R).name());
    taker->takeRequest(request);
    return detail::runOpened(std::move(w), options);
}

// Prints through the report templates of the request's print key: the print
// entry form, with the bound controls of the printed dataset off meanwhile.
// While no print entry form is registered, the list report of the exported
// dataset (ExportColumns as its columns, ExportReportName as its title).
void OpenPrintEntry(QWidget *owner, const PrintRequest &request, const OpenOptions &options = {});

} // namespace velmora
