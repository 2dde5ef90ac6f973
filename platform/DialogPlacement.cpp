#include "DialogPlacement.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace velmora {

namespace {

const char *const kOrdered = "velmoraTabChainOrdered";
const char *const kKept = "velmoraKeepTabChain";

// How a control takes part in the Tab chain.
enum class Part { None, Stop, Holder, StopAndHolder };

bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

Part partOf(const QWidget *w)
{
    // Controls made of parts of their own: one stop.
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
        return takesTab(w) ? Part::Stop : Part::None;
    if (qobject_cast<const QScrollArea *>(w))
        return Part::Holder; // the controls it scrolls, not the area
    if (qobject_cast<const QGroupBox *>(w))
        return takesTab(w) ? Part::StopAndHolder : Part::Holder; // a checkable group is a stop itself
    if (const QWidget *proxy = w->focusProxy())
        return w->isAncestorOf(proxy) ? Part::Holder : Part::None; // a page control: its tab bar and pages
    return takesTab(w) ? Part::Stop : Part::Holder;
}

// The child controls of a container in reading order: rows top to bottom, a row left to
// right. A control belongs to the row of the first control above it when its top lies
// within the upper half of the lower of the two.
QList<QWidget *> readingOrder(const QWidget *container)
{
    QList<QWidget *> kids;
    for (QObject *o : container->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            kids.append(w);
    std::stable_sort(kids.begin(), kids.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget *> out;
    for (qsizetype i = 0; i < kids.size();) {
        const QRect first = kids.at(i)->geometry();
        qsizetype end = i + 1;
        while (end < kids.size()) {
            const QRect r = kids.at(end)->geometry();
            if (r.top() >= first.top() + qMin(first.height(), r.height()) / 2)
                break;
            ++end;
        }
        QList<QWidget *> row = kids.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(),
                         [](const QWidget *a, const QWidget *b) { return a->geometry().left() < b->geometry().left(); });
        out += row;
        i = end;
    }
    return out;
}

void collect(const QWidget *container, QList<QWidget *> &stops, bool sorted)
{
    const QList<QWidget *> kids = sorted ? readingOrder(container) : [container] {
        QList<QWidget *> l;
        for (QObject *o : container->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
                l.append(w);
        return l;
    }();
    for (QWidget *w : kids) {
        const Part p = partOf(w);
        if (p == Part::Stop || p == Part::StopAndHolder)
            stops.append(w);
        if (p == Part::Holder || p == Part::StopAndHolder) {
            if (w->property(kKept).toBool()) {
                // Its own order: the chain's, as one block.
                QList<QWidget *> block;
                collect(w, block, false);
                QHash<const QWidget *, int> at;
                int i = 0;
                QWidget *c = w->window();
                do {
                    at.insert(c, i++);
                    c = c->nextInFocusChain();
                } while (c && c != w->window() && i < 100000);
                std::stable_sort(block.begin(), block.end(),
                                 [&at](const QWidget *a, const QWidget *b) { return at.value(a) < at.value(b); });
                stops += block;
            } else {
                collect(w, stops, sorted);
            }
        }
    }
}

} // namespace

void CentreOverOpener(QWidget *window, const QWidget *opener)
{
    if (!window || !opener || !window->isWindow() || window->isVisible() || window->testAttribute(Qt::WA_Moved))
        return;
    const QWidget *over = opener->window();
    if (over == window || !over->isVisible())
        return;
    // The size the window will show with.
    window->ensurePolished();
    if (QLayout *l = window->layout())
        l->activate();
    if (!window->testAttribute(Qt::WA_Resized)) {
        window->adjustSize();
        window->setAttribute(Qt::WA_Resized, false); // still sized by its contents when shown
    }
    const QRect area = over->frameGeometry();
    QPoint at(area.center().x() - window->width() / 2, area.center().y() - window->height() / 2);
    if (const QScreen *screen = over->screen()) {
        const QRect avail = screen->availableGeometry();
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() + 1 - window->width())));
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() + 1 - window->height())));
    }
    window->move(at);
}

void OrderTabChainByPosition(QWidget *window)
{
    if (!window || window->property(kOrdered).toBool())
        return;
    window->setProperty(kOrdered, true);
    if (QLayout *l = window->layout())
        l->activate();
    QList<QWidget *> stops;
    collect(window, stops, true);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void KeepTabChain(QWidget *container)
{
    if (container)
        container->setProperty(kKept, true);
}

} // namespace velmora
