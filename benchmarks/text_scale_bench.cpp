#include "text_scale_bench.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace scrivio::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeystrokes = 41;
constexpr auto kFloodLength = std::chrono::milliseconds(2000);
constexpr auto kFloodScanEvery = std::chrono::milliseconds(10);
// Not a multiple of the scan period, so that keys fall at every point of a scan's handling.
constexpr auto kFloodKeyEvery = std::chrono::milliseconds(7);
constexpr int kSmallScans = 100;

double millisBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

long peakRssKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Sends one typed "a" to the area; answers when the press has been handled.
void pressKey(QPlainTextEdit *area)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(area, &press);
}

void releaseKey(QPlainTextEdit *area)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(area, &release);
}

// Counts the widgets painted, of any window.
class PaintCounter : public QObject {
public:
    PaintCounter()
        : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until what a change left to draw has been drawn: the window system
// asks for a repaint a few milliseconds after the change (on its own timer), not at once. A
// change that shows nothing is given up on after a while.
void waitForPaint()
{
    static const PaintCounter *counter = new PaintCounter;
    const int before = counter->paints;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(40);
    while (counter->paints == before && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// A key press or a scan that is due at a time: posted by the flood's feeder thread when due,
// as the window system and the Bluetooth stack would, and handled whenever the UI thread
// gets to it.
const QEvent::Type kDueKey = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kDueScan = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kFloodEnd = static_cast<QEvent::Type>(QEvent::registerEventType());

struct DueEvent : QEvent {
    DueEvent(Type type, Clock::time_point dueAt, int number)
        : QEvent(type)
        , due(dueAt)
        , index(number)
    {
    }
    Clock::time_point due;
    int index;
};

class FloodReceiver : public QObject {
public:
    FloodReceiver(const Subject &subject, QEventLoop &loop)
        : m_subject(subject)
        , m_loop(loop)
    {
    }

    std::vector<double> keyMillis;
    int scans = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == kDueKey) {
            pressKey(m_subject.area);
            keyMillis.push_back(millisBetween(static_cast<DueEvent *>(event)->due, Clock::now()));
            releaseKey(m_subject.area);
            return true;
        }
        if (event->type() == kDueScan) {
            m_subject.deliverScan(scanText(static_cast<DueEvent *>(event)->index));
            ++scans;
            return true;
        }
        if (event->type() == kFloodEnd) {
            m_loop.quit();
            return true;
        }
        return QObject::event(event);
    }

private:
    const Subject &m_subject;
    QEventLoop &m_loop;
};

void measureKeystrokes(const Subject &subject, Figures &figures)
{
    int changes = 0;
    const auto counter = QObject::connect(subject.document, &QTextDocument::contentsChanged, [&] { ++changes; });
    std::vector<double> handled;
    for (int i = 0; i < kKeystrokes; ++i) {
        const auto start = Clock::now();
        pressKey(subject.area);
        handled.push_back(millisBetween(start, Clock::now()));
        releaseKey(subject.area);
        waitForPaint();
        subject.settle();
    }
    QObject::disconnect(counter);
    if (changes < kKeystrokes)
        std::fprintf(stderr, "warning: %d of %d key presses changed the text\n", changes, kKeystrokes);
    figures.keystrokeMillis = median(handled);
}

void measureFlood(const Subject &subject, Figures &figures)
{
    QEventLoop loop;
    FloodReceiver receiver(subject, loop);
    const auto start = Clock::now() + std::chrono::milliseconds(20);
    std::thread feeder([&] {
        auto nextScan = start;
        auto nextKey = start + std::chrono::milliseconds(3);
        int scans = 0;
        int keys = 0;
        const auto end = start + kFloodLength;
        while (nextScan < end || nextKey < end) {
            const bool key = nextKey < nextScan;
            const auto due = key ? nextKey : nextScan;
            std::this_thread::sleep_until(due);
            if (key) {
                QCoreApplication::postEvent(&receiver, new DueEvent(kDueKey, due, keys++));
                nextKey += kFloodKeyEvery;
            } else {
                QCoreApplication::postEvent(&receiver, new DueEvent(kDueScan, due, scans++));
                nextScan += kFloodScanEvery;
            }
        }
        QCoreApplication::postEvent(&receiver, new DueEvent(kFloodEnd, end, 0));
    });
    loop.exec();
    feeder.join();
    figures.floodKeys = static_cast<int>(receiver.keyMillis.size());
    figures.floodScans = receiver.scans;
    figures.floodWorstMillis =
        receiver.keyMillis.empty() ? 0 : *std::max_element(receiver.keyMillis.begin(), receiver.keyMillis.end());
    figures.floodMedianMillis = median(receiver.keyMillis);
}

void measureSmallScans(const Subject &subject, Figures &figures)
{
    subject.settle();
    const double before = threadCpuMicros();
    for (int i = 0; i < kSmallScans; ++i) {
        subject.deliverScan(scanText(i));
        waitForPaint();
    }
    figures.cpuMicrosPerScan = (threadCpuMicros() - before) / kSmallScans;
}

} // namespace

