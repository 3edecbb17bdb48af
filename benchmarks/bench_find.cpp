// What one keystroke in the find bar costs the UI thread with 10 MB of scanned text (or the MB
// given), in soft-joined paragraphs as a saved session loads: the key that finds a match near the
// caret, one that finds it only after going round the whole text, one that finds nothing, and one
// typed on after nothing was found. Each alone, and with the event loop's next pass: the
// repaint, and the first slice of the count. Beside them QTextDocument::find for the far match,
// the floor of a search that walks the text. Then the count of the matches that follows a key:
// how long until it is shown, and the longest the event loop waited for one slice of it.
#include "median.h"
#include "state/scanned_text_document.h"
#include "widgets/find_bar.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// Scans of ordinary words, each ending in a space, a line break now and then.
QString scannedText(qsizetype size)
{
    const QStringList words{u"the"_s,  u"reading"_s, u"pen"_s,   u"scans"_s, u"a"_s,     u"line"_s,
                            u"of"_s,   u"printed"_s, u"text"_s,  u"and"_s,   u"sends"_s, u"it"_s,
                            u"to"_s,   u"program"_s, u"which"_s, u"shows"_s, u"reads"_s, u"aloud"_s,
                            u"kept"_s, u"for"_s,     u"later"_s, u"with"_s,  u"every"_s, u"scan"_s};
    QRandomGenerator random(7);
    QString text;
    text.reserve(size + 100);
    while (text.size() < size) {
        for (int word = 0; word < 12; ++word)
            text += words.at(random.bounded(int(words.size()))) + u' ';
        if (random.bounded(40) == 0)
            text += u'\n';
    }
    return text;
}

// The time of the key that completes typed in the field, from the caret at from, with the
// repaint it causes; the text before it typed first, not timed.
struct KeyCost {
    double key;      // the key alone: the search, the selection, the view scrolled
    double withPass; // and the event loop's next pass
};

KeyCost keyCost(ScannedTextArea &area, QLineEdit *field, FindBar &bar, int from, const QString &typed)
{
    const auto typeTheStart = [&] {
        field->clear();
        QTextCursor caret(area.document());
        caret.setPosition(from);
        area.setTextCursor(caret);
        bar.open();
        QTest::keyClicks(field, typed.chopped(1));
        QTest::qWait(50); // the count of what was typed first done or dropped
    };
    typeTheStart();
    std::vector<double> keys;
    const double withPass = medianMillis(
        15,
        [&] {
            QElapsedTimer key;
            key.start();
            QTest::keyClick(field, typed.back().toLatin1());
            keys.push_back(key.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
        },
        typeTheStart);
    std::sort(keys.begin(), keys.end());
    return {keys[keys.size() / 2], withPass};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *area = new ScannedTextArea;
    // The size in MB may be given, to see the costs stay flat as the text grows.
    const int megabytes = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QString text = scannedText(qsizetype(megabytes) * 1024 * 1024);
    const qsizetype middle = text.size() / 2;
    // Words no scan has: one shortly after the middle, one shortly before it.
    text.insert(middle + 300, u"zebra "_s);
    text.insert(middle - 300, u"yak "_s);
    scanned_text::load(area->document(), text);
    auto bar = new FindBar(area);
    layout->addWidget(bar);
    layout->addWidget(area);
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *field = bar->findChild<QLineEdit *>(u"findField"_s);
    QTextDocument *document = area->document();
    const int caret = scanned_text::documentPosition(document, int(middle));
    std::fprintf(stderr, "%.1f MB of text, %d paragraphs\n", text.size() / 1048576.0, document->blockCount());

    bar->open();
    const KeyCost near = keyCost(*area, field, *bar, caret, u"zebr"_s);
    const KeyCost far = keyCost(*area, field, *bar, caret, u"yak"_s);
    const KeyCost none = keyCost(*area, field, *bar, caret, u"penq"_s);
    const KeyCost onAfterNone = keyCost(*area, field, *bar, caret, u"penqx"_s);
    const double floor = medianMillis(15, [&] {
        QTextCursor from(document);
        from.setPosition(caret);
        QTextCursor found = document->find(u"yak"_s, from);
        if (found.isNull())
            found = document->find(u"yak"_s, QTextCursor(document));
    });
    const auto print = [](const char *what, const KeyCost &cost) {
        std::fprintf(stderr, "one key, %s: %.2f ms, with the next pass %.2f ms\n", what, cost.key, cost.withPass);
    };
    print("the match 300 characters on", near);
    print("the match round the whole text", far);
    std::fprintf(stderr, "  (QTextDocument::find alone, the same way round: %.2f ms)\n", floor);
    print("nothing found", none);
    print("typed on after nothing was found", onAfterNone);
    std::fputs("(medians of 15)\n", stderr);

    // The count after a key: a common word, counted in slices between other events.
    auto *status = bar->findChild<QLabel *>(u"findStatus"_s);
    std::vector<double> counts;
    double longestWait = 0;
    for (int run = 0; run < 5; ++run) {
        field->clear();
        QTextCursor start(document);
        start.setPosition(caret);
        area->setTextCursor(start);
        bar->open();
        QTest::keyClicks(field, u"pe"_s);
        QElapsedTimer sinceKey;
        sinceKey.start();
        QTest::keyClick(field, 'n');
        QElapsedTimer tick;
        tick.start();
        while (status->text().isEmpty()) {
            QCoreApplication::processEvents();
            longestWait = std::max(longestWait, tick.nsecsElapsed() / 1e6);
            tick.restart();
        }
        counts.push_back(sinceKey.nsecsElapsed() / 1e6);
    }
    std::sort(counts.begin(), counts.end());
    std::fprintf(stderr,
                 "the count of \"pen\" (%s): shown %.0f ms after the key (median of 5), the event loop "
                 "kept waiting %.1f ms at most\n",
                 qPrintable(status->text()), counts[counts.size() / 2], longestWait);
    return 0;
}
