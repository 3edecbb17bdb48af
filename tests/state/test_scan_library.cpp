/*
 * Tests ScanLibrary, a store of scans in an SQLite file, through its public calls on real files
 * rather than mocks. A test opens a library in a temporary folder, journals or restores scans,
 * then compares what pages, counts, signals and sometimes the raw bytes on disk say. Opened
 * bundles a library with spies on its two signals, so a test can check what was told as well as
 * what was returned. Several tests close one library and open another on the same path, which
 * shows what reached the file. The folder is shared by the whole run and emptied between tests, so
 * the ids in a test start afresh.
 */
#include "raw_database.h"
#include "small_disk.h"
#include "state/scan_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Problem = ScanLibrary::Problem;
using test::RawDatabase;

// Lets Retention be a column type of the retention() table, where QTest stores and fetches it as a
// QVariant. It has to stand at global scope.
Q_DECLARE_METATYPE(scrivio::Retention)

namespace {

// A fixed instant in UTC, so no result depends on the date of the run or the time zone of the
// machine.
const QDateTime kNoon = QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

// The id is not set here: journal() returns the one given, and tests that call restore() or
// compare whole scans fill it in themselves. The offset is in seconds, so the default of 3600 puts
// kNoon at 13:00 local time, still on 14 March.
LibraryScan scanOf(const QString &text, const QString &language = u"en-US"_s, const QDateTime &time = kNoon,
                   int utcOffset = 3600)
{
    LibraryScan scan;
    scan.time = time;
    scan.utcOffset = utcOffset;
    scan.languageId = language;
    scan.deviceId = u"AA:BB:CC:DD:EE:FF"_s;
    scan.deviceName = u"Pen 7"_s;
    scan.text = text;
    return scan;
}

// A failed QCOMPARE returns from this helper only. The test is marked as failed, but the caller
// runs on.
void compareScans(const LibraryScan &actual, const LibraryScan &expected)
{
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.time, expected.time);
    // Two QDateTime values are equal when they name the same instant, even in different zones, so
    // the comparison above would not notice a time that came back as local time.
    QCOMPARE(actual.time.timeSpec(), Qt::UTC);
    QCOMPARE(actual.utcOffset, expected.utcOffset);
    QCOMPARE(actual.languageId, expected.languageId);
    QCOMPARE(actual.deviceId, expected.deviceId);
    QCOMPARE(actual.deviceName, expected.deviceName);
    QCOMPARE(actual.text, expected.text);
}

// Keeps the order of the hits, so comparing the result with a list of ids checks the sorting as
// well as the selection.
QList<qint64> idsOf(const QList<ScanHit> &hits)
{
    QList<qint64> ids;
    for (const ScanHit &hit : hits)
        ids.append(hit.scan.id);
    return ids;
}

// Gives empty bytes for a file that cannot be opened, the same as for an empty file. Comparisons
// with known content are therefore strict, but a check that something is absent also passes on an
// unreadable file.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncating matters when a library is replaced by its own first half: without it the old
    // second half would stay in the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A library opened on a path, with what it told, its problems delivered.
struct Opened {
    explicit Opened(const QString &path)
        : library(std::make_unique<ScanLibrary>(path))
        , problems(library.get(), &ScanLibrary::problem)
        , changes(library.get(), &ScanLibrary::changed)
    {
        // The spies are attached only after the library's constructor has run, so a problem found
        // while opening can be seen only if it is emitted later from the event loop. This runs the
        // loop once, and tests can look at problems straight after construction.
        QCoreApplication::processEvents();
    }
    // Declared before the spies because members are initialised in this order and both spies need
    // the library to exist. On destruction the spies go first.
    std::unique_ptr<ScanLibrary> library;
    QSignalSpy problems;
    QSignalSpy changes;

