#pragma once

#include "scrivio/platform/app_data_folder.h"
#include "scrivio/platform/app_info.h"
#include "scrivio/platform/asset_bundle.h"
#include "scrivio/platform/documents_folder.h"
#include "scrivio/platform/permissions.h"
#include "scrivio/platform/url_launcher.h"

#include <QHash>
#include <QList>
#include <QUrl>

namespace scrivio::test {

// A Documents folder at a path the test chooses ("" plays a platform that reports none).
class FakeDocumentsFolder : public platform::DocumentsFolder {
public:
    explicit FakeDocumentsFolder(QString path)
        : m_path(std::move(path))
    {
    }
    QString path() const override { return m_path; }

private:
    QString m_path;
};

// An app data folder at a path the test chooses.
class FakeAppDataFolder : public platform::AppDataFolder {
public:
    explicit FakeAppDataFolder(QString path)
        : m_path(std::move(path))
    {
    }
    QString path() const override { return m_path; }

private:
    QString m_path;
};

// Records what it was asked to open and answers as the test says.
class FakeUrlLauncher : public platform::UrlLauncher {
public:
    QCoro::Task<bool> canLaunch(const QUrl &url) override { co_return url.isValid() && launchable; }
    QCoro::Task<bool> launch(const QUrl &url) override
    {
        launched.append(url);
        co_return answer;
    }

    bool answer = true;
    bool launchable = true;
    QList<QUrl> launched;
};

// Assets held in memory: what a test puts in is all there is.
class FakeAssetBundle : public platform::AssetBundle {
public:
    QString filePath(const QString &key) const override { return QStringLiteral("/fake-assets/") + key; }
    std::optional<QByteArray> load(const QString &key) const override
    {
        const auto found = assets.constFind(key);
        return found == assets.cend() ? std::nullopt : std::optional<QByteArray>(*found);
    }

    QHash<QString, QByteArray> assets;
};

// Permissions as the test sets them; a request answers with the statuses in requestAnswers.
class FakePermissions : public platform::Permissions {
public:
    platform::PermissionStatus current = platform::PermissionStatus::Granted;
    QList<platform::PermissionStatus> requestAnswers;
    int requests = 0;

    QCoro::Task<platform::PermissionStatus> status(platform::Permission) override { co_return current; }
    QCoro::Task<QList<platform::PermissionStatus>> request(QList<platform::Permission>) override
    {
        ++requests;
        co_return requestAnswers;
    }
};

} // namespace scrivio::test
