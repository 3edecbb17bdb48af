#include "xdo_text_injector.h"

#include "x11_session.h"
#include "xdo_typing.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QPromise>
#include <QThreadPool>

namespace scrivio {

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

QCoro::Task<platform::TextInjector::Outcome> XdoTextInjector::type(QString text)
{
    if (support() != Support::Supported)
        co_return Outcome::Failed;
    auto stopRequested = std::make_shared<std::atomic_bool>(false);
    m_stopRequested = stopRequested;
    // The result comes as soon as the keystrokes are out; the work goes on restoring the keymap,
    // and the next text waits for that (see typeWithXdo). It holds the library: it may outlive
    // the injector.
    auto result = std::make_shared<QPromise<Outcome>>();
    const QFuture<Outcome> typing = result->future();
    result->start();
    QThreadPool::globalInstance()->start([library = m_library, text, result, stopRequested] {
        typeWithXdo(
            *library, text, [&stopRequested] { return stopRequested->load(); },
            [&result](Outcome outcome) {
                result->addResult(outcome);
                result->finish();
            });
    });
    const Outcome outcome = co_await typing;
    if (outcome == Outcome::Failed)
        qWarning("type into apps: libxdo did not type all of the text");
    co_return outcome;
}

void XdoTextInjector::stop()
{
    if (m_stopRequested)
        m_stopRequested->store(true);
}

} // namespace scrivio
