#include "desktop_file_handler.h"

#include <QCoroProcess>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio {

namespace {

Q_LOGGING_CATEGORY(lcUrlLauncher, "scrivio.url_launcher")

constexpr auto kQueryTimeout = 5s;

// Whether a desktop entry id names an installed entry, looked up as xdg-open does: "vendor-app.desktop"
// may also live at "vendor/app.desktop". A stale default naming a removed program does not count.
bool desktopEntryInstalled(const QString &id)
{
    if (!id.endsWith(u".desktop"_s) || id.contains(u'/'))
        return false;
    if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty())
        return true;
    const qsizetype dash = id.indexOf(u'-');
    if (dash < 0)
        return false;
    QString nested = id;
    nested[dash] = u'/';
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested).isEmpty();
}

// xdg-mime's default application for a type: empty when it names none, nothing when it could not
// be asked or did not answer in time.
QCoro::Task<std::optional<QString>> queryDefault(QString xdgMime, QString type)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QStringList arguments{u"query"_s, u"default"_s, type};
    if (!co_await qCoro(process).start(xdgMime, arguments, QIODevice::ReadOnly, kQueryTimeout)) {
        qCWarning(lcUrlLauncher).noquote() << "xdg-mime did not start:" << process.errorString();
        co_return std::nullopt;
    }
    if (!co_await qCoro(process).waitForFinished(kQueryTimeout)) {
        qCWarning(lcUrlLauncher).noquote() << "xdg-mime gave no answer for" << type;
        process.kill();
        co_await qCoro(process).waitForFinished(kQueryTimeout);
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QString();
    co_return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

} // namespace

QCoro::Task<FileHandler> findFileHandler(QString path)
{
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    if (xdgMime.isEmpty())
        co_return FileHandler::Unknown;
    // Only a program for the file's own type counts. xdg-open outside a desktop session asks for
    // that type alone; GNOME's and KDE's openers also take programs for its aliases and parent
    // types (text/plain for HTML, application/octet-stream for anything). A program found only
    // that way is a promise xdg-open may not keep, and then the user would see nothing at all.
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    const std::optional<QString> handler = co_await queryDefault(xdgMime, type);
    if (!handler) {
        // Without an answer the file is treated as having no program: the user then learns
        // where it is instead of waiting for a window that may never come.
        co_return FileHandler::Missing;
    }
    if (desktopEntryInstalled(*handler))
        co_return FileHandler::Found;
    qCInfo(lcUrlLauncher).noquote() << "no application opens" << type;
    co_return FileHandler::Missing;
}

} // namespace scrivio
