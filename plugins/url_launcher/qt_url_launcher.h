#pragma once

#include "scrivio/platform/url_launcher.h"

namespace scrivio {

// Hands URLs to the desktop: the registered browser, or the file's default application.
class QtUrlLauncher : public platform::UrlLauncher {
public:
    QCoro::Task<bool> canLaunch(const QUrl &url) override;
    QCoro::Task<bool> launch(const QUrl &url) override;
};

} // namespace scrivio
