// What the home screen costs the UI thread with 1 MB of scanned text: one keystroke in the
// text area, and the arrival of one scan from the pen, each with the repaint that follows,
// the log lines, and the saved session taking note of the change; then the saving of that
// session: the copy of the text on the UI thread, and the write on the writer thread. Run
// with >/dev/null.
#include "home_screen_fixture.h"
#include "median.h"
#include "my_app.h"
#include "page/home_page.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "state/session_file.h"
#include "utils/log_writer.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// The action with the layout and repaint it causes; the log writer's disk work, which is not
// the UI thread's, is left out.
double uiMillis(const std::function<void()> &action)
{
    return medianMillis(
        30,
        [&] {
            action();
            QCoreApplication::processEvents();
        },
        [] { LogWriter::instance().flush(); });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir documents;
    const auto central = bench::addHomeScreenFakes(documents.path(), documents.filePath(u"data"_s));
    MyApp root(AppOptions{std::chrono::milliseconds(1)});
    bench::openHomeWithPen(root, *central, u"pen"_s);

    const QString scan = u"The quick brown fox jumps over the lazy dog. "_s.repeated(23);
    BLEResultProvider *text = root.bleResultProvider();
    while (text->textModel()->characterCount() < 1024 * 1024)
        text->updateState(scan);
    QCoreApplication::processEvents();
    auto *area = root.findChild<ScannedTextArea *>(u"scannedText"_s);
    area->setFocus();
    area->moveCursor(QTextCursor::End);

    const double keystroke = uiMillis([&] { QTest::keyClick(area, Qt::Key_A); });
    const double arrival = uiMillis([&] {
        central->notify(u"pen"_s, "[START]");
        central->notify(u"pen"_s, "A scan of some twenty");
        central->notify(u"pen"_s, "[END]");
    });
    std::fprintf(stderr, "with 1 MB of text: keystroke median %.2f ms, scan arrival median %.2f ms\n", keystroke,
                 arrival);

    QString copy;
    const double snapshot = medianMillis(30, [&] { copy = scanned_text::text(text->textModel()); });
    const QString path = documents.filePath(u"data/scanned_text.json"_s);
    const double write = medianMillis(10, [&] { session_file::save(path, copy); });
    std::fprintf(stderr,
                 "saving the session: text copied on the UI thread median %.2f ms, written (writer thread) "
                 "median %.2f ms\n",
                 snapshot, write);
    return 0;
}
