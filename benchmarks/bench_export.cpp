// What an export costs, from the call to the file on disk: 1 MB of text to TXT and to RTF,
// and a text that fills 20 PDF pages; and what refusing a text too long for a PDF costs, from
// the call to the refusal: 10 MB in sentences and in one sentence without an end, and 1 MB.
// Files go to a temporary Documents folder.
#include "fakes.h"
#include "median.h"
#include "scrivio/file_asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/file_utils.h"
#include "utils/log_writer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

double exportMillis(int runs, const std::function<QString()> &exportOnce)
{
    return medianMillis(
        runs,
        [&] {
            if (exportOnce().isEmpty())
                std::fprintf(stderr, "export failed\n");
        },
        [] { LogWriter::instance().flush(); }); // the log line holds the whole text: not part of the export
}

void measureRefusal(const char *name, const QString &sentence, qsizetype bytes)
{
    const QString text = sentence.repeated(bytes / sentence.toUtf8().size());
    int pages = 0;
    const double millis = medianMillis(
        5,
        [&] {
            if (!FileUtils::textToPDF(u"en-US"_s, text, &pages).isEmpty() || pages == 0)
                std::fprintf(stderr, "not refused as too long\n");
        },
        [] { LogWriter::instance().flush(); });
    std::fprintf(stderr, "%s: refused (%d pages) in median %.1f ms\n", name, pages, millis);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir documents;
    ServiceRegistry::instance().add<platform::DocumentsFolder>(
        std::make_shared<test::FakeDocumentsFolder>(documents.path()));
    ServiceRegistry::instance().add<platform::AssetBundle>(
        std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_ASSETS_ROOT)));

    const QString sentence = u"Scanning pens read printed lines, and Grüße travel along. "_s;
    const QString megabyte = sentence.repeated(qsizetype{1024} * 1024 / sentence.toUtf8().size());
    // 20 full pages: sentences of about seven lines each, one paragraph per sentence.
    const QString longSentence = u"the pen reads a line of print and sends it on "_s.repeated(10) + u". "_s;
    const QString twentyPages = longSentence.repeated(
        qEnvironmentVariableIntValue("SENTENCES") > 0 ? qEnvironmentVariableIntValue("SENTENCES") : 176);

    std::fprintf(stderr, "TXT, 1 MB:      median %.1f ms\n",
                 exportMillis(9, [&] { return FileUtils::textToTXT(megabyte); }));
    std::fprintf(stderr, "RTF, 1 MB:      median %.1f ms\n",
                 exportMillis(9, [&] { return FileUtils::textToRTF(megabyte); }));
    QString pdf;
    const double pdfMillis = exportMillis(5, [&] { return pdf = FileUtils::textToPDF(u"en-US"_s, twentyPages); });
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished();
    const QString pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(info.readAll())).captured(1);
    std::fprintf(stderr, "PDF, %s pages:  median %.1f ms\n", qPrintable(pages), pdfMillis);

    const qsizetype bytes = qsizetype{1024} * 1024;
    measureRefusal("PDF, 10 MB of sentences", u"Scanning pens read printed lines and send them on. "_s, 10 * bytes);
    measureRefusal("PDF, 10 MB in one sentence", u"scanning pens read printed lines and send them on "_s, 10 * bytes);
    measureRefusal("PDF, 1 MB of sentences", u"Scanning pens read printed lines and send them on. "_s, bytes);
    return 0;
}
