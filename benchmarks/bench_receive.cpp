// What receiving one scan costs the UI thread: a 1 KB frame (start marker, 50 notifications
// of 20 bytes, end marker) handled by the pen link and appended to the scanned text, once
// with the text empty and once with 1 MB already in it. Log lines go to a temporary
// Documents folder; run with >/dev/null to leave the console out.
#include "fake_ble_central.h"
#include "fakes.h"
#include "median.h"
#include "scrivio/service_registry.h"
#include "state/ble_result_provider.h"
#include "utils/ble/windows_ble2.h"
#include "utils/log_writer.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

const QString kPen = u"AA:BB:CC:DD:EE:01"_s;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir documents;
    ServiceRegistry::instance().add<platform::DocumentsFolder>(
        std::make_shared<test::FakeDocumentsFolder>(documents.path()));
    auto central = std::make_shared<test::FakeBleCentral>();
    ServiceRegistry::instance().add<platform::BleCentral>(central);

    QWidget context;
    auto *result = new BLEResultProvider(&context);
    // The text area shows the document, as on the home screen.
    ScannedTextArea textArea(&context);
    textArea.bind(result);
    context.resize(1000, 700);
    context.show();

    WindowsBle2 link;
    // The scans reach the scanned text as the app root wires them.
    QObject::connect(&link, &BLEAbs::scanReceived, result, &BLEResultProvider::updateState);
    QCoreApplication::processEvents();
    QCoro::waitFor(link.checkBLE());
    central->advertise(kPen, u"Scrivio"_s);
    central->reportConnection(kPen, true);

    const QByteArray chunk(20, 'a');
    const auto receiveFrame = [&] {
        central->notify(kPen, "[START]");
        for (int i = 0; i < 50; ++i)
            central->notify(kPen, chunk);
        central->notify(kPen, "[END]");
    };

    constexpr int kFrames = 60;
    const auto measure = [&](qsizetype preloadBytes) {
        // Earlier scans: words and spaces without line breaks, as the pen delivers them.
        result->textModel()->clear();
        const QString scan = u"The quick brown fox jumps over the lazy dog. "_s.repeated(23);
        while (result->textModel()->characterCount() < preloadBytes)
            result->updateState(scan);
        QCoreApplication::processEvents();
        // Between two scans the text area catches up, as it does between two real ones.
        const double millis = medianMillis(kFrames, receiveFrame, [] { QCoreApplication::processEvents(); });
        LogWriter::instance().flush();
        return millis * 1000;
    };

    const qsizetype sizes[] = {0, qsizetype{1024} * 1024};
    for (qsizetype size : sizes) {
        QElapsedTimer total;
        total.start();
        const double median = measure(size);
        std::fprintf(stderr, "1 KB frame appended to a text of %7lld bytes: median %8.0f us (%lld ms in all)\n",
                     static_cast<long long>(size), median, static_cast<long long>(total.elapsed()));
    }
    return 0;
}
