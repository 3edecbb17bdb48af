// The scan library at 100,000 scans of about 500 bytes (mixed languages, some CJK, over 400
// days): what keeping one more scan costs the UI thread, how soon the history and a search show
// their first page, and that paging through the history keeps memory flat.
#include "median.h"
#include "state/scan_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

constexpr int kScans = 100000;
constexpr int kPage = 50;

const QStringList kLatin{u"the"_s,     u"reading"_s, u"pen"_s,      u"scanned"_s, u"line"_s,   u"chapter"_s,
                         u"library"_s, u"history"_s, u"garden"_s,   u"river"_s,   u"window"_s, u"morning"_s,
                         u"café"_s,    u"über"_s,    u"naïve"_s,    u"señor"_s,   u"market"_s, u"letter"_s,
                         u"table"_s,   u"silver"_s,  u"question"_s, u"answer"_s,  u"summer"_s, u"mountain"_s};
const QStringList kCjk{u"日本語"_s, u"テキスト"_s, u"読む"_s, u"東京"_s, u"図書館"_s, u"学校"_s, u"先生"_s, u"今日"_s};

// The kilobytes this process holds now and at most since the peak was last reset.
std::pair<long, long> residentKb()
{
    QFile status(u"/proc/self/status"_s);
    long now = 0;
    long peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return {now, peak};
}

void resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

LibraryScan scanNumber(int i, QRandomGenerator &random, const QDateTime &newest)
{
    LibraryScan scan;
    scan.id = i + 1;
    // Oldest first, over 400 days.
    scan.time = newest.addSecs(-qint64(kScans - i) * 400 * 86400 / kScans);
    scan.utcOffset = 3600;
    scan.deviceId = u"AA:BB:CC:DD:EE:FF"_s;
    scan.deviceName = u"Pen"_s;
    const bool cjk = i % 10 == 0;
    scan.languageId = cjk ? u"ja-JP"_s : (i % 3 == 0 ? u"fr-FR"_s : u"en-US"_s);
    QString text;
    while (text.toUtf8().size() < 500) {
        if (cjk)
            text += kCjk.at(random.bounded(kCjk.size()));
        else
            text += kLatin.at(random.bounded(kLatin.size())) + u' ';
    }
    if (i % 20000 == 7 || i % 20000 == 10)
        text += cjk ? u"鳥"_s : u" quokkaphile"_s; // rare: in five scans each
    scan.text = text;
    return scan;
}

void report(const char *what, double millis, const char *target = "")
{
    std::printf("%-48s %8.2f ms %s\n", what, millis, target);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A folder given on the command line keeps the library there, built once; else a temporary one.
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = QDir(folder).filePath(u"scans.sqlite"_s);
    const bool build = !QFileInfo::exists(path);
    const QDateTime newest(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());

    QElapsedTimer built;
    built.start();
    if (build) {
        ScanLibrary library(path);
        QRandomGenerator random(42);
        QList<LibraryScan> batch;
        for (int i = 0; i < kScans; ++i) {
            batch.append(scanNumber(i, random, newest));
            if (batch.size() == 5000 || i == kScans - 1) {
                if (!library.restore(batch)) {
                    std::fprintf(stderr, "could not build the library\n");
                    return 1;
                }
                batch.clear();
            }
        }
    }
    std::printf("built %d scans in %.1f s, file %.1f MB\n", kScans, built.elapsed() / 1000.0,
                QFileInfo(path).size() / 1e6);

    double openFirstPage = medianMillis(7, [&] {
        ScanLibrary library(path);
        if (library.page({}, std::nullopt, kPage).size() != kPage)
            std::fprintf(stderr, "short first page\n");
    });
    report("open + first page of the history", openFirstPage, "(target < 100)");

    ScanLibrary library(path);
    const QDate someDay = newest.addDays(-123).date();
    const struct {
        const char *what;
        ScanFilter filter;
    } searches[] = {
        {"first page, no query", {}},
        {"first page, search a common word (\"garden\")", {u"garden"_s, std::nullopt, {}}},
        {"first page, search a word prefix (\"gard\")", {u"gard"_s, std::nullopt, {}}},
        {"first page, search a rare word (5 scans)", {u"quokkaphile"_s, std::nullopt, {}}},
        {"first page, search CJK substring (\"テキスト\")", {u"テキスト"_s, std::nullopt, {}}},
        {"first page, search a single kanji (\"館\")", {u"館"_s, std::nullopt, {}}},
        {"first page, two words (\"cafe river\")", {u"cafe river"_s, std::nullopt, {}}},
        {"first page, a rare kanji (\"鳥\", 5 scans)", {u"鳥"_s, std::nullopt, {}}},
        {"first page, a day", {{}, someDay, {}}},
        {"first page, a day and a word", {u"river"_s, someDay, {}}},
        {"first page, a language and a word", {u"river"_s, std::nullopt, u"fr-FR"_s}},
    };
    for (const auto &search : searches) {
        int found = 0;
        const double millis = medianMillis(9, [&] { found = library.page(search.filter, std::nullopt, kPage).size(); });
        std::printf("%-48s %8.2f ms (%d hits)%s\n", search.what, millis, found,
                    search.filter.query.isEmpty() ? "" : " (target < 50)");
    }
    {
        QElapsedTimer timer;
        timer.start();
        const int all = library.count({u"garden"_s, std::nullopt, {}});
        std::printf("%-48s %8.2f ms (%d)\n", "count of a common word", timer.nsecsElapsed() / 1e6, all);
    }

    QRandomGenerator random(7);
    const double journal = medianMillis(51, [&] { library.journal(scanNumber(kScans, random, newest)); });
    report("journal() one more scan (synchronous FULL)", journal);

    // Memory: a library opened afresh, its first page, then 2,000 scans paged 50 at a time.
    {
        ScanLibrary fresh(path);
        resetPeak();
        QList<ScanHit> page = fresh.page({}, std::nullopt, kPage);
        const auto [firstNow, firstPeak] = residentKb();
        for (int paged = page.size(); paged < 2000 && !page.isEmpty(); paged += page.size())
            page = fresh.page({}, page.last().scan.id, kPage);
        const auto [pagedNow, pagedPeak] = residentKb();
        for (int paged = 2000; paged < 20000 && !page.isEmpty(); paged += page.size())
            page = fresh.page({}, page.last().scan.id, kPage);
        const auto [farNow, farPeak] = residentKb();
        std::printf("peak RSS after the first page: %ld kB (now %ld kB)\n", firstPeak, firstNow);
        std::printf("peak RSS after paging 2,000 scans: %ld kB (now %ld kB)\n", pagedPeak, pagedNow);
        std::printf("peak RSS after paging 20,000 scans: %ld kB (now %ld kB)\n", farPeak, farNow);
    }
    // Last, as it empties the library: forgetting every scan (and vacuuming the file).
    if (build) {
        QElapsedTimer timer;
        timer.start();
        library.forgetAll();
        std::printf("%-48s %8.0f ms, file %.1f MB\n", "forgetAll() of 100,000 scans", timer.nsecsElapsed() / 1e6,
                    QFileInfo(path).size() / 1e6);
    }
    return 0;
}
