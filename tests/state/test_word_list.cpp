/*
 * Runs the word list of ScanLibrary against real SQLite files, and the CSV and text exports
 * against exact bytes. The library tests open the file through Opened, which records the signals,
 * keep words made by entryOf and compare what the library gives back. Several close the library
 * and open it again, or change the file through RawDatabase in between, to check what is really
 * stored. The tests share one folder and mostly one path, so cleanup empties the folder after each
 * of them. The export tests need no library: they pass entries straight to wordsAsCsv and
 * wordsAsText.
 */
#include "raw_database.h"
#include "small_disk.h"
#include "state/scan_library.h"
#include "state/word_list_export.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Problem = ScanLibrary::Problem;
using test::RawDatabase;

namespace {

// A fixed instant in UTC, so that order and exported times can be written out in the tests. With
// the offset of 3600 seconds that entryOf sets, it is exported as 13:00+01:00.
const QDateTime kNoon = QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

// Leaves the id unset, since keepWord returns the one the library gives. A test that compares
// whole entries has to put that id into its expected entry first.
WordEntry entryOf(const QString &word, const QString &language = u"fr-FR"_s, const QDateTime &time = kNoon,
                  const QString &definition = u"a definition"_s, const QString &sentence = u"a sentence"_s)
{
    WordEntry entry;
    entry.time = time;
    entry.utcOffset = 3600;
    entry.word = word;
    entry.language = language;
    entry.definition = definition;
    entry.dictionary = u"Petit dictionnaire"_s;
    entry.sentence = sentence;
    return entry;
}

// A QCOMPARE that fails here marks the test as failed but returns from this helper alone, so the
// calling test goes on.
void compareEntries(const WordEntry &actual, const WordEntry &expected)
{
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.time, expected.time);
    // Two QDateTime values are equal when they mean the same instant, even in different time
    // zones, so that the time comes back in UTC needs a check of its own.
    QCOMPARE(actual.time.timeSpec(), Qt::UTC);
    QCOMPARE(actual.utcOffset, expected.utcOffset);
    QCOMPARE(actual.word, expected.word);
    QCOMPARE(actual.language, expected.language);
    QCOMPARE(actual.definition, expected.definition);
    QCOMPARE(actual.dictionary, expected.dictionary);
    QCOMPARE(actual.sentence, expected.sentence);
}

