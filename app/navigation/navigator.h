#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <map>

namespace scrivio {

class Page;

// The stack of screens: the top one is shown, the others wait beneath it. A screen opens with the
// keyboard focus on its first control, or on the control it gave the focus to in initState. A
// screen that goes gives the focus back to the control that had it when the screen was pushed.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using QStackedWidget::QStackedWidget;
    // The pushes of screens still open complete with no result, as if each went back.
    ~Navigator() override;

    // The first screen, with no result to wait for.
    void setRoot(Page *page);
    // Shows page above the current one; completes with the result it is popped with
    // (an invalid QVariant when it goes without one).
    QCoro::Task<QVariant> push(Page *page);
    // Removes the top screen, unless it is the only one.
    void pop(const QVariant &result = {});
    // Replaces the top screen; nothing is left to go back to.
    void pushReplacement(Page *page);

    Page *top() const;
    int depth() const { return count(); }

private:
    void show(Page *page);
    // The first control of page that Tab reaches, or null.
    static QWidget *firstControl(Page *page);
    void remove(Page *page, const QVariant &result);
    QPointer<QWidget> takeOpener(Page *page);

    // Completes a push when its page leaves the stack. Owned by the awaiting push, so that it
    // can outlive the navigator.
    class Route;
    std::map<Page *, Route *> m_routes;
    // The control that had the focus when each pushed screen came.
    std::map<Page *, QPointer<QWidget>> m_openers;
};

} // namespace scrivio
