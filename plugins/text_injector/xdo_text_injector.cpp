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

QCoro::Task<bool> XdoTextInjector::type(QString text)
{
    if (support() != Support::Supported)
        co_return false;
    // The result comes as soon as the keystrokes are out; the work goes on restoring the keymap,
    // and the next text waits for that (see typeWithXdo). It holds the library: it may outlive
    // the injector.
    auto result = std::make_shared<QPromise<bool>>();
    const QFuture<bool> typing = result->future();
    result->start();
    QThreadPool::globalInstance()->start([library = m_library, text, result] {
        typeWithXdo(*library, text, [&result](bool typed) {
            result->addResult(typed);
            result->finish();
        });
    });
    const bool typed = co_await typing;
    if (!typed)
        qWarning("type into apps: libxdo did not type all of the text");
    co_return typed;
}

} // namespace scrivio
