#include "qt_url_launcher.h"

#include <QDesktopServices>

namespace scrivio {

QCoro::Task<bool> QtUrlLauncher::canLaunch(const QUrl &url)
{
    // The desktop hands web addresses and local files to their default applications.
    co_return url.isValid()
        && (url.isLocalFile() || url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
            || url.scheme() == QLatin1String("mailto"));
}

QCoro::Task<bool> QtUrlLauncher::launch(const QUrl &url)
{
    // The desktop starts the handler detached; the answer only says whether it accepted.
    co_return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace scrivio
