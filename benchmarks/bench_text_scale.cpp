// How Scrivio's home screen holds up as the scanned text grows, beside bench_text_floor (a
// bare QPlainTextEdit of the same shape): a keystroke in the text area with the given size of
// text restored from the saved session (every listener of the change runs, as in the real
// program), the worst keystroke while a scan of about 200 characters arrives through the pen
// link every 10 ms, the main thread's CPU time for 100 such scans, and the process's peak
// memory. Run all sizes, each in a process of its own so that the peaks do not mix, with
//   benchmarks/text_scale.sh [BUILD_DIR]    (under half a minute; BUILD_DIR defaults to build/)
// or one size by hand: bench_text_scale --size 10 (or --size-kb 10) [--out FILE]
// [--line-spacing 1.5] >/dev/null (the log lines go to standard output, the figures to standard
// error and FILE).
#include "home_screen_fixture.h"
#include "my_app.h"
#include "page/home_page.h"
#include "saved_session_fixture.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "text_scale_bench.h"
#include "utils/log_writer.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

const QString kPen = u"pen"_s;

} // namespace

int main(int argc, char **argv)
{
    const bench::Options options = bench::parseOptions(argc, argv, "bench_text_scale");
    QTemporaryDir documents;
    const QString appData = documents.filePath(u"data"_s);
    if (options.characters() > 0
        && (!QDir().mkpath(appData)
            || !bench::writeSavedSession(QDir(appData).filePath(QLatin1String(session_file::kFileName)),
                                         options.characters(), argc, argv))) {
        std::fprintf(stderr, "cannot prepare the saved session\n");
        return 1;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto central = bench::addHomeScreenFakes(documents.path(), appData);
    MyApp root(AppOptions{std::chrono::milliseconds(1)});
    bench::openHomeWithPen(root, *central, kPen);
    QCoreApplication::processEvents();

    BLEResultProvider *result = root.bleResultProvider();
    QTextDocument *document = result->textModel();
    const qsizetype restored = scanned_text::textLength(document);
    if (restored < options.characters()) {
        std::fprintf(stderr, "the session restored %lld characters only\n", static_cast<long long>(restored));
        return 1;
    }
    auto *area = root.findChild<ScannedTextArea *>(u"scannedText"_s);
    if (!area) {
        std::fprintf(stderr, "the home screen has no text area\n");
        return 1;
    }
    if (options.lineSpacing != 1.0) {
        // As the Reading screen changes it: every line laid out again as it is next shown.
        QElapsedTimer timer;
        timer.start();
        area->setLineSpacing(options.lineSpacing);
        QCoreApplication::processEvents();
        std::fprintf(stderr, "Scrivio: line spacing %.2f set in %.1f ms\n", options.lineSpacing,
                     timer.nsecsElapsed() / 1e6);
    }

    // A scan as the pen sends it: a start marker, notifications of 20 bytes, an end marker.
    const auto throughPen = [&](const QString &scan) {
        const QByteArray bytes = scan.toUtf8();
        central->notify(kPen, "[START]");
        for (qsizetype at = 0; at < bytes.size(); at += 20)
            central->notify(kPen, bytes.mid(at, 20));
        central->notify(kPen, "[END]");
    };
    std::function<void(const QString &)> deliverScan = throughPen;
    const qsizetype before = scanned_text::textLength(document);
    throughPen(bench::scanText(0));
    if (scanned_text::textLength(document) <= before) {
        std::fprintf(stderr, "warning: the pen link did not take the scan; scans go to updateState directly\n");
        deliverScan = [result](const QString &scan) { result->updateState(scan); };
    }

    const auto settle = [] {
        QCoreApplication::processEvents();
        LogWriter::instance().flush();
    };
    const bench::Figures figures = bench::measure({area, document, deliverScan, settle});
    bench::report("Scrivio", options, figures);
    return 0;
}
