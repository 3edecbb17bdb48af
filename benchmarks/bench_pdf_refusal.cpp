// What refusing a text too long for a PDF costs, from the call to the refusal: 10 MB of text in
// sentences and in one sentence without an end, and 1 MB of sentences.
#include "fakes.h"
#include "median.h"
#include "scrivio/file_asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/file_utils.h"
#include "utils/log_writer.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

void measure(const char *name, const QString &sentence, qsizetype bytes)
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

    const qsizetype megabyte = qsizetype{1024} * 1024;
    measure("PDF, 10 MB of sentences", u"Scanning pens read printed lines and send them on. "_s, 10 * megabyte);
    measure("PDF, 10 MB in one sentence", u"scanning pens read printed lines and send them on "_s, 10 * megabyte);
    measure("PDF, 1 MB of sentences", u"Scanning pens read printed lines and send them on. "_s, megabyte);
    return 0;
}
