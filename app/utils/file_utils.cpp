#include "file_utils.h"

#include "checked_write.h"
#include "l10n/s.h"
#include "log_format.h"
#include "log_writer.h"
#include "logger_utils.h"
#include "pdf_document.h"
#include "pdf_fonts.h"
#include "private_files.h"
#include "rtf_document.h"
#include "scrivio/platform/documents_folder.h"
#include "scrivio/platform/url_launcher.h"
#include "scrivio/service_registry.h"
#include "sentences.h"
#include "text_fingerprint.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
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

void FileUtils::appendBoundedLogEntry(const QString &bounded)
{
    if (!bounded.isEmpty())
        LogWriter::instance().appendBounded(getFileDir(), QDateTime::currentDateTime(), bounded);
}

QString FileUtils::getFileName(const QString &suffix)
{
    const int random = static_cast<int>(QRandomGenerator::global()->bounded(1000, 10000));
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QString::number(random) + suffix;
}

QCoro::Task<bool> FileUtils::openFile(QString path)
{
    LoggerUtils::d(u"open file path: "_s + path + u" exist: "_s + (QFileInfo::exists(path) ? u"true"_s : u"false"_s));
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

QCoro::Task<bool> FileUtils::openURL()
{
    const QString address = S::current().text_url();
    const QUrl url(address);
    const auto launcher = ServiceRegistry::instance().get<platform::UrlLauncher>();
    bool launchable = false;
    if (launcher)
        launchable = co_await launcher->canLaunch(url);
    if (!launchable) {
        LoggerUtils::d(u"open url failed:"_s + address);
        co_return false;
    }
    co_return co_await launcher->launch(url);
}

QStringList FileUtils::_splitSentence(const QString &text)
{
    return splitSentences(text);
}

QString FileUtils::newExportPath(const QString &suffix)
{
    const QString documents = getFileDir();
    if (documents.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(log_format::programFolder(documents)).filePath(getFileName(suffix)));
}

QString FileUtils::writeAtomically(const QString &path, const QByteArray &bytes)
{
    // The file appears under its name only once it is all there; a failed export leaves nothing.
    // The program's folder is the user's alone: writeChecked tells why when it is not there.
    makePrivateFolder(QFileInfo(path).absolutePath());
    return writeChecked(path, bytes).error;
}

QString FileUtils::textToPDF(const QString &languageId, const QString &text, int *tooLongPages)
{
    const QString path = newExportPath(u".pdf"_s);
    if (path.isEmpty())
        return {};
    TextFingerprint line(u"'"_s);
    line += text;
    line += u"' write pdf:"_s + path + u", lang:"_s + languageId;
    LoggerUtils::d(line);
    QString error;
    const QString asset = pdfFontAsset(languageId);
    if (const auto font = loadPdfFont(asset, &error)) {
        QList<QFont> fallbacks;
        for (const QString &fallbackAsset : pdfFallbackAssets(asset)) {
            const auto fallback = loadPdfFont(fallbackAsset, &error);
            if (!fallback)
                break;
            fallbacks.append(*fallback);
        }
        if (error.isEmpty()) {
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            if (const auto refusal = writePdf(pdf, *font, _splitSentence(text), fallbacks)) {
                error = refusal->reason;
                if (tooLongPages && refusal->pages > PdfLayout::kMaxPages)
                    *tooLongPages = refusal->pages;
            } else {
                error = writeAtomically(path, pdf.data());
            }
        }
    }
    if (!error.isEmpty()) {
        LoggerUtils::d(u"write pdf failed: "_s + error);
        return {};
    }
    LoggerUtils::d(u"write pdf success:"_s + path);
    return path;
}

QString FileUtils::textToBytesFile(const QString &suffix, const QString &word, const QString &text,
                                   const QByteArray &bytes)
{
    const QString path = newExportPath(suffix);
    if (path.isEmpty())
        return {};
    TextFingerprint line(u"'"_s);
    line += text;
    line += u"' write "_s + word + u":"_s + path;
    LoggerUtils::d(line);
    const QString error = writeAtomically(path, bytes);
    if (!error.isEmpty()) {
        LoggerUtils::d(u"write "_s + word + u" failed: "_s + error);
        return {};
    }
    LoggerUtils::d(u"write "_s + word + u" success:"_s + path);
    return path;
}

QString FileUtils::textToRTF(const QString &text)
{
    return textToBytesFile(u".rtf"_s, u"rtf"_s, text, rtfDocument(text));
}

QString FileUtils::textToTXT(const QString &text)
{
    return textToBytesFile(u".txt"_s, u"txt"_s, text, text.toUtf8());
}

} // namespace scrivio
