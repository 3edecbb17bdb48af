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

QCoro::Task<bool> WindowsTextInjector::type(QString text)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> typed = promise->future();
    promise->start();
    m_typist.start([promise, text = std::move(text)] {
        const QStringView units(text);
        promise->addResult(win32::typeText(std::u16string_view(units.utf16(), static_cast<std::size_t>(units.size()))));
        promise->finish();
    });
    const bool allTyped = co_await typed;
    if (!allTyped)
        qCWarning(lcWindowsTyping) << "typing: Windows did not take every key; a window of a program run as"
                                      " administrator takes no keys from a program that is not";
    co_return allTyped;
}

} // namespace scrivio