QList<qint64> idsOf(const QList<WordEntry> &entries)
{
    QList<qint64> ids;
    for (const WordEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

QStringList wordsOf(const QList<WordEntry> &entries)
{
    QStringList words;
    for (const WordEntry &entry : entries)
        words.append(entry.word);
    return words;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A library opened on a path, with what it told, its problems delivered.
struct Opened {
    // The spies can attach only once the library exists, after its constructor has run. Problems
    // met while opening therefore arrive through the event loop, and this one pass delivers them
    // before a test looks at the spies.
    explicit Opened(const QString &path)
        : library(std::make_unique<ScanLibrary>(path))
        , problems(library.get(), &ScanLibrary::problem)
        , changes(library.get(), &ScanLibrary::wordsChanged)
    {
        QCoreApplication::processEvents();
    }
    // Has to stay above the spies: members are initialised in the order they are declared, and
    // both spies connect to this object. A test can reset it to close the library early.
    std::unique_ptr<ScanLibrary> library;
    QSignalSpy problems;
    QSignalSpy changes;

    Problem problemAt(qsizetype i) const { return problems.at(i).at(0).value<Problem>(); }
    // Every word, newest first.
    QList<WordEntry> all() const { return library->words({}, std::nullopt, 1000); }
};

// The scans of a library as versions 1 and 2 made it, by hand: "Un café crème" has the id 4.
bool makeOldLibrary(const QString &path, int version)
{
    RawDatabase raw(path);
    QStringList statements{
        u"CREATE TABLE scans (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL,"
        " day TEXT NOT NULL, language TEXT NOT NULL, device_id TEXT NOT NULL, device_name TEXT NOT NULL,"
        " text TEXT NOT NULL)"_s,
        u"CREATE INDEX scans_by_day ON scans (day, id)"_s,
        u"CREATE INDEX scans_by_language ON scans (language, id)"_s,
    };
    // Version 2 added two full-text indexes that hold no text of their own but refer to scans.
    // Triggers have to keep them in step, and an index entry is deleted by handing FTS5 the old
    // text again.
    if (version >= 2) {
        statements += {
            u"CREATE VIRTUAL TABLE scans_words USING fts5 (text, content='scans', content_rowid='id',"
            " tokenize='unicode61 remove_diacritics 2')"_s,
            u"CREATE VIRTUAL TABLE scans_trigrams USING fts5 (text, content='scans', content_rowid='id',"
            " tokenize='trigram')"_s,
            u"CREATE TRIGGER scans_inserted AFTER INSERT ON scans BEGIN"
            " INSERT INTO scans_words (rowid, text) VALUES (new.id, new.text);"
            " INSERT INTO scans_trigrams (rowid, text) VALUES (new.id, new.text); END"_s,
            u"CREATE TRIGGER scans_deleted AFTER DELETE ON scans BEGIN"
            " INSERT INTO scans_words (scans_words, rowid, text) VALUES ('delete', old.id, old.text);"
            " INSERT INTO scans_trigrams (scans_trigrams, rowid, text) VALUES ('delete', old.id, old.text); END"_s,
            u"CREATE TRIGGER scans_updated AFTER UPDATE OF text ON scans BEGIN"
            " INSERT INTO scans_words (scans_words, rowid, text) VALUES ('delete', old.id, old.text);"
            " INSERT INTO scans_trigrams (scans_trigrams, rowid, text) VALUES ('delete', old.id, old.text);"
            " INSERT INTO scans_words (rowid, text) VALUES (new.id, new.text);"
            " INSERT INTO scans_trigrams (rowid, text) VALUES (new.id, new.text); END"_s,
        };
    }
    // The rows go in after the triggers exist, so that in a version 2 library they are indexed as
    // they are inserted. In version 1 there is no index yet, and a migration has to find these
    // rows by itself.
    statements += {
        u"INSERT INTO scans VALUES (4, %1, 3600, '2026-03-14', 'fr-FR', 'pen', 'Pen', 'Un café crème'),"
        " (9, %1, 3600, '2026-03-14', 'ja-JP', 'pen', 'Pen', '日本語のテキスト')"_s.arg(kNoon.toMSecsSinceEpoch()),
        u"PRAGMA user_version = %1"_s.arg(version),
    };
    // Stops at the first statement that fails and returns false, so a test does not go on with a
    // half-made library.
    return std::all_of(statements.begin(), statements.end(), [&](const QString &sql) { return raw.exec(sql); });
}

} // namespace

class TestWordList : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"scans.sqlite"_s); }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to test locations, away from the real data of the user who runs
        // the tests.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QSqlDatabase::isDriverAvailable(u"QSQLITE"_s));
    }
    void cleanup()
    {
        QVERIFY(test::emptyFolder(m_dir.path())); // each test starts without a library
    }

    void keptWordIsThereAfterReopening()
    {
        QList<WordEntry> kept;
        {
            Opened opened(path());
            const QList<WordEntry> entries{
                entryOf(u"flâner"_s, u"fr-FR"_s, kNoon, u"Se promener sans but,\nau hasard."_s,
                        u"J'aime flâner le long de la Seine."_s),
                entryOf(u"木漏れ日"_s, u"ja-JP"_s, kNoon.addSecs(60), u"木の葉の間から差し込む日の光"_s, QString()),
                entryOf(u"Fernweh"_s, u"de-DE"_s, kNoon.addDays(1), u"Sehnsucht nach der Ferne"_s,
                        u"Im Winter packt mich das Fernweh."_s),
            };
            for (WordEntry entry : entries) {
                // Minus five and a half hours, -19800 seconds: a negative offset that is no whole
                // number of hours has to survive storing too.
                entry.utcOffset = -5 * 3600 - 1800;
                const std::optional<qint64> id = opened.library->keepWord(entry);
                QVERIFY(id);
                entry.id = *id;
                // Each entry is later than the one before it, so prepending gives the newest-first
                // order in which words() returns them.
                kept.prepend(entry);
            }
            QCOMPARE(opened.changes.size(), 3);
            QVERIFY(opened.problems.isEmpty());
        }
        // The first library went out of scope above, so what is read here comes from the file and
        // not from memory.
        Opened reopened(path());
        QVERIFY(reopened.problems.isEmpty());
        const QList<WordEntry> words = reopened.all();
        QCOMPARE(words.size(), 3);
        for (int i = 0; i < words.size(); ++i)
            compareEntries(words.at(i), kept.at(i));
        QCOMPARE(reopened.library->wordCount({}), 3);
        // The words are no scans.
        QCOMPARE(reopened.library->count({}), 0);
    }

    // Whether a word kept a second time is the one already in the list.
    void sameWordAgainUpdates_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstLanguage");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("secondLanguage");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << u"café"_s << u"fr-FR"_s << u"café"_s << u"fr-FR"_s << true;
        QTest::newRow("capitalised") << u"Café"_s << u"fr-FR"_s << u"café"_s << u"fr-FR"_s << true;
        QTest::newRow("non-ASCII capitals") << u"ÉTÉ"_s << u"fr-FR"_s << u"été"_s << u"fr-FR"_s << true;
        // Σ has two lower-case forms, and the word ends in the final one, ς. Lower-casing letter
        // by letter would give σ there, and the two spellings would not match.
        QTest::newRow("Greek capitals") << u"ΛΌΓΟΣ"_s << u"el"_s << u"λόγος"_s << u"el"_s << true;
        QTest::newRow("decomposed") << u"cafe\u0301"_s << u"fr-FR"_s << u"café"_s << u"fr-FR"_s << true;
        QTest::newRow("another accent") << u"résumé"_s << u"fr-FR"_s << u"resume"_s << u"fr-FR"_s << false;
        QTest::newRow("another language") << u"chat"_s << u"fr-FR"_s << u"chat"_s << u"en-US"_s << false;
        // Were the first word taken as a LIKE pattern, its underscore would match the b and the
        // two words would be merged.
        QTest::newRow("a LIKE wildcard") << u"a_c"_s << u"en-US"_s << u"abc"_s << u"en-US"_s << false;
    }
    void sameWordAgainUpdates()
    {
        QFETCH(QString, first);
        QFETCH(QString, firstLanguage);
        QFETCH(QString, second);
        QFETCH(QString, secondLanguage);
        QFETCH(bool, same);
        Opened opened(path());
        // Lies 30 seconds after the first word and long before the second. If the second updates
        // the first, that word moves from below this one to above it, which the order of the ids
        // shows.
        const qint64 other = *opened.library->keepWord(entryOf(u"autre"_s, u"fr-FR"_s, kNoon.addSecs(30)));
        const qint64 firstId = *opened.library->keepWord(entryOf(first, firstLanguage, kNoon, u"défini avant"_s));
        WordEntry again = entryOf(second, secondLanguage, kNoon.addDays(2), u"une épée"_s, u"the new sentence"_s);
        again.dictionary = u"Another dictionary"_s;
        again.utcOffset = 7200;
        const std::optional<qint64> secondId = opened.library->keepWord(again);
        QVERIFY(secondId);
        // An update counts as a change just as a new word does, so three calls give three signals
        // in either case.
        QCOMPARE(opened.changes.size(), 3);

        const QList<WordEntry> words = opened.all();
        if (same) {
            QCOMPARE(*secondId, firstId);
            QCOMPARE(idsOf(words), (QList<qint64>{firstId, other}));
            // Apart from the id, the whole entry is the later one: spelling, time, offset,
            // definition, dictionary and sentence are all replaced.
            again.id = firstId;
            compareEntries(words.at(0), again);
            // The search finds the word by what it holds now, not by what it held.
            QCOMPARE(opened.library->wordCount(u"epee"_s), 1);
            QCOMPARE(opened.library->wordCount(u"avant"_s), 0);
        } else {
            QVERIFY(*secondId != firstId);
            QCOMPARE(idsOf(words), (QList<qint64>{*secondId, other, firstId}));
            QCOMPARE(words.at(2).word, first);
            QCOMPARE(words.at(2).definition, u"défini avant"_s);
            QCOMPARE(opened.library->wordCount(u"avant"_s), 1);
        }
    }

    void pagesNewestFirst()
    {
        Opened opened(path());
        // Times out of the order of their ids, several of them the same.
        const QList<int> minutes{5, 1, 3, 3, 0, 9, 3, 7};
        QList<std::pair<int, qint64>> byTime;
        for (int i = 0; i < minutes.size(); ++i) {
            const WordEntry entry = entryOf(u"word%1"_s.arg(i), u"en-US"_s, kNoon.addSecs(qint64(60) * minutes.at(i)));
            byTime.append({minutes.at(i), *opened.library->keepWord(entry)});
        }
        // The word looked up again is the newest.
        byTime[1] = {10, *opened.library->keepWord(entryOf(u"WORD1"_s, u"en-US"_s, kNoon.addSecs(600)))};
        // Pairs compare by minute and then by id, so with equal times the higher id comes first.
        // The minutes become 10, 9, 7, 5, 3, 3, 3, 0.
        std::sort(byTime.begin(), byTime.end(), std::greater<>());
        QList<qint64> expected;
        for (const auto &[minute, id] : byTime)
            expected.append(id);

        QList<qint64> paged;
        std::optional<qint64> before;
        // Each page starts after the last id of the one before, and an empty page ends the loop.
        // With three to a page, the second page ends between words of minute 3, so paging by time
        // alone would skip or repeat one of them.
        for (QList<WordEntry> page; !(page = opened.library->words({}, before, 3)).isEmpty();) {
            QVERIFY(page.size() <= 3);
            paged += idsOf(page);
            before = page.last().id;
        }
        QCOMPARE(paged, expected);
        QCOMPARE(opened.library->wordCount({}), expected.size());
        QVERIFY(opened.library->words({}, std::nullopt, 0).isEmpty());
        // A page after a word no longer in the list: none, rather than the wrong one.
        opened.library->removeWords({expected.at(2)});
        QVERIFY(opened.library->words({}, expected.at(2), 3).isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("words");
        // The words of the corpus share one time, so newest first means the highest id first: the
        // reverse of the order in which they are kept.
        const QStringList all{u"tower"_s, u"hi"_s, u"plaît"_s, u"crème"_s, u"CAFÉ"_s};
        QTest::newRow("diacritics folded") << u"cafe"_s << QStringList{u"crème"_s, u"CAFÉ"_s};
        QTest::newRow("upper case with a diacritic") << u"CRÈME"_s << QStringList{u"crème"_s};
        QTest::newRow("a word prefix") << u"caf"_s << QStringList{u"crème"_s, u"CAFÉ"_s};
        // The letters are found inside "Cream", the definition of crème, where a search by word
        // beginnings would miss them.
        QTest::newRow("inside a word, its case folded") << u"REAM"_s << QStringList{u"crème"_s};
        QTest::newRow("in the definition") << u"beverage"_s << QStringList{u"CAFÉ"_s};
        QTest::newRow("in the sentence") << u"noir"_s << QStringList{u"crème"_s, u"CAFÉ"_s};
        // Crème stands in the word and café in the sentence of the same entry. The terms may be
        // spread over the fields, but one entry has to hold them all.
        QTest::newRow("words in different fields ANDed") << u"crème cafe"_s << QStringList{u"crème"_s};
        QTest::newRow("ANDed, none has both") << u"beverage cream"_s << QStringList{};
        // Two characters from the middle of a run of text without spaces, one short of what a
        // trigram index can look up.
        QTest::newRow("CJK inside a word") << u"タワ"_s << QStringList{u"tower"_s};
        QTest::newRow("double quotes") << u"\"hi\""_s << QStringList{u"hi"_s};
        // With no letter to search for, the sign itself is looked up as text, and just one
        // sentence contains it. The same goes for the star below.
        QTest::newRow("a lone double quote") << u"\""_s << QStringList{u"hi"_s};
        QTest::newRow("star") << u"*"_s << QStringList{u"hi"_s};
        QTest::newRow("NEAR group") << u"NEAR(cafe"_s << QStringList{};
        QTest::newRow("minus before a word is no NOT") << u"-cafe"_s << QStringList{u"crème"_s, u"CAFÉ"_s};
        // As an operator, OR would find two entries. As a word it has to occur beside cafe, and
        // the one sentence with "or" in it has no café.
        QTest::newRow("OR is a word") << u"cafe OR noir"_s << QStringList{};
        // As FTS5 syntax this would look for cafe in the word column and find CAFÉ. Taken as text,
        // it occurs nowhere.
        QTest::newRow("a column filter") << u"word:cafe"_s << QStringList{};
        QTest::newRow("a column's name") << u"definition"_s << QStringList{};
        QTest::newRow("parenthesis") << u"(now"_s << QStringList{u"hi"_s};
        // As a LIKE pattern this would match any text with an e in it, but no text here holds an e
        // followed by a percent sign.
        QTest::newRow("LIKE wildcards are text") << u"e%"_s << QStringList{};
        QTest::newRow("LIKE one-character wildcard") << u"c_f"_s << QStringList{};
        QTest::newRow("empty") << QString() << all;
        // Includes the ideographic space U+3000: a query of nothing but white space lists all
        // words, as an empty one does.
        QTest::newRow("blank") << u" \t\u3000 "_s << all;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, words);
        Opened opened(path());
        const QList<WordEntry> corpus{
            entryOf(u"CAFÉ"_s, u"fr-FR"_s, kNoon, u"A hot beverage"_s, u"Un café noir, s'il vous plaît"_s),
            entryOf(u"crème"_s, u"fr-FR"_s, kNoon, u"Cream"_s, u"Un café cre\u0300me, pas noir"_s),
            entryOf(u"plaît"_s, u"fr-FR"_s, kNoon, u"Pleases"_s, u"s'il vous plaît"_s),
            entryOf(u"hi"_s, u"en-US"_s, kNoon, u"A greeting"_s, u"say \"hi\" (now) NEAR me - or * x:y"_s),
            entryOf(u"tower"_s, u"en-US"_s, kNoon, u"A tall building"_s, u"東京タワー"_s),
        };
        for (const WordEntry &entry : corpus)
            QVERIFY(opened.library->keepWord(entry));
        QCOMPARE(wordsOf(opened.library->words(query, std::nullopt, 20)), words);
        QCOMPARE(opened.library->wordCount(query), words.size());
    }

    void removeAndRestore()
    {
        Opened opened(path());
        QList<WordEntry> kept;
        for (const QString &word : {u"alpha"_s, u"bravo"_s, u"charlie"_s}) {
            // The size grows with each round, so the words are one second apart and kept ends up
            // as charlie, bravo, alpha.
            WordEntry entry = entryOf(word, u"en-US"_s, kNoon.addSecs(kept.size()), u"definition of %1"_s.arg(word));
            entry.id = *opened.library->keepWord(entry);
            kept.prepend(entry);
        }
        opened.changes.clear();

        // The unknown id 999 is passed over without stopping the others. The entries come back
        // whole, because restoreWords needs them to put the words back under their old ids.
        const QList<WordEntry> removed = opened.library->removeWords({kept.at(0).id, 999, kept.at(2).id});
        QCOMPARE(removed.size(), 2);
        compareEntries(removed.at(0), kept.at(0));
        compareEntries(removed.at(1), kept.at(2));
        QCOMPARE(opened.changes.size(), 1);
        QCOMPARE(wordsOf(opened.all()), QStringList{u"bravo"_s});
        QCOMPARE(opened.library->wordCount(u"charlie"_s), 0);
        // A call that removes nothing sends no signal, so the count of changes stays at one.
        QVERIFY(opened.library->removeWords({999}).isEmpty());
        QCOMPARE(opened.changes.size(), 1);

        QVERIFY(opened.library->restoreWords(removed));
        QCOMPARE(opened.changes.size(), 2);
        const QList<WordEntry> restored = opened.all();
        QCOMPARE(restored.size(), 3);
        for (int i = 0; i < restored.size(); ++i)
            compareEntries(restored.at(i), kept.at(i));
        QCOMPARE(idsOf(opened.library->words(u"charlie"_s, std::nullopt, 10)), QList<qint64>{kept.at(0).id});

        // An id that is taken: nothing is restored.
        const QList<WordEntry> again = opened.library->removeWords({kept.at(2).id});
        WordEntry impostor = entryOf(u"impostor"_s, u"en-US"_s);
        impostor.id = kept.at(1).id;
        // The impostor carries the id of bravo, which is still in the list. That alpha does not
        // come back either shows that the entries are restored all together or not at all.
        QVERIFY(!opened.library->restoreWords(QList<WordEntry>{impostor} + again));
        QCOMPARE(wordsOf(opened.all()), (QStringList{u"charlie"_s, u"bravo"_s}));
        // A word looked up again since it was removed stays as it is now.
        const qint64 newer = *opened.library->keepWord(entryOf(u"Alpha"_s, u"en-US"_s, kNoon.addDays(1)));
        // Succeeds although nothing is added: the word now exists under another id, and the newer
        // entry wins over the removed one.
        QVERIFY(opened.library->restoreWords(again));
        QCOMPARE(idsOf(opened.all()), (QList<qint64>{newer, kept.at(0).id, kept.at(1).id}));
        QCOMPARE(opened.all().at(0).word, u"Alpha"_s);
    }

    void forgetAllKeepsTheWords()
    {
        Opened opened(path());
        LibraryScan scan;
        scan.time = kNoon;
        scan.languageId = u"fr-FR"_s;
        scan.deviceId = u"AA:BB:CC:DD:EE:FF"_s;
        scan.deviceName = u"Pen 7"_s;
        scan.text = u"Un café crème"_s;
        QVERIFY(opened.library->journal(scan));
        const qint64 id = *opened.library->keepWord(entryOf(u"crème"_s));
        QVERIFY(opened.library->forgetAll());
        QCOMPARE(opened.library->count({}), 0);
        // The accents are left out of the query on purpose: the word has to be found through the
        // search, so clearing the scans must not have emptied what the words are searched by.
        QCOMPARE(idsOf(opened.library->words(u"creme"_s, std::nullopt, 10)), QList<qint64>{id});
    }

    void olderLibraryIsMigrated_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("from 1") << 1;
        QTest::newRow("from 2") << 2;
    }
    void olderLibraryIsMigrated()
    {
        QFETCH(int, version);
        QVERIFY(makeOldLibrary(path(), version));
        Opened opened(path());
        QVERIFY(opened.problems.isEmpty());
        QCOMPARE(opened.library->state(), ScanLibrary::State::writable);
        QCOMPARE(opened.library->wordCount({}), 0);
        // Keeping and then finding a word shows that the migration made both the place for the
        // words and the means to search them.
        const qint64 id = *opened.library->keepWord(entryOf(u"crème"_s, u"fr-FR"_s, kNoon, u"Cream"_s));
        QCOMPARE(idsOf(opened.library->words(u"creme"_s, std::nullopt, 10)), QList<qint64>{id});
        // The scans are as they were, and found.
        QCOMPARE(opened.library->count({u"cafe"_s, std::nullopt, {}}), 1);
        // Matches the end of a text without spaces, so the older scans must be searchable inside
        // words as well, even from version 1, which had no index.
        QCOMPARE(opened.library->count({u"テキスト"_s, std::nullopt, {}}), 1);
        // Closes the library before the file is opened directly, so that the version is read from
        // what was stored.
        opened.library.reset();
        {
            RawDatabase raw(path());
            QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), ScanLibrary::kSchemaVersion);
        }
        Opened reopened(path());
        QVERIFY(reopened.problems.isEmpty());
        QCOMPARE(idsOf(reopened.library->words(u"cream"_s, std::nullopt, 10)), QList<qint64>{id});
    }

    void newerLibraryKeepsNoWord()
    {
        qint64 id = 0;
        {
            Opened opened(path());
            id = *opened.library->keepWord(entryOf(u"avant"_s));
        }
        {
            RawDatabase raw(path());
            // One above the version this library knows, as if a later program had written the
            // file.
            QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(ScanLibrary::kSchemaVersion + 1)));
        }
        const QByteArray before = contentsOf(path());
        {
            Opened opened(path());
            QCOMPARE(opened.library->state(), ScanLibrary::State::readOnly);
            QCOMPARE(idsOf(opened.all()), QList<qint64>{id});
            QCOMPARE(opened.library->keepWord(entryOf(u"après"_s)), std::nullopt);
            // The word exists already, so this would be an update. It is refused like a new word,
            // and the time checked below is still the old one.
            QCOMPARE(opened.library->keepWord(entryOf(u"avant"_s, u"fr-FR"_s, kNoon.addDays(1))), std::nullopt);
            QVERIFY(opened.library->removeWords({id}).isEmpty());
            QVERIFY(!opened.library->restoreWords({entryOf(u"après"_s)}));
            QCOMPARE(opened.all().value(0).time, kNoon);
            // Opening the file and four refused writes give one problem in all, not one for each
            // attempt.
            QCOMPARE(opened.problems.size(), 1);
            QCOMPARE(opened.problemAt(0), Problem::newerVersion);
            QCOMPARE(opened.changes.size(), 0);
        }
        // Byte for byte the same: opening, reading and the refused writes leave a newer file
        // untouched.
        QCOMPARE(contentsOf(path()), before);
    }

    void fullDiskIsToldOnceAndRetried()
    {
        const QString folder = m_dir.filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(folder));
        test::SmallDisk disk(test::SmallDisk::Kind::Tmpfs, folder);
        // Where such a disk cannot be had, the test is skipped rather than failed.
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        // Declared after the disk and so destroyed before it: the library has closed its file by
        // the time the disk goes.
        Opened opened(QDir(folder).filePath(u"scans.sqlite"_s));
        const qint64 kept = *opened.library->keepWord(entryOf(u"gardé"_s));
        QVERIFY(disk.fill());
        // 29 characters 40 times over, 1160 in all, so that the entry needs more room than a short
        // one that might still fit into space the file already has.
        const QString big = u"a definition that needs room "_s.repeated(40);
        QCOMPARE(opened.library->keepWord(entryOf(u"perdu"_s, u"fr-FR"_s, kNoon, big)), std::nullopt);
        // The same failure for an update. Its old definition is checked below, since a write that
        // fails halfway must not leave the word changed.
        QCOMPARE(opened.library->keepWord(entryOf(u"gardé"_s, u"fr-FR"_s, kNoon.addDays(1), big)), std::nullopt);
        QCOMPARE(opened.problems.size(), 1);
        QCOMPARE(opened.problemAt(0), Problem::diskFull);
        QCOMPARE(opened.changes.size(), 1);
        // Nothing of the failed writes is left.
        QCOMPARE(idsOf(opened.all()), QList<qint64>{kept});
        QCOMPARE(opened.all().at(0).definition, u"a definition"_s);
        disk.makeRoom();
        // The same open library writes again once there is room, with no need to reopen it.
        QVERIFY(opened.library->keepWord(entryOf(u"perdu"_s, u"fr-FR"_s, kNoon, big)));
        QCOMPARE(opened.library->wordCount({}), 2);
        QCOMPARE(opened.problems.size(), 1);
    }

    void csv_data()
    {
        QTest::addColumn<QList<WordEntry>>("entries");
        QTest::addColumn<QByteArray>("rows"); // after the byte order mark and the header
        const auto entry = [](const QString &word, const QString &definition, const QString &sentence = {}) {
            WordEntry made = entryOf(word, u"fr-FR"_s, kNoon, definition, sentence);
            made.dictionary = u"Dico"_s;
            return made;
        };
        // Noon in UTC, shown in the local time of the entry: 3600 seconds later, with the offset
        // written behind it.
        const QByteArray noon = "2026-03-14T13:00:00+01:00";
        QTest::newRow("an empty list") << QList<WordEntry>{} << QByteArray();
        QTest::newRow("plain") << QList<WordEntry>{entry(u"chat"_s, u"cat"_s, u"Le chat dort."_s)}
                               << "chat,fr-FR,cat,Dico,Le chat dort.," + noon + "\r\n";
        QTest::newRow("a comma") << QList<WordEntry>{entry(u"chat"_s, u"cat, a pet"_s)}
                                 << "chat,fr-FR,\"cat, a pet\",Dico,," + noon + "\r\n";
        // A quote inside a field is doubled and the field is put in quotes, so a field that is a
        // single quote becomes four of them.
        QTest::newRow("quotes") << QList<WordEntry>{entry(u"chat"_s, u"a \"cat\""_s, u"\""_s)}
                                << "chat,fr-FR,\"a \"\"cat\"\"\",Dico,\"\"\"\"," + noon + "\r\n";
        QTest::newRow("line ends") << QList<WordEntry>{entry(u"chat"_s, u"one\ntwo"_s, u"three\r\nfour\r"_s)}
                                   << "chat,fr-FR,\"one\ntwo\",Dico,\"three\r\nfour\r\"," + noon + "\r\n";
        // A field that starts with =, +, -, @, a tab or a CR gets an apostrophe in front, so that
        // a spreadsheet takes it as text. The apostrophe goes inside the quotes where a field
        // needs them, and "a=b" stays as it is because its sign is not at the start.
        QTest::newRow("formulas") << QList<WordEntry>{entry(u"=SUM(A1:A9)"_s, u"+1"_s, u"-2"_s),
                                                      entry(u"@cmd"_s, u"\tx"_s, u"\ry"_s), entry(u"=1,2"_s, u"a=b"_s)}
                                  << "'=SUM(A1:A9),fr-FR,'+1,Dico,'-2," + noon + "\r\n"
                + "'@cmd,fr-FR,'\tx,Dico,\"'\ry\"," + noon + "\r\n" + "\"'=1,2\",fr-FR,a=b,Dico,," + noon + "\r\n";
        QTest::newRow("non-ASCII") << QList<WordEntry>{entry(u"木漏れ日"_s, u"lumière — 🌳"_s)}
                                   << QByteArray("木漏れ日,fr-FR,lumière — 🌳,Dico,,") + noon + "\r\n";
        WordEntry west = entry(u"west"_s, u"x"_s);
        // Minus 12600 seconds, so 12:00 in UTC becomes 08:30 with -03:30 behind it. The minutes
        // keep the sign of the hours.
        west.utcOffset = -(3 * 3600 + 1800);
        WordEntry greenwich = entry(u"greenwich"_s, u"x"_s);
        // An offset of zero is written as +00:00, not as Z, so that the column keeps one form.
        greenwich.utcOffset = 0;
        QTest::newRow("offsets") << QList<WordEntry>{west, greenwich}
                                 << QByteArray("west,fr-FR,x,Dico,,2026-03-14T08:30:00-03:30\r\n"
                                               "greenwich,fr-FR,x,Dico,,2026-03-14T12:00:00+00:00\r\n");
    }
    void csv()
    {
        QFETCH(QList<WordEntry>, entries);
        QFETCH(QByteArray, rows);
        // The byte order mark tells spreadsheets that the file is UTF-8. It and the header are
        // there even when the list is empty.
        QCOMPARE(wordsAsCsv(entries), "\xEF\xBB\xBFword,language,definition,dictionary,sentence,time\r\n" + rows);
    }

    void text_data()
    {
        QTest::addColumn<QList<WordEntry>>("entries");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("an empty list") << QList<WordEntry>{} << QByteArray();
        // Each word gives its fields line by line, without dictionary and time. A blank line
        // stands between two words but not after the last.
        QTest::newRow("two words") << QList<WordEntry>{entryOf(u"flâner"_s, u"fr-FR"_s, kNoon, u"se promener"_s,
                                                               u"J'aime flâner."_s),
                                                       entryOf(u"木漏れ日"_s, u"ja-JP"_s, kNoon,
                                                               u"sunlight through leaves"_s, u"木漏れ日だ"_s)}
                                   << QByteArray("flâner\nfr-FR\nse promener\nJ'aime flâner.\n\n"
                                                 "木漏れ日\nja-JP\nsunlight through leaves\n木漏れ日だ\n");
        // An empty field gives no line at all, since a blank one would look like the gap between
        // two words. CRLF and a lone CR both become LF.
        QTest::newRow("empty fields left out, line ends as the file's")
            << QList<WordEntry>{entryOf(u"chat"_s, QString(), kNoon, u"one\r\ntwo\rthree"_s, QString())}
            << QByteArray("chat\none\ntwo\nthree\n");
    }
    void text()
    {
        QFETCH(QList<WordEntry>, entries);
        QFETCH(QByteArray, text);
        QCOMPARE(wordsAsText(entries), text);
    }
};

// Sets up an application object without a GUI, which the event processing in Opened relies on.
QTEST_GUILESS_MAIN(TestWordList)
#include "test_word_list.moc"
