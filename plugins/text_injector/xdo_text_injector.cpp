#include "xdo_text_injector.h"

#include "x11_session.h"
#include "xdo_typing.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QPromise>
#include <QThreadPool>

namespace scrivio {

namespace {

// Runs blocking work on the global thread pool; the future carries its result.
template<class T, class Work>
QFuture<T> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

XdoTextInjector::XdoTextInjector(const char *libraryFile)
    : m_libraryFile(libraryFile)
{
}

platform::TextInjector::Support XdoTextInjector::support() const
{
    if (m_support)
        return *m_support;
    m_support = x11SessionSupport(QProcessEnvironment::systemEnvironment(), QGuiApplication::platformName());
    if (*m_support != Support::Supported)
        return *m_support;
    m_library = Libxdo::load(m_libraryFile);
    if (!m_library) {
        m_support = Support::LibraryMissing;
        return *m_support;
    }
    // DISPLAY names a display, but it may not let us in.
    if (xdo *display = m_library->xdo_new(nullptr))
        m_library->xdo_free(display);
    else
        m_support = Support::NoDisplay;
    return *m_support;
}

QCoro::Task<bool> XdoTextInjector::type(QString text)
{
    if (support() != Support::Supported)
        co_return false;
    // The work holds the library and the lock, so it may outlive the injector. Made before the
    // wait: GCC 12 mishandles a lambda's captures inside a co_await expression.
    const QFuture<bool> typing = runInPool<bool>([library = m_library, lock = m_typing, text] {
        const std::lock_guard oneAtATime(*lock);
        return typeWithXdo(*library, text);
    });
    const bool typed = co_await typing;
    if (!typed)
        qWarning("type into apps: libxdo did not type all of the text");
    co_return typed;
}

} // namespace scrivio
