#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace scrivio::platform {

// Opens web addresses and local files with the system's default application.
class UrlLauncher {
public:
    static constexpr const char *kServiceName = "scrivio.url_launcher";

    virtual ~UrlLauncher() = default;

    // Whether the system has a handler for the URL.
    virtual QCoro::Task<bool> canLaunch(const QUrl &url) = 0;
    // Answers whether the system accepted the URL.
    virtual QCoro::Task<bool> launch(const QUrl &url) = 0;
};

} // namespace scrivio::platform
