// What typing a 1 KB scan into another program costs, through libxdo on the X display of
// DISPLAY: from the call until every keystroke is sent (the keymap is restored after that), and
// until a text field of this program, holding the focus, shows the whole scan. Scans of German
// text, whose few letters outside a US keymap take one batch of spare keys, of Japanese text,
// and of CJK characters all different, which take several batches.
// Run under an X server of its own: xvfb-run -a build/benchmarks/bench_typing
#include "median.h"
#include "xdo_text_injector.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString kilobyteOf(const QString &sentence)
{
    QString text;
    while ((text + sentence).toUtf8().size() <= 1024)
        text += sentence;
    return text;
}

// The worst case: more different characters than the spare keys hold, so several batches.
QString distinctCjk(int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += QChar(char16_t(0x4E00 + 7 * index));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    scrivio::XdoTextInjector injector;
    if (injector.support() != scrivio::platform::TextInjector::Support::Supported) {
        std::fputs("bench_typing: typing cannot work here; run it under xvfb-run with libxdo3 installed\n", stderr);
        return 1;
    }
    QPlainTextEdit field;
    field.resize(800, 600);
    field.show();
    field.activateWindow();
    if (!QTest::qWaitForWindowActive(&field))
        return 1;

    const struct {
        const char *name;
        QString text;
    } scans[] = {
        {"German", kilobyteOf(u"Ein Stück Text mit Umlauten: Äpfel, Öl, Übermut, Grüße. "_s)},
        {"Japanese", kilobyteOf(u"日本語のテキストもスキャンできます。漢字と仮名が混ざった文章です。"_s)},
        {"CJK, every character different", distinctCjk(341)},
    };
    bool allShown = true;
    for (const auto &scan : scans) {
        std::vector<double> sent;
        const double shownMillis = medianMillis(
            5,
            [&] {
                field.clear();
                QElapsedTimer timer;
                timer.start();
                QCoro::waitFor(injector.type(scan.text));
                sent.push_back(timer.nsecsElapsed() / 1e6);
                while (field.toPlainText() != scan.text && timer.elapsed() < 20000)
                    QTest::qWait(5);
                allShown = allShown && field.toPlainText() == scan.text;
            },
            [] { QTest::qWait(300); });
        std::sort(sent.begin(), sent.end());
        std::fprintf(stderr, "1 KB of %s (%lld characters): sent in %.0f ms, shown in %.0f ms (medians of 5)\n",
                     scan.name, static_cast<long long>(scan.text.size()), sent[sent.size() / 2], shownMillis);
    }
    if (!allShown)
        std::fputs("bench_typing: the text field did not show every scan as it was sent\n", stderr);
    return allShown ? 0 : 1;
}
