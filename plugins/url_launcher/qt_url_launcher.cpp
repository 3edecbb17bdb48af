#include "qt_url_launcher.h"

#include <QDesktopServices>

namespace scrivio {

QCoro::Task<bool> QtUrlLauncher::launch(const QUrl &url)
{
    // The desktop starts the handler detached; the answer only says whether it accepted.
    co_return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace scrivio
