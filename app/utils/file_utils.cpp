#include "file_utils.h"

#include "log_writer.h"
#include "logger_utils.h"
#include "scrivio/platform/documents_folder.h"
#include "scrivio/platform/url_launcher.h"
#include "scrivio/service_registry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace scrivio {

QString FileUtils::getFileDir()
{
    const auto documents = ServiceRegistry::instance().get<platform::DocumentsFolder>();
    return documents ? documents->path() : QString();
}

QFuture<QString> FileUtils::loggerToTXT(const QString &text)
{
    if (text.isEmpty())
        return QtFuture::makeReadyFuture(QString());
    return LogWriter::instance().appendAndReport(getFileDir(), QDateTime::currentDateTime(), text);
}

void FileUtils::appendLogEntry(const QString &text)
{
    if (!text.isEmpty())
        LogWriter::instance().append(getFileDir(), QDateTime::currentDateTime(), text);
}

QString FileUtils::getFileName(const QString &suffix)
{
    const int random = static_cast<int>(QRandomGenerator::global()->bounded(1000, 10000));
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QString::number(random) + suffix;
}

QCoro::Task<bool> FileUtils::openFile(QString path)
{
    LoggerUtils::d(u"open file path: "_s + path + u" exist: "_s
                   + (QFileInfo::exists(path) ? u"true"_s : u"false"_s));
    const QUrl fileUrl = QUrl::fromLocalFile(path);
    if (!QFileInfo::exists(fileUrl.toLocalFile()))
        co_return false;
    const auto launcher = ServiceRegistry::instance().get<platform::UrlLauncher>();
    if (!launcher) {
        LoggerUtils::d(u"open file failed: no url launcher"_s);
        co_return false;
    }
    co_return co_await launcher->launch(fileUrl);
}

} // namespace scrivio