Options parseOptions(int argc, char **argv, const char *program)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            options.sizeMegabytes = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size-kb") == 0 && i + 1 < argc) {
            options.sizeKilobytes = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.out = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--line-spacing") == 0 && i + 1 < argc) {
            options.lineSpacing = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--size MEGABYTES] [--size-kb KILOBYTES] [--out FILE] [--line-spacing FACTOR]\n",
                         program);
            std::exit(2);
        }
    }
    return options;
}

QString sampleText(qsizetype characters, int paragraphLength)
{
    const QString sentence =
        u"Reading pens read printed text line by line, and Scrivio keeps all of it: Größe, Übung, café."_s;
    QString text;
    text.reserve(characters + sentence.size() + 16);
    qsizetype paragraphStart = 0;
    for (int i = 0; text.size() < characters; ++i) {
        if (!text.isEmpty()) {
            const bool breakHere = paragraphLength > 0 && text.size() - paragraphStart >= paragraphLength;
            text += breakHere ? u'\n' : u' ';
            if (breakHere)
                paragraphStart = text.size();
        }
        text += u"Scan "_s + QString::number(i) + u". "_s + sentence;
    }
    text.truncate(characters);
    return text;
}

QString scanText(int i)
{
    return u"Scan %1 of the flood: a line of a printed page, read by the pen as the reader moves it along the "
           "words, then sent to the computer in small notifications, as it comes in. End."_s.arg(i, 4, 10, QChar(u'0'));
}

Figures measure(const Subject &subject)
{
    subject.area->activateWindow();
    subject.area->setFocus();
    subject.area->moveCursor(QTextCursor::End);
    subject.settle();
    Figures figures;
    measureKeystrokes(subject, figures);
    subject.settle();
    measureFlood(subject, figures);
    measureSmallScans(subject, figures);
    figures.peakRssKilobytes = peakRssKilobytes();
    return figures;
}

void report(const char *side, const Options &options, const Figures &figures)
{
    std::fprintf(stderr,
                 "%s, %d MB %d KB: keystroke median %.3f ms; under a flood of %d scans worst key "
                 "%.2f ms, median %.2f ms of %d keys; %.1f us main-thread CPU per scan; peak RSS %.1f MB\n",
                 side, options.sizeMegabytes, options.sizeKilobytes, figures.keystrokeMillis, figures.floodScans,
                 figures.floodWorstMillis, figures.floodMedianMillis, figures.floodKeys, figures.cpuMicrosPerScan,
                 figures.peakRssKilobytes / 1024.0);
    if (options.out.isEmpty())
        return;
    QFile file(options.out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.out));
        std::exit(1);
    }
    const QByteArray line =
        u"keystroke_ms %1 flood_worst_ms %2 flood_median_ms %3 cpu_us_per_scan %4 peak_rss_kb %5\n"_s
            .arg(figures.keystrokeMillis)
            .arg(figures.floodWorstMillis)
            .arg(figures.floodMedianMillis)
            .arg(figures.cpuMicrosPerScan)
            .arg(figures.peakRssKilobytes)
            .toUtf8();
    if (file.write(line) != line.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.out));
        std::exit(1);
    }
}

} // namespace scrivio::bench
