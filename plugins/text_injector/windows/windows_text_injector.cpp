#include "windows_text_injector.h"

#include "send_input_typing.h"

#include <QCoroFuture>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>

#include <memory>
#include <string_view>

namespace scrivio {

namespace {

Q_LOGGING_CATEGORY(lcWindowsTyping, "scrivio.text_injector")

} // namespace

WindowsTextInjector::WindowsTextInjector()
{
    m_typist.setMaxThreadCount(1);
}

platform::TextInjector::Support WindowsTextInjector::support() const
{
    return Support::Supported;
}

QCoro::Task<platform::TextInjector::Outcome> WindowsTextInjector::type(QString text)
{
    auto stopRequested = std::make_shared<std::atomic_bool>(false);
    m_stopRequested = stopRequested;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> typed = promise->future();
    promise->start();
    m_typist.start([promise, stopRequested, text = std::move(text)] {
        const QStringView units(text);
        const win32::TypingResult result =
            win32::typeInChunks(std::u16string_view(units.utf16(), static_cast<std::size_t>(units.size())),
                                [&stopRequested] { return stopRequested->load(); });
        promise->addResult(result == win32::TypingResult::Typed         ? Outcome::Typed
                               : result == win32::TypingResult::Stopped ? Outcome::Stopped
                                                                        : Outcome::Failed);
        promise->finish();
    });
    const Outcome outcome = co_await typed;
    if (outcome == Outcome::Failed)
        qCWarning(lcWindowsTyping) << "typing: Windows did not take every key; a window of a program run as"
                                      " administrator takes no keys from a program that is not";
    co_return outcome;
}

void WindowsTextInjector::stop()
{
    if (m_stopRequested)
        m_stopRequested->store(true);
}

} // namespace scrivio
