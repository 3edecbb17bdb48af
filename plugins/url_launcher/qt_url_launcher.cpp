#include "qt_url_launcher.h"

#include <QDesktopServices>

#ifdef Q_OS_LINUX
#include "desktop_file_handler.h"
#endif

namespace scrivio {

namespace {

// Takes the URL by value: it is used after the wait for the desktop's answer.
QCoro::Task<bool> openWithDesktop(QUrl url)
{
    if (!url.isValid())
        co_return false;
#ifdef Q_OS_LINUX
    // xdg-open reports success as soon as it starts, also when no program takes the file, so the
    // desktop is asked first; without xdg-mime to ask, the file is handed over as before.
    if (url.isLocalFile()) {
        const FileHandler handler = co_await findFileHandler(url.toLocalFile());
        if (handler == FileHandler::Missing)
            co_return false;
    }
#endif
    // The desktop starts the handler detached; the answer only says whether it accepted.
    co_return QDesktopServices::openUrl(url);
}

} // namespace

QCoro::Task<bool> QtUrlLauncher::canLaunch(const QUrl &url)
{
    // The desktop hands web addresses and local files to their default applications.
    co_return url.isValid()
        && (url.isLocalFile() || url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
            || url.scheme() == QLatin1String("mailto"));
}

QCoro::Task<bool> QtUrlLauncher::launch(const QUrl &url)
{
    return openWithDesktop(url);
}

} // namespace scrivio
