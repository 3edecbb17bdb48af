#include "navigator.h"

#include "page.h"

#include <QCoro/QCoroSignal>

#include <optional>

namespace scrivio {

class Navigator::Route : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void complete(const QVariant &result)
    {
        m_result = result;
        emit completed(result);
    }
    const std::optional<QVariant> &result() const { return m_result; }

signals:
    void completed(const QVariant &result);

private:
    std::optional<QVariant> m_result;
};

Navigator::~Navigator()
{
    // Top screen first, as the back arrow would go. The routes complete from the event loop,
    // once this navigator and its screens are gone: the code after each awaiting co_await
    // (often in one of these screens) finds its guards cleared instead of running in here.
    for (int index = count() - 1; index >= 0; --index) {
        const auto open = m_routes.find(qobject_cast<Page *>(widget(index)));
        if (open == m_routes.end())
            continue;
        Route *route = open->second;
        QMetaObject::invokeMethod(
            route, [route] { route->complete({}); }, Qt::QueuedConnection);
    }
}

void Navigator::setRoot(Page *page)
{
    while (Page *current = top())
        remove(current, {});
    show(page);
}

QCoro::Task<QVariant> Navigator::push(Page *page)
{
    auto *route = new Route;
    m_routes[page] = route;
    m_openers[page] = window()->focusWidget();
    show(page);
    // A page may already have gone while it was being shown. (No co_await inside a
    // conditional expression: GCC 12 destroys the temporaries of such an expression twice.)
    QVariant result;
    if (route->result())
        result = *route->result();
    else
        result = co_await qCoro(route, &Route::completed);
    route->deleteLater();
    co_return result;
}

void Navigator::pop(const QVariant &result)
{
    if (depth() > 1)
        remove(top(), result);
}

void Navigator::pushReplacement(Page *page)
{
    // The new screen goes back to where the one it replaces would have gone back to.
    QPointer<QWidget> opener;
    if (Page *current = top()) {
        opener = takeOpener(current);
        remove(current, {});
    }
    m_openers[page] = opener;
    show(page);
}

QWidget *Navigator::firstControl(Page *page)
{
    // Controls a screen builds as it opens are not shown yet, only those hidden on purpose count.
    const auto hidden = [page](const QWidget *widget) {
        for (; widget && widget != page; widget = widget->parentWidget()) {
            if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return true;
        }
        return false;
    };
    for (QWidget *next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && !hidden(next))
            return next;
    }
    return nullptr;
}

Page *Navigator::top() const
{
    return qobject_cast<Page *>(currentWidget());
}

void Navigator::show(Page *page)
{
    setCurrentIndex(addWidget(page));
    QWidget *const focusedBefore = page->focusWidget();
    page->initState();
    // A screen may give the focus to one of its controls as it opens (a list to its current
    // choice). Otherwise it opens with the focus on its first control, so that a screen reader
    // starts there rather than on the screen itself.
    if (QWidget *chosen = page->focusWidget(); chosen && chosen != focusedBefore && page->isAncestorOf(chosen))
        return;
    if (QWidget *first = firstControl(page))
        first->setFocus(Qt::TabFocusReason);
    else
        page->setFocus();
}

void Navigator::remove(Page *page, const QVariant &result)
{
    const QPointer<QWidget> opener = takeOpener(page);
    removeWidget(page);
    page->deleteLater();
    if (const auto route = m_routes.find(page); route != m_routes.end()) {
        route->second->complete(result);
        m_routes.erase(route);
    }
    if (count() > 0)
        setCurrentIndex(count() - 1);
    if (opener && opener->isVisible() && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
}

QPointer<QWidget> Navigator::takeOpener(Page *page)
{
    const auto entry = m_openers.find(page);
    if (entry == m_openers.end())
        return nullptr;
    const QPointer<QWidget> opener = entry->second;
    m_openers.erase(entry);
    return opener;
}

} // namespace scrivio

#include "navigator.moc"