    // The problem signal carries the kind first and a text second. An index beyond the recorded
    // signals is a failed assertion or worse, so tests check problems.size() before calling this.
    Problem problemAt(qsizetype i) const { return problems.at(i).at(0).value<Problem>(); }
    QString detailAt(qsizetype i) const { return problems.at(i).at(1).toString(); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once for each row.
class TestScanLibrary : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"scans.sqlite"_s); }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so nothing that asks it for a folder reaches
        // the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Without the SQLite driver no library could open. A failure here stops the run before the
        // tests instead of failing them one by one.
        QVERIFY(QSqlDatabase::isDriverAvailable(u"QSQLITE"_s));
    }
    void cleanup()
    {
        // Runs after each row of a table too. The libraries are locals of the test function, so
        // they are closed by the time the folder is emptied.
        QVERIFY(test::emptyFolder(m_dir.path())); // each test starts without a library
    }

    // The inner block closes the first library before the second opens, so the scans compared at
    // the end come from the file and not from memory.
    void journalledScanIsThereAfterReopening()
    {
        QList<LibraryScan> kept;
        {
            Opened opened(path());
            QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
            for (const QString &text : {u"first"_s, u"zweite Zeile"_s, u"三つ目"_s}) {
                LibraryScan scan = scanOf(text, text == u"三つ目"_s ? u"ja-JP"_s : u"de-DE"_s);
                const std::optional<qint64> id = opened.library->journal(scan);
                QVERIFY(id);
                scan.id = *id;
                // Prepending puts the last scan first, the order in which page() returns them.
                kept.prepend(scan);
            }
            // One changed signal for each journalled scan.
            QCOMPARE(opened.changes.size(), 3);
            QVERIFY(opened.problems.isEmpty());
        }
        Opened reopened(path());
        QVERIFY(reopened.problems.isEmpty());
        const QList<ScanHit> hits = reopened.library->page({}, std::nullopt, 10);
        QCOMPARE(hits.size(), 3);
        for (int i = 0; i < hits.size(); ++i) {
            compareScans(hits.at(i).scan, kept.at(i));
            // Without a query there is nothing to highlight, so a hit carries no matches.
            QVERIFY(hits.at(i).matches.isEmpty());
        }
        QCOMPARE(reopened.library->count({}), 3);
    }

    // All seven scans have the same time, so only the ids can put them in order.
    void pagesNewestFirst()
    {
        Opened opened(path());
        QList<qint64> ids;
        for (int i = 0; i < 7; ++i)
            ids.prepend(*opened.library->journal(scanOf(u"scan %1"_s.arg(i))));
        QList<qint64> paged;
        std::optional<qint64> before;
        // Each page is fetched in the loop condition, and an empty one ends the loop. The id of
        // the last hit becomes the bound for the next page and is itself excluded. With ids 1 to 7
        // and three a page, that gives 7 6 5, then 4 3 2, then 1, then nothing. An inclusive bound
        // would repeat ids and never reach an empty page.
        for (QList<ScanHit> hits; !(hits = opened.library->page({}, before, 3)).isEmpty();) {
            QVERIFY(hits.size() <= 3);
            paged += idsOf(hits);
            before = hits.last().scan.id;
        }
        QCOMPARE(paged, ids);
    }

    void filtersByLocalDayAndLanguage()
    {
        Opened opened(path());
        const QDateTime lateEvening(QDate(2026, 3, 14), QTime(23, 30), QTimeZone::utc());
        // 23:30 UTC is the 15th an hour east of Greenwich, the 14th in New York.
        const qint64 berlin = *opened.library->journal(scanOf(u"a"_s, u"de-DE"_s, lateEvening, 3600));
        // Minus five hours is -18000 seconds, which makes 23:30 UTC 18:30 on the 14th.
        const qint64 newYork = *opened.library->journal(scanOf(u"b"_s, u"en-US"_s, lateEvening, -5 * 3600));
        // Journalled last although its time is three days earlier, so its id is the highest of the
        // three. This is what separates order by id from order by time below.
        const qint64 earlier = *opened.library->journal(scanOf(u"c"_s, u"en-US"_s, lateEvening.addDays(-3), 0));

        // Days come newest first and without repeats, each taken in the local time of its scan. In
        // UTC the first two scans would share the 14th.
        QCOMPARE(opened.library->days(), (QList<QDate>{{2026, 3, 15}, {2026, 3, 14}, {2026, 3, 11}}));
        QCOMPARE(opened.library->languages(), (QStringList{u"de-DE"_s, u"en-US"_s}));
        const auto ids = [&](const ScanFilter &filter) {
            const QList<qint64> found = idsOf(opened.library->page(filter, std::nullopt, 10));
            // On failure QCOMPARE does a plain return, which would not compile in a lambda that
            // returns a list. The inner lambda returns nothing and gives it a place to stand.
            [&] { QCOMPARE(opened.library->count(filter), found.size()); }();
            return found;
        };
        QCOMPARE(ids({{}, QDate(2026, 3, 15), {}}), QList<qint64>{berlin});
        QCOMPARE(ids({{}, QDate(2026, 3, 14), {}}), QList<qint64>{newYork});
        // The older scan comes first because it was journalled later: pages follow the id, not the
        // time.
        QCOMPARE(ids({{}, std::nullopt, u"en-US"_s}), (QList<qint64>{earlier, newYork}));
        QCOMPARE(ids({{}, QDate(2026, 3, 11), u"en-US"_s}), QList<qint64>{earlier});
        QCOMPARE(ids({{}, QDate(2026, 3, 11), u"de-DE"_s}), QList<qint64>{});
        QCOMPARE(ids({u"b"_s, std::nullopt, u"en-US"_s}), QList<qint64>{newYork});
    }

    // The ids are positions in the corpus of search(), counted from 1, newest first. The
    // highlights follow the same order, so the first string belongs to the first id. They are cut
    // from the scan's text, which is why they keep its case and accents whatever the query looks
    // like.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // For each scan found, what is highlighted in it, "|" between the places; none: nothing.
        QTest::addColumn<QStringList>("highlights");
        const QList<qint64> all{8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("diacritics folded")
            << u"cafe"_s << QList<qint64>{7, 2, 1} << QStringList{u"cafe"_s, u"CAFÉ"_s, u"café"_s};
        QTest::newRow("upper case with a diacritic")
            << u"CAFÉ"_s << QList<qint64>{7, 2, 1} << QStringList{u"cafe"_s, u"CAFÉ"_s, u"café"_s};
        // The e and its combining accent are two code units, so the five letters of the query must
        // highlight six units of text. A length taken from the query would cut off the last
        // letter.
        QTest::newRow("a decomposed accent in the text")
            << u"creme"_s << QList<qint64>{1} << QStringList{u"cre\u0300me"_s};
        QTest::newRow("a word prefix") << u"caf"_s << QList<qint64>{7, 2, 1}
                                       << QStringList{u"caf"_s, u"CAF"_s, u"caf"_s};
        QTest::newRow("inside a word") << u"eteria"_s << QList<qint64>{7} << QStringList{u"eteria"_s};
        // Both terms must be in the scan, in any place, and a run of spaces separates them like a
        // single one.
        QTest::newRow("words ANDed") << u"café   plait"_s << QList<qint64>{1} << QStringList{u"café|plaît"_s};
        QTest::newRow("words ANDed, none has both") << u"noir plait"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("CJK substring") << u"テキスト"_s << QList<qint64>{3} << QStringList{u"テキスト"_s};
        // One or two characters are too few for a lookup in a trigram index, so this row and the
        // next make sure that short terms are found as well.
        QTest::newRow("a single kanji") << u"語"_s << QList<qint64>{3} << QStringList{u"語"_s};
        QTest::newRow("two kana") << u"タワ"_s << QList<qint64>{8} << QStringList{u"タワ"_s};
        // The query has no space, but the text has one between the two scripts. It is found only
        // because the query is split where Latin meets CJK.
        QTest::newRow("Latin then CJK, two terms")
            << u"Tokyo東京"_s << QList<qint64>{8} << QStringList{u"Tokyo|東京"_s};
        QTest::newRow("Arabic") << u"بالعالم"_s << QList<qint64>{4} << QStringList{u"بالعالم"_s};
        QTest::newRow("Hebrew") << u"עולם"_s << QList<qint64>{5} << QStringList{u"עולם"_s};
        // From here on the queries hold characters and words that mean something to SQLite's
        // full-text search or to LIKE. They must be taken as plain text and never raise an error.
        QTest::newRow("double quotes") << u"\"hi\""_s << QList<qint64>{6} << QStringList{u"\"hi\""_s};
        // Scan 6 has two double quotes, and each is a match of its own.
        QTest::newRow("a lone double quote") << u"\""_s << QList<qint64>{6} << QStringList{u"\"|\""_s};
        // Two quotes in a row are looked for as they stand. Scan 6 has two quotes, but not next to
        // each other, so nothing is found. An empty term that matched everything would show up
        // here.
        QTest::newRow("an empty quoted string") << u"\"\""_s << QList<qint64>{} << QStringList{};
        QTest::newRow("star") << u"*"_s << QList<qint64>{6} << QStringList{u"*"_s};
        QTest::newRow("NEAR") << u"NEAR"_s << QList<qint64>{6} << QStringList{u"NEAR"_s};
        QTest::newRow("NEAR group") << u"NEAR(cafe"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("minus") << u"-"_s << QList<qint64>{6} << QStringList{u"-"_s};
        // The minus neither excludes scans nor has to be in the text: the three scans have none,
        // and only the word is highlighted. A minus alone, as in the row above, is looked for.
        QTest::newRow("minus before a word is no NOT")
            << u"-cafe"_s << QList<qint64>{7, 2, 1} << QStringList{u"cafe"_s, u"CAFÉ"_s, u"café"_s};
        // Read as an operator, this would find scans 1, 2 and 7. As three words that must all
        // occur, it finds none.
        QTest::newRow("OR is a word") << u"cafe OR noir"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("or found as a word") << u"OR"_s << QList<qint64>{6} << QStringList{u"or"_s};
        QTest::newRow("AND") << u"and"_s << QList<qint64>{6} << QStringList{u"AND"_s};
        QTest::newRow("parenthesis") << u"(now"_s << QList<qint64>{6} << QStringList{u"(now"_s};
        QTest::newRow("a lone parenthesis") << u"("_s << QList<qint64>{6} << QStringList{u"("_s};
        QTest::newRow("column filter") << u"text:cafe"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("colon") << u"x:y"_s << QList<qint64>{6} << QStringList{u"x:y"_s};
        // As a wildcard, the percent sign would find every scan with an e in it.
        QTest::newRow("LIKE wildcards are text") << u"e%"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("LIKE one-character wildcard") << u"e_"_s << QList<qint64>{} << QStringList{};
        QTest::newRow("empty") << QString() << all << QStringList{};
        // The ideographic space U+3000 counts as blank too, so the query has no terms and behaves
        // like an empty one.
        QTest::newRow("blank") << u" \t\u3000 "_s << all << QStringList{};
    }
    // The library is new for each row, so the scans get the ids 1 to 8 in the order of the corpus,
    // which the table relies on. Adding a scan anywhere but at the end shifts the expected ids.
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, highlights);
        Opened opened(path());
        const QList<std::pair<QString, QString>> corpus{
            {u"fr-FR"_s, u"Un café cre\u0300me, s'il vous plaît"_s},
            {u"fr-FR"_s, u"CAFÉ NOIR"_s},
            {u"ja-JP"_s, u"日本語のテキストを読む"_s},
            {u"ar"_s, u"مرحبا بالعالم"_s},
            {u"he"_s, u"שלום עולם"_s},
            {u"en-US"_s, u"say \"hi\" (now) NEAR me - or * AND x:y"_s},
            {u"en-US"_s, u"The cafeteria opens at nine"_s},
            {u"ja-JP"_s, u"Tokyo 東京タワー"_s},
        };
        for (const auto &[language, text] : corpus)
            QVERIFY(opened.library->journal(scanOf(text, language)));

        const ScanFilter filter{query, std::nullopt, {}};
        const QList<ScanHit> hits = opened.library->page(filter, std::nullopt, 20);
        QCOMPARE(idsOf(hits), ids);
        QCOMPARE(opened.library->count(filter), ids.size());
        // Each match is a start and a length in the scan's own text. For rows without highlights
        // value() gives an empty string, equal to joining no matches.
        for (int i = 0; i < hits.size(); ++i) {
            QStringList found;
            for (const auto &[start, length] : hits.at(i).matches)
                found.append(hits.at(i).scan.text.mid(start, length));
            QCOMPARE(found.join(u'|'), highlights.value(i));
        }
    }

    // A thousand scans: every query pages through more matches than one look at the indexes
    // takes, with terms and filters of every selectivity.
    void searchPagesThroughManyScans_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("day");     // of the days 0-4 the scans are on; -1: any
        QTest::addColumn<int>("every");   // the scans found: those whose number this divides
        QTest::addColumn<bool>("french"); // only those in French too
        QTest::newRow("a word in every scan") << u"garden"_s << QString() << -1 << 1 << false;
        QTest::newRow("and a word in few") << u"garden river"_s << QString() << -1 << 50 << false;
        // River is in every 50th scan and café in every 3rd, so both are in every 150th: numbers
        // 0, 150 and so on to 900, seven scans.
        QTest::newRow("three words") << u"river garden café"_s << QString() << -1 << 150 << false;
        QTest::newRow("a language") << u"cafe"_s << u"fr-FR"_s << -1 << 3 << true;
        // Day 2 holds the numbers 400 to 599, and river is in 400, 450, 500 and 550.
        QTest::newRow("a day") << u"river"_s << QString() << 2 << 50 << false;
        QTest::newRow("a prefix on a day") << u"gard"_s << QString() << 4 << 1 << false;
        // Two characters, found in 334 scans, so paging is tested for short terms too.
        QTest::newRow("a short term") << u"ca"_s << QString() << -1 << 3 << false;
    }
    void searchPagesThroughManyScans()
    {
        QFETCH(QString, query);
        QFETCH(QString, language);
        QFETCH(int, day);
        QFETCH(int, every);
        QFETCH(bool, french);
        constexpr int kScans = 1000;
        Opened opened(path());
        QList<LibraryScan> scans;
        QList<qint64> expected;
        // The number i decides everything: the words, the language, and the day, 200 scans to
        // each. At most 999 seconds are added to noon and the offset is 0, so no scan slips into
        // the next day.
        for (int i = 0; i < kScans; ++i) {
            LibraryScan scan = scanOf(
                u"garden path %1%2"_s.arg(i % 50 == 0 ? u"river "_s : QString(), i % 3 == 0 ? u"café "_s : QString()),
                i % 7 == 0 ? u"fr-FR"_s : u"en-US"_s, kNoon.addDays(i / 200).addSecs(i), 0);
            // restore() keeps the ids it is given, unlike journal(), so they are set here. They
            // start at 1 while the numbers start at 0.
            scan.id = i + 1;
            scans.append(scan);
            // Works out the expected result from the number alone, independently of the search.
            // The conditions must stay in step with how the text, language and time are built
            // above.
            if (i % every == 0 && (!french || i % 7 == 0) && (day < 0 || i / 200 == day))
                expected.prepend(scan.id);
        }
        QVERIFY(opened.library->restore(scans));
        ScanFilter filter{query, std::nullopt, language};
        if (day >= 0)
            filter.day = kNoon.addDays(day).date();

        QList<qint64> paged;
        std::optional<qint64> before;
        // Seven a page makes many rounds: the row with 200 matches takes 29 pages, the last
        // holding four. A scan skipped or repeated at a page boundary shows in the comparison
        // after the loop.
        for (QList<ScanHit> hits; !(hits = opened.library->page(filter, before, 7)).isEmpty();) {
            QVERIFY(hits.size() <= 7);
            paged += idsOf(hits);
            before = hits.last().scan.id;
            QVERIFY(!hits.last().matches.isEmpty());
        }
        QCOMPARE(paged, expected);
        QCOMPARE(opened.library->count(filter), expected.size());
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<bool>("realLibrary");
        QTest::newRow("not SQLite") << false;
        QTest::newRow("a library cut in half") << true;
    }
    // A file that cannot be read as a library must be moved aside byte for byte, with its new name
    // told, and an empty library must take its place.
    void unreadableFileIsKeptAside()
    {
        QFETCH(bool, realLibrary);
        if (realLibrary) {
            // Closed at the end of this block, before the file is read and cut. The 300 long texts
            // make the file large enough that losing half of it loses real content.
            Opened opened(path());
            for (int i = 0; i < 300; ++i)
                QVERIFY(opened.library->journal(scanOf(u"scan %1 "_s.arg(i).repeated(40))));
        } else {
            writeFile(path(), QByteArray("this is no database\n").repeated(500));
        }
        // Holds the exact bytes the library will meet, to compare with the file set aside.
        QByteArray original = contentsOf(path());
        if (realLibrary) {
            original.truncate(original.size() / 2);
            writeFile(path(), original);
        }
        // The names of this second and the next are taken already: neither is overwritten.
        QStringList taken;
        // The name carries the time to the second, and the clock may tick between here and the
        // opening, so two names are occupied.
        for (int s = 0; s < 2; ++s) {
            taken.append(path() + u".unreadable-"_s
                         + QDateTime::currentDateTime().addSecs(s).toString(u"yyyyMMdd-HHmmss"_s));
            writeFile(taken.last(), "taken");
        }

        Opened opened(path());
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(opened.problemAt(0), Problem::keptAside);
        const QString aside = opened.detailAt(0);
        // The name must begin like the others but differ from both, so a name that is taken leads
        // to another one.
        QVERIFY2(aside.startsWith(path() + u".unreadable-"_s) && !taken.contains(aside), qPrintable(aside));
        QCOMPARE(contentsOf(aside), original);
        for (const QString &name : taken)
            QCOMPARE(contentsOf(name), QByteArray("taken"));
        QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
        QCOMPARE(opened.library->count({}), 0);
        QVERIFY(opened.library->journal(scanOf(u"a new start"_s)));
    }

    void newerLibraryIsOnlyRead()
    {
        {
            Opened opened(path());
            QVERIFY(opened.library->journal(scanOf(u"from before"_s)));
        }
        {
            RawDatabase raw(path());
            // One above the highest version this library knows, as if a later program had written
            // the file.
            QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(ScanLibrary::kSchemaVersion + 1)));
        }
        // Taken after both connections are closed and compared after the library is closed again,
        // so opening and reading must not change a byte either.
        const QByteArray before = contentsOf(path());
        {
            Opened opened(path());
            QCOMPARE(opened.library->state(), ScanLibrary::State::readOnly);
            QCOMPARE(opened.problems.size(), 1);
            QCOMPARE(opened.problemAt(0), Problem::newerVersion);
            QCOMPARE(opened.library->page({}, std::nullopt, 10).value(0).scan.text, u"from before"_s);
            QCOMPARE(opened.library->journal(scanOf(u"not kept"_s)), std::nullopt);
            QVERIFY(opened.library->remove({1}).isEmpty());
            QVERIFY(!opened.library->forgetAll());
            // Five years on, the scan is far past thirty days, so a result of 0 means the call
            // refused and not that there was nothing to remove.
            QCOMPARE(opened.library->applyRetention(Retention::thirtyDays, kNoon.addYears(5)), 0);
            // The refused writes add no further problem: the one told on opening stands for them
            // all.
            QCOMPARE(opened.problems.size(), 1);
            QCOMPARE(opened.changes.size(), 0);
        }
        QCOMPARE(contentsOf(path()), before);
    }

    void lockedLibraryGivesUpWithinTheTimeout()
    {
        Opened opened(path());
        QVERIFY(opened.library->journal(scanOf(u"before the lock"_s)));
        auto other = std::make_unique<RawDatabase>(path());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the
        // library's writes find the file busy.
        QVERIFY(other->exec(u"BEGIN IMMEDIATE"_s));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(opened.library->journal(scanOf(u"locked out"_s)), std::nullopt);
        // A second failure of the same kind gives no result again but must not be told again.
        QCOMPARE(opened.library->journal(scanOf(u"locked out again"_s)), std::nullopt);
        // The UI is never held for long: a few hundred milliseconds a write (bound kept loose).
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(opened.problemAt(0), Problem::notSaved);
        QVERIFY(other->exec(u"ROLLBACK"_s));
        // Closes the other connection after its lock is given up, so the next write meets no
        // obstacle.
        other.reset();
        QVERIFY(opened.library->journal(scanOf(u"after the lock"_s)));
        QCOMPARE(opened.library->count({}), 2);
        QCOMPARE(opened.problems.size(), 1);
    }

    void fullDiskIsToldOnceAndRetried()
    {
        const QString folder = m_dir.filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(folder));
        // Declared before the library, so the library is closed before the disk goes away.
        test::SmallDisk disk(test::SmallDisk::Kind::Tmpfs, folder);
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        Opened opened(QDir(folder).filePath(u"scans.sqlite"_s));
        const qint64 kept = *opened.library->journal(scanOf(u"kept before"_s));
        QVERIFY(disk.fill());
        const QString big = u"a scan that needs room "_s.repeated(20);
        QCOMPARE(opened.library->journal(scanOf(big)), std::nullopt);
        QCOMPARE(opened.library->journal(scanOf(big)), std::nullopt);
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(opened.problemAt(0), Problem::diskFull);
        // A full disk is a passing state: the library stays writable, and the next journal() tries
        // again without reopening.
        QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
        disk.makeRoom();
        QVERIFY(opened.library->journal(scanOf(big)));
        // The last hit is the oldest, so the scan from before the disk filled up is still there.
        // Together with the count of 2, this shows that the failed attempts left nothing behind.
        QCOMPARE(idsOf(opened.library->page({}, std::nullopt, 10)).last(), kept);
        QCOMPARE(opened.library->count({}), 2);
        QCOMPARE(opened.problems.size(), 1);
    }

    void folderThatCannotBeCreated()
    {
        const QString file = m_dir.filePath(u"a-file"_s);
        // A plain file where the path needs a folder makes creating the folder fail whatever
        // rights the user has.
        writeFile(file, "not a folder");
        Opened opened(file + u"/sub/scans.sqlite"_s);
        QCOMPARE(opened.library->state(), ScanLibrary::State::unavailable);
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(opened.problemAt(0), Problem::notSaved);
        QCOMPARE(opened.library->journal(scanOf(u"nowhere to go"_s)), std::nullopt);
        QVERIFY(opened.library->page({}, std::nullopt, 10).isEmpty());
        // Writing and reading on an unavailable library return empty results without another
        // problem.
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(contentsOf(file), QByteArray("not a folder"));
    }

    void missingFolderIsCreated()
    {
        Opened opened(m_dir.filePath(u"new/deeper/scans.sqlite"_s));
        QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
        QVERIFY(opened.library->journal(scanOf(u"kept"_s)));
        QVERIFY(opened.problems.isEmpty());
    }

    // Builds a file with the version 1 tables by hand, without a search index, and expects the
    // scans already in it to be searchable after opening.
    void version1LibraryIsMigrated()
    {
        {
            RawDatabase raw(path());
            QVERIFY(raw.exec(u"CREATE TABLE scans (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, "
                             "utc_offset INTEGER NOT NULL, day TEXT NOT NULL, language TEXT NOT NULL, "
                             "device_id TEXT NOT NULL, device_name TEXT NOT NULL, text TEXT NOT NULL)"_s));
            QVERIFY(raw.exec(u"CREATE INDEX scans_by_day ON scans (day, id)"_s));
            QVERIFY(raw.exec(u"CREATE INDEX scans_by_language ON scans (language, id)"_s));
            // The ids 4 and 9 leave gaps, so an index that numbered the scans anew would return
            // the wrong ids. The single arg() call fills both places of %1 with the same time.
            QVERIFY(raw.exec(u"INSERT INTO scans VALUES (4, %1, 3600, '2026-03-14', 'fr-FR', 'pen', 'Pen', "
                             "'Un café crème'), (9, %1, 3600, '2026-03-14', 'ja-JP', 'pen', 'Pen', "
                             "'日本語のテキスト')"_s.arg(kNoon.toMSecsSinceEpoch())));
            QVERIFY(raw.exec(u"PRAGMA user_version = 1"_s));
        }
        Opened opened(path());
        QVERIFY(opened.problems.isEmpty());
        QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
        const auto ids = [&](const QString &query) {
            return idsOf(opened.library->page({query, std::nullopt, {}}, std::nullopt, 10));
        };
        QCOMPARE(ids(u"cafe"_s), QList<qint64>{4});
        QCOMPARE(ids(u"テキスト"_s), QList<qint64>{9});
        const qint64 added = *opened.library->journal(scanOf(u"another café"_s));
        // Old and new scans must be found by the same query, so the index has to be both filled by
        // the migration and kept up by later writes.
        QCOMPARE(ids(u"cafe"_s), (QList<qint64>{added, 4}));
        // Closes the first library before the second opens. The second opening must find a
        // finished migration and still count both scans.
        opened.library.reset();
        Opened reopened(path());
        QVERIFY(reopened.problems.isEmpty());
        QCOMPARE(reopened.library->count({u"cafe"_s, std::nullopt, {}}), 2);
    }

    void failedMigrationLeavesTheFile()
    {
        {
            RawDatabase raw(path());
            QVERIFY(raw.exec(u"CREATE TABLE scans (id INTEGER PRIMARY KEY, utc_ms INTEGER, utc_offset INTEGER, "
                             "day TEXT, language TEXT, device_id TEXT, device_name TEXT, text TEXT)"_s));
            QVERIFY(raw.exec(u"INSERT INTO scans VALUES (1, 0, 0, '1970-01-01', 'en', 'p', 'P', 'old')"_s));
            // In the way of the search index the migration adds.
            QVERIFY(raw.exec(u"CREATE TABLE scans_trigrams (x)"_s));
            QVERIFY(raw.exec(u"PRAGMA user_version = 1"_s));
        }
        // The migration must be undone as a whole when it fails, so that these bytes are unchanged
        // and the file can still be opened at version 1.
        const QByteArray before = contentsOf(path());
        {
            Opened opened(path());
            QCOMPARE(opened.library->state(), ScanLibrary::State::unavailable);
            QCOMPARE(opened.problems.size(), 1);
            QCOMPARE(opened.problemAt(0), Problem::notSaved);
            QCOMPARE(opened.library->journal(scanOf(u"not kept"_s)), std::nullopt);
        }
        QCOMPARE(contentsOf(path()), before);
        QVERIFY(!QFileInfo::exists(path() + u"-wal"_s));
    }

    void removeAndRestore()
    {
        Opened opened(path());
        QList<LibraryScan> scans;
        for (const QString &text : {u"alpha"_s, u"bravo café"_s, u"charlie"_s}) {
            // The scans are one second apart, at 0, 1 and 2 seconds past noon, so a restored scan
            // with the wrong time would be noticed.
            LibraryScan scan = scanOf(text, u"fr-FR"_s, kNoon.addSecs(scans.size()), 7200);
            scan.id = *opened.library->journal(scan);
            scans.append(scan);
        }
        const ScanFilter cafe{u"cafe"_s, std::nullopt, {}};
        opened.changes.clear();

        // An unknown id is passed over and does not stop the others. What is returned is the whole
        // scan, enough to give back to restore() later.
        const QList<LibraryScan> removed = opened.library->remove({scans.at(1).id, 999});
        QCOMPARE(removed.size(), 1);
        compareScans(removed.at(0), scans.at(1));
        QCOMPARE(opened.changes.size(), 1);
        QCOMPARE(idsOf(opened.library->page({}, std::nullopt, 10)), (QList<qint64>{scans.at(2).id, scans.at(0).id}));
        QCOMPARE(opened.library->count(cafe), 0);
        QVERIFY(opened.library->remove({999}).isEmpty());
        // Nothing was removed, so no changed signal is sent.
        QCOMPARE(opened.changes.size(), 1);

        QVERIFY(opened.library->restore(removed));
        QCOMPARE(opened.changes.size(), 2);
        const QList<ScanHit> hits = opened.library->page({}, std::nullopt, 10);
        QCOMPARE(hits.size(), 3);
        // The scan is back in the middle under its old id, and not on top as if it were new.
        compareScans(hits.at(1).scan, scans.at(1));
        QCOMPARE(idsOf(opened.library->page(cafe, std::nullopt, 10)), QList<qint64>{scans.at(1).id});
        // A scan that is there is not overwritten by a restore.
        QVERIFY(!opened.library->restore(QList<LibraryScan>{scanOf(u"impostor"_s)} + removed));
        compareScans(opened.library->page(cafe, std::nullopt, 10).value(0).scan, scans.at(1));
        // Still three: the one scan in the list that exists already makes the whole restore fail,
        // and the new one listed before it is not kept either.
        QCOMPARE(opened.library->count({}), 3);
    }

    void retention_data()
    {
        QTest::addColumn<Retention>("retention");
        QTest::addColumn<QList<int>>("keptAges"); // in days, of the scans 0, 29, 31, 364 and 366 days old
        QTest::newRow("everything") << Retention::everything << QList<int>{0, 29, 31, 364, 366};
        QTest::newRow("a year") << Retention::year << QList<int>{0, 29, 31, 364};
        QTest::newRow("thirty days") << Retention::thirtyDays << QList<int>{0, 29};
    }
    void retention()
    {
        QFETCH(Retention, retention);
        QFETCH(QList<int>, keptAges);
        // Oldest first, so the youngest gets the highest id and page() returns the ages in the
        // ascending order of keptAges.
        const QList<int> ages{366, 364, 31, 29, 0};
        Opened opened(path());
        for (int age : ages)
            QVERIFY(opened.library->journal(scanOf(QString::number(age), u"en"_s, kNoon.addDays(-age).addSecs(60))));
        opened.changes.clear();
        // Returns how many scans were removed: none for everything, 5 - 4 = 1 for a year, 5 - 2 =
        // 3 for thirty days.
        QCOMPARE(opened.library->applyRetention(retention, kNoon), ages.size() - keptAges.size());
        // One signal for the whole clean-up, however many scans go, and none when all stay.
        QCOMPARE(opened.changes.size(), ages.size() == keptAges.size() ? 0 : 1);
        QList<int> kept;
        for (const ScanHit &hit : opened.library->page({}, std::nullopt, 10))
            kept.append(hit.scan.text.toInt());
        QCOMPARE(kept, keptAges);
    }

    // Deleting rows alone can leave their bytes in free pages of an SQLite file, so this looks for
    // the text in the raw files and not through queries.
    void forgetAllLeavesNoTextInTheFile()
    {
        const QByteArray secret = "zanzibarquux";
        {
            Opened opened(path());
            for (int i = 0; i < 50; ++i)
                QVERIFY(opened.library->journal(scanOf(u"%1 %2 private words"_s.arg(QLatin1String(secret)).arg(i))));
            QVERIFY(opened.library->forgetAll());
            // Fifty from journalling and one from forgetting.
            QCOMPARE(opened.changes.size(), 51);
            QCOMPARE(opened.library->count({}), 0);
            QVERIFY(opened.library->days().isEmpty());
            // Goes through every file in the folder, so files SQLite keeps beside the database are
            // covered while the library is still open.
            for (const QString &file : QDir(m_dir.path()).entryList(QDir::Files))
                QVERIFY2(!contentsOf(m_dir.filePath(file)).contains(secret), qPrintable(file));
            // The library must stay usable after forgetting, and its search must find the new scan
            // but none of the old ones.
            QVERIFY(opened.library->journal(scanOf(u"a new one"_s)));
            QCOMPARE(opened.library->count({u"new"_s, std::nullopt, {}}), 1);
            QCOMPARE(opened.library->count({QString::fromLatin1(secret), std::nullopt, {}}), 0);
        }
        // Looks again after closing, since closing can move content from SQLite's side files into
        // the database.
        for (const QString &file : QDir(m_dir.path()).entryList(QDir::Files))
            QVERIFY2(!contentsOf(m_dir.filePath(file)).contains(secret), qPrintable(file));
    }
};

// Creates a QCoreApplication, which the event processing in Opened needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestScanLibrary)
#include "test_scan_library.moc"
