#include "fakes.h"
#include "fifo_rescue.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "manual_clock.h"
#include "permissive_umask.h"
#include "registry_scope.h"
#include "small_disk.h"
#include "state/ble_result_provider.h"
#include "state/scanned_session.h"
#include "state/scanned_text_document.h"
#include "state/scanned_text_history.h"
#include "state/session_file.h"
#include "state/session_journal.h"
#include "state/session_raw_text.h"

#include <QDir>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What a new run finds in the session file.
QString savedText(const QString &path)
{
    const session_file::Loaded saved = session_file::load(path);
    return saved.status == session_file::Status::Loaded ? saved.text : u"<not loaded>"_s;
}

// The changes a test makes between saves.
enum class Change {
    Scan,
    LongScan,
    TypeInTheMiddle,
    DeleteAcrossParagraphs,
    DeleteFromASoftJoin,
    LineBreakTyped,
    Clear,
    Undo
};

void make(Change change, BLEResultProvider &provider)
{
    static int scans = 0;
    QTextDocument *document = provider.textModel();
    QTextCursor cursor(document);
    switch (change) {
    case Change::Scan:
        provider.updateState(u"Scan %1. "_s.arg(++scans));
        break;
    case Change::LongScan: // longer than a paragraph: the next scan is soft-joined
        provider.updateState(QString(u"a long scan %1 "_s.arg(++scans)).repeated(200));
        break;
    case Change::TypeInTheMiddle:
        cursor.setPosition(document->characterCount() / 2);
        scanned_text::insertUserText(cursor, u"typed"_s);
        break;
    case Change::DeleteAcrossParagraphs:
        cursor.setPosition(document->characterCount() / 3);
        cursor.setPosition(document->characterCount() * 2 / 3, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case Change::DeleteFromASoftJoin: // from the start of the second paragraph into the third
        cursor.setPosition(document->begin().next().position());
        cursor.setPosition(document->begin().next().next().position() + 10, QTextCursor::KeepAnchor);
        {
            const ScannedTextHistory::Edit edit = provider.history()->userEdit(cursor); // one the user may undo
            cursor.removeSelectedText();
        }
        break;
    case Change::LineBreakTyped:
        cursor.setPosition(document->characterCount() / 2);
        scanned_text::insertUserText(cursor, u"\n"_s);
        break;
    case Change::Clear:
        provider.clear();
        break;
    case Change::Undo:
        provider.history()->undo();
        break;
    }
}

// Ends a run as a crash does: the document goes first, so nothing is saved at exit.
void crash(std::unique_ptr<BLEResultProvider> &provider, std::optional<ScannedSession> &session)
{
    provider.reset();
    session.reset();
}

// How many times the log shows exactly this toast.
qsizetype toastCount(const QString &log, const QString &text)
{
    const QString line = u"show toast:"_s + text;
    qsizetype count = 0;
    for (const QStringView logLine : QStringView(log).split(u'\n'))
        count += logLine.endsWith(line) ? 1 : 0;
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestScannedSession : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_path = m_folder->filePath(u"data/scanned_text.json"_s);
        m_clock = test::ManualClock();
    }

    void theTextComesBackInTheNextRunAsItWas()
    {
        // Scans joined without breaks (one long line), the pen's line breaks, no-break spaces.
        QString expected;
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            for (int i = 0; i < 300; ++i)
                provider.updateState(u"Scan number %1 without a line break. "_s.arg(i));
            provider.updateState(u"A poem:\nline one\nline two\u00a0!\n"_s);
            expected = provider.text();
        } // a normal exit saves at once

        BLEResultProvider next;
        ScannedSession session(next.textModel(), m_path, nullptr, m_clock.tickers());
        QCOMPARE(next.text(), expected);
        const QTextDocument *document = next.textModel();
        QVERIFY(!next.history()->canUndo()); // the restored text is no step to undo
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= scanned_text::kSoftJoinLength + 1);
        QTextDocument loaded; // the paragraphs are those the text loaded anew gets
        scanned_text::load(&loaded, expected);
        QCOMPARE(session_raw_text::rawText(document), session_raw_text::rawText(&loaded));
        QVERIFY(logText().contains(u"  restore session: %1 characters"_s.arg(expected.size())));
    }

    void everyChangeIsSavedShortlyAfterClearAndUndoToo()
    {
        BLEResultProvider provider;
        ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
        provider.updateState(u"First scan. "_s);
        QVERIFY(saveAfter(session));
        QCOMPARE(savedText(m_path), u"First scan. "_s);

        // A change within the delay goes with the save already due, not put off by it.
        QTextCursor cursor(provider.textModel());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"typed"_s);
        m_clock.advance(ScannedSession::kSaveDelay / 2);
        cursor.insertText(u"!"_s);
        QVERIFY(saveAfter(session, ScannedSession::kSaveDelay / 2));
        QCOMPARE(savedText(m_path), u"First scan. typed!"_s);

        provider.clear();
        QVERIFY(saveAfter(session));
        QCOMPARE(savedText(m_path), QString());
        provider.history()->undo();
        QVERIFY(saveAfter(session));
        QCOMPARE(savedText(m_path), u"First scan. typed!"_s);
    }

    void anUnreadableSessionIsKeptAsideAndANewOneStarts_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = R"({"format":"scrivio-session","version":1,"text":"lost?"})";
        QTest::newRow("truncated") << good.left(good.size() - 4);
        QTest::newRow("not UTF-8") << QByteArray(R"({"format":"scrivio-session","version":1,"text":"caf)") + '\xe9'
                + QByteArray(R"("})");
        QTest::newRow("plain text") << QByteArray("some text");
        QTest::newRow("another format") << QByteArray(R"({"format":"other","version":1,"text":"x"})");
        QTest::newRow("a newer version") << QByteArray(R"({"format":"scrivio-session","version":2,"text":"x"})");
        QTest::newRow("empty file") << QByteArray();
    }
    void anUnreadableSessionIsKeptAsideAndANewOneStarts()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        writeFile(m_path, content);
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            QCOMPARE(provider.text(), QString());
            provider.updateState(u"New scan. "_s);
        }
        QCOMPARE(savedText(m_path), u"New scan. "_s);
        const QStringList aside =
            QDir(QFileInfo(m_path).absolutePath()).entryList({u"scanned_text.json.unreadable-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + aside.first()), content);
        QVERIFY(logText().contains(u"  restore session failed: "_s));
    }

    void aFailedSaveIsToldOnceAndTriedAgain()
    {
        // The data folder cannot be created while a file stands in its place.
        writeFile(m_folder->filePath(u"data"_s), "in the way");
        BLEResultProvider provider;
        ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
        provider.updateState(u"First scan. "_s);
        QVERIFY(saveAfter(session));
        QVERIFY(logText().contains(u"  save session failed: "_s));
        provider.updateState(u"Second scan. "_s);
        QVERIFY(QFile::remove(m_folder->filePath(u"data"_s)));
        QVERIFY(saveAfter(session));
        QCOMPARE(savedText(m_path), u"First scan. Second scan. "_s);
        QVERIFY(logText().contains(u"  save session: saved again"_s));
        const QString log = logText();
        QCOMPARE(log.count(u"show toast:The scanned text could not be saved"_s), 1);
        QCOMPARE(log.count(u"save session failed: "_s), 1);
    }

    void aSessionThatCannotBeOpenedIsNotSavedOver()
    {
        // Something the program cannot open stands where the session is kept.
        QVERIFY(QDir().mkpath(m_path));
        writeFile(m_path + u"/inside"_s, "keep me");
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            QVERIFY(!session.saving());
            provider.updateState(u"New scan. "_s);
        }
        QCOMPARE(readFile(m_path + u"/inside"_s), QByteArray("keep me"));
        QVERIFY(logText().contains(u", not saving over it: "_s));
        QVERIFY(logText().contains(u"show toast:The scanned text could not be saved"_s));
    }

    void aSaveOnAFullDiskLeavesTheSavedFileAsItWasAndTellsOnce_data()
    {
        QTest::addColumn<test::SmallDisk::Kind>("kind");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("diskFull");
        // A short text went into Qt's write buffer, whose failed flush commit() did not see: the
        // old file was replaced by an empty one. A long one was written in part, and the part
        // replaced it.
        QTest::newRow("tmpfs, a short text") << test::SmallDisk::Kind::Tmpfs << 0 << 40 << true;
        QTest::newRow("tmpfs, a long text, some room") << test::SmallDisk::Kind::Tmpfs << 20480 << 200'000 << true;
        QTest::newRow("file size limit, a long text") << test::SmallDisk::Kind::FileSizeLimit << 0 << 100'000 << false;
    }
    void aSaveOnAFullDiskLeavesTheSavedFileAsItWasAndTellsOnce()
    {
        QFETCH(test::SmallDisk::Kind, kind);
        QFETCH(int, room);
        QFETCH(int, length);
        QFETCH(bool, diskFull);
        const QString folder = QFileInfo(m_path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        test::SmallDisk disk(kind, folder);
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        const QByteArray before = R"({"format":"scrivio-session","version":1,"text":"Saved before. "})";
        writeFile(m_path, before);
        const QString toast =
            diskFull ? S::current().text_session_not_saved_disk_full() : S::current().text_session_not_saved();

        BLEResultProvider provider;
        std::optional<ScannedSession> session(std::in_place, provider.textModel(), m_path, nullptr, m_clock.tickers());
        QVERIFY(startUpSaveDone(*session)); // the earlier release's file, in this release's form
        const QByteArray rewritten = readFile(m_path);
        QVERIFY(rewritten != before);
        QVERIFY(disk.fill(room));
        const QString scan = QString(length, u'a') + u' ';
        provider.updateState(scan);
        QVERIFY(saveAfter(*session));
        QVERIFY(logText().contains(u"  save session failed: "_s));
        QCOMPARE(readFile(m_path), rewritten);
        // Another change while the disk is still full: nothing shows that its save failed too.
        provider.updateState(u"More. "_s);
        QVERIFY(saveAfter(*session));
        QCOMPARE(readFile(m_path), rewritten);
        QCOMPARE(toastCount(logText(), toast), 1);
        QCOMPARE(logText().count(u"show toast:"_s), 1);

        // Room again: the next change is saved, quietly.
        disk.makeRoom();
        provider.updateState(u"Last. "_s);
        QVERIFY(saveAfter(*session));
        QCOMPARE(savedText(m_path), provider.text());
        QVERIFY(logText().contains(u"  save session: saved again"_s));
        QCOMPARE(logText().count(u"show toast:"_s), 1);

        // Full again: a new failure is told again; the save at exit fails too and leaves the file.
        const QByteArray saved = readFile(m_path);
        QVERIFY(disk.fill());
        provider.updateState(scan);
        QVERIFY(saveAfter(*session));
        QCOMPARE(toastCount(logText(), toast), 2);
        session.reset();
        QCOMPARE(readFile(m_path), saved);
    }

    // The saved text and its journal are rw------- in an rwx------ folder whatever the umask, in
    // the background save and the one at exit, also where an earlier run left both open to others.
    void theSessionIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("earlierRun");
        QTest::newRow("file and folder made") << false;
        QTest::newRow("file and folder open to others") << true;
    }
    void theSessionIsTheUsersAlone()
    {
        if (!test::kFileModes)
            QSKIP("file modes are POSIX");
        QFETCH(bool, earlierRun);
        const QString folder = QFileInfo(m_path).absolutePath();
        const QString journal = session_journal::pathFor(m_path);
        test::PermissiveUmask umask;
        if (earlierRun) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(test::setMode(folder, 0755));
            writeFile(m_path, R"({"format":"scrivio-session","version":1,"text":"Saved before. "})");
            QVERIFY(test::setMode(m_path, 0644));
        }
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            provider.updateState(u"Scan. "_s);
            QVERIFY(saveAfter(session));
            QCOMPARE(test::modeOf(m_path), 0600);
            QCOMPARE(test::modeOf(folder), 0700);
            QVERIFY(test::setMode(journal, 0644));
            provider.updateState(u"More. "_s);
        } // saved at exit, into the journal
        QCOMPARE(test::modeOf(journal), 0600);
        QCOMPARE(test::modeOf(m_path), 0600);
        QCOMPARE(test::modeOf(folder), 0700);
        QCOMPARE(savedText(m_path), earlierRun ? u"Saved before. Scan. More. "_s : u"Scan. More. "_s);
    }

    void aFifoAtTheSessionPathIsKeptAsideUnopened()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        QCOMPARE(mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
        test::FifoRescue rescue(m_path);
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            QVERIFY(session.saving());
            QCOMPARE(provider.text(), QString());
            provider.updateState(u"New scan. "_s);
        }
        QCOMPARE(rescue.stop(), 0);
        QCOMPARE(savedText(m_path), u"New scan. "_s);
        const QFileInfoList aside =
            QDir(QFileInfo(m_path).absolutePath()).entryInfoList({u"scanned_text.json.unreadable-*"_s}, QDir::System);
        QCOMPARE(aside.size(), 1);
        QVERIFY(!aside.first().isFile()); // the FIFO itself
        QVERIFY(logText().contains(u"  restore session failed: not a regular file, kept aside as "_s));
    }

    // Changes saved while scanning go into the journal, the session file stays as the first save
    // wrote it, and after a crash the next run has the text and the paragraphs as they were.
    void theJournalBringsBackEveryChangeSaved_data()
    {
        QTest::addColumn<QList<Change>>("changes");
        QTest::newRow("scans") << QList{Change::Scan, Change::Scan, Change::Scan};
        QTest::newRow("long scans, soft joins")
            << QList{Change::LongScan, Change::LongScan, Change::LongScan, Change::Scan};
        QTest::newRow("typing in the middle")
            << QList{Change::LongScan, Change::LongScan, Change::TypeInTheMiddle, Change::Scan};
        QTest::newRow("a deletion across paragraphs")
            << QList{Change::LongScan, Change::Scan, Change::LongScan, Change::DeleteAcrossParagraphs, Change::Scan};
        QTest::newRow("a line break typed in a soft-joined text")
            << QList{Change::LongScan, Change::LongScan, Change::LongScan, Change::LineBreakTyped, Change::Scan};
        QTest::newRow("a deletion from a soft join undone")
            << QList{Change::LongScan, Change::LongScan, Change::LongScan, Change::DeleteFromASoftJoin,
                     Change::Undo,     Change::Scan};
        QTest::newRow("a clear") << QList{Change::LongScan, Change::Scan, Change::Clear, Change::Scan};
        QTest::newRow("a clear undone") << QList{Change::LongScan, Change::LongScan, Change::Scan,
                                                 Change::Clear,    Change::Undo,     Change::Scan};
    }
    void theJournalBringsBackEveryChangeSaved()
    {
        QFETCH(QList<Change>, changes);
        auto provider = std::make_unique<BLEResultProvider>();
        std::optional<ScannedSession> session(std::in_place, provider->textModel(), m_path, nullptr, m_clock.tickers());
        make(Change::Scan, *provider);
        QVERIFY(saveAfter(*session));
        const QByteArray written = readFile(m_path);
        for (const Change change : changes) {
            make(change, *provider);
            QVERIFY(saveAfter(*session));
        }
        QCOMPARE(readFile(m_path), written);
        QCOMPARE(savedText(m_path), provider->text());
        const QString text = provider->text();
        QVERIFY(crashAndRestoreGivesBack(provider, session));
        QVERIFY(logText().contains(u"  restore session: %1 characters"_s.arg(text.size())));
    }

    // A crash while a record was being appended, or a journal damaged otherwise: what can be read
    // of it comes back, a damaged one is kept aside, and the changes after it are saved anew.
    void aDamagedJournalGivesBackWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<int>("changesBack"); // of the two journalled
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("the last record cut off") << QByteArray("cut") << 1 << false;
        QTest::newRow("the first record damaged") << QByteArray("flip") << 0 << true;
        QTest::newRow("not a journal") << QByteArray("junk") << 0 << true;
    }
    void aDamagedJournalGivesBackWhatCanBeRead()
    {
        QFETCH(QByteArray, damage);
        QFETCH(int, changesBack);
        QFETCH(bool, keptAside);
        const QString journal = session_journal::pathFor(m_path);
        QStringList texts;
        {
            auto provider = std::make_unique<BLEResultProvider>();
            std::optional<ScannedSession> session(std::in_place, provider->textModel(), m_path, nullptr,
                                                  m_clock.tickers());
            for (int i = 0; i < 3; ++i) {
                make(Change::Scan, *provider);
                QVERIFY(saveAfter(*session));
                texts << provider->text();
            }
            crash(provider, session);
        }
        QByteArray bytes = readFile(journal);
        if (damage == "cut")
            bytes.chop(3);
        else if (damage == "flip")
            bytes[30] = char(bytes[30] ^ 0x20);
        else
            bytes = "junk";
        writeFile(journal, bytes);

        QString expected;
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            QVERIFY(session.saving());
            QCOMPARE(provider.text(), texts.at(changesBack));
            make(Change::Scan, provider);
            QVERIFY(saveAfter(session));
            make(Change::Scan, provider);
            QVERIFY(saveAfter(session));
            expected = provider.text();
            QCOMPARE(savedText(m_path), expected);
        }
        QCOMPARE(savedText(m_path), expected);
        const QStringList aside = QDir(QFileInfo(m_path).absolutePath())
                                      .entryList({u"scanned_text.json.journal.unreadable-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + aside.first()), bytes);
            QVERIFY(logText().contains(u"  restore session journal failed: "_s));
        } else {
            QVERIFY(logText().contains(u"  restore session journal: the last change is cut off"_s));
        }
    }

    // The journal is folded into a new session file once it outgrows it, on the writer thread.
    void aGrownJournalIsFoldedIntoTheSessionFile()
    {
        const QString journal = session_journal::pathFor(m_path);
        auto provider = std::make_unique<BLEResultProvider>();
        std::optional<ScannedSession> session(std::in_place, provider->textModel(), m_path, nullptr, m_clock.tickers());
        make(Change::Scan, *provider);
        QVERIFY(saveAfter(*session));
        const QByteArray first = readFile(m_path);
        int folded = 0; // saves after which the journal was shorter than before
        for (int i = 0; i < 40; ++i) {
            const qint64 before = QFileInfo(journal).size();
            make(Change::LongScan, *provider);
            QVERIFY(saveAfter(*session));
            folded += QFileInfo(journal).size() < before ? 1 : 0;
        }
        // About 128 KB of scans: folded at 64 KB, then once the journal outgrew the new file.
        QCOMPARE(folded, 1);
        QVERIFY(readFile(m_path) != first);
        QVERIFY(readFile(m_path).size() > qsizetype{64} * 1024);
        QCOMPARE(savedText(m_path), provider->text());
        QVERIFY(crashAndRestoreGivesBack(provider, session));
    }

    // A session file written by an earlier release comes back, and the changes after it are
    // journalled as for any other.
    void aSessionFileOfAnEarlierReleaseIsRestored()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        writeFile(m_path,
                  R"({"format":"scrivio-session","version":1,"text":"Saved before.\nA line\r\nand caf\u00e9. "})");
        auto provider = std::make_unique<BLEResultProvider>();
        std::optional<ScannedSession> session(std::in_place, provider->textModel(), m_path, nullptr, m_clock.tickers());
        QCOMPARE(provider->text(), u"Saved before.\nA line\nand caf\u00e9. "_s);
        QVERIFY(logText().contains(u"  restore session: 32 characters"_s));
        // Rewritten at start in this release's form, so that the first change is journalled
        // rather than the text copied whole then.
        QVERIFY(startUpSaveDone(*session));
        QVERIFY(readFile(m_path).startsWith("scrivio-session 2 "));
        QCOMPARE(savedText(m_path), provider->text());
        make(Change::Scan, *provider);
        QVERIFY(saveAfter(*session));
        make(Change::TypeInTheMiddle, *provider);
        QVERIFY(saveAfter(*session));
        const QString text = provider->text();
        crash(provider, session);

        BLEResultProvider next;
        ScannedSession restored(next.textModel(), m_path, nullptr, m_clock.tickers());
        QCOMPARE(next.text(), text);
    }

    // A crash after the session file was written whole but before its journal was started: the
    // journal left over belongs to the file before, its changes are in the new one already.
    void aJournalOfTheFileBeforeIsNotReplayed()
    {
        const QString journal = session_journal::pathFor(m_path);
        QByteArray leftOver;
        QString text;
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
            make(Change::Scan, provider);
            QVERIFY(saveAfter(session));
            // Long scans until the journal is folded into a new session file.
            for (int i = 0; i < 40 && leftOver.isEmpty(); ++i) {
                const QByteArray before = readFile(journal);
                make(i == 20 ? Change::TypeInTheMiddle : Change::LongScan, provider);
                QVERIFY(saveAfter(session));
                if (readFile(journal).size() < before.size())
                    leftOver = before;
            }
            text = provider.text();
        }
        QVERIFY(!leftOver.isEmpty());
        writeFile(journal, leftOver);

        BLEResultProvider next;
        ScannedSession session(next.textModel(), m_path, nullptr, m_clock.tickers());
        QCOMPARE(next.text(), text);
        make(Change::Scan, next);
        QVERIFY(saveAfter(session));
        QCOMPARE(savedText(m_path), next.text());
    }

    // A view that lays the text out (the text area showing it) changes no text: nothing of it
    // goes into the journal.
    void aNewLayoutIsNoChange()
    {
        BLEResultProvider provider;
        ScannedSession session(provider.textModel(), m_path, nullptr, m_clock.tickers());
        make(Change::LongScan, provider);
        QVERIFY(saveAfter(session));
        const QString journal = session_journal::pathFor(m_path);
        const qint64 before = QFileInfo(journal).size();
        provider.textModel()->setDocumentLayout(new QPlainTextDocumentLayout(provider.textModel()));
        make(Change::Scan, provider);
        QVERIFY(saveAfter(session));
        QVERIFY(QFileInfo(journal).size() - before < 200);
        QCOMPARE(savedText(m_path), provider.text());
    }

    // The save at exit appends to the journal, as every save does, and leaves the session file.
    void theSaveAtExitGoesIntoTheJournal()
    {
        auto provider = std::make_unique<BLEResultProvider>();
        std::optional<ScannedSession> session(std::in_place, provider->textModel(), m_path, nullptr, m_clock.tickers());
        make(Change::LongScan, *provider);
        QVERIFY(saveAfter(*session));
        const QByteArray written = readFile(m_path);
        const qint64 journalBefore = QFileInfo(session_journal::pathFor(m_path)).size();
        make(Change::TypeInTheMiddle, *provider);
        const QString text = provider->text();
        session.reset();
        QCOMPARE(readFile(m_path), written);
        QVERIFY(QFileInfo(session_journal::pathFor(m_path)).size() > journalBefore);
        BLEResultProvider next;
        ScannedSession restored(next.textModel(), m_path, nullptr, m_clock.tickers());
        QCOMPARE(next.text(), text);
    }

private:
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    // Ends the run without a save at exit, then starts the next one from what is on disk: true
    // when it has the same text in the same paragraphs, and nothing to undo.
    [[nodiscard]] bool crashAndRestoreGivesBack(std::unique_ptr<BLEResultProvider> &provider,
                                                std::optional<ScannedSession> &session)
    {
        const QString text = provider->text();
        const QString paragraphs = session_raw_text::rawText(provider->textModel());
        crash(provider, session);
        BLEResultProvider next;
        ScannedSession restored(next.textModel(), m_path, nullptr, m_clock.tickers());
        const bool same = next.text() == text && session_raw_text::rawText(next.textModel()) == paragraphs;
        if (!same)
            qWarning().noquote() << "restored:" << next.text().left(200) << "expected:" << text.left(200);
        return same && !next.history()->canUndo();
    }

    // Moves the clock on and waits until the save that starts meanwhile is done.
    // The save a session starts with (an earlier release's file rewritten) is done.
    [[nodiscard]] static bool startUpSaveDone(ScannedSession &session)
    {
        QSignalSpy done(&session, &ScannedSession::backgroundSaveDone);
        return done.wait();
    }
    [[nodiscard]] bool saveAfter(ScannedSession &session, std::chrono::milliseconds time = ScannedSession::kSaveDelay)
    {
        QSignalSpy done(&session, &ScannedSession::backgroundSaveDone);
        m_clock.advance(time);
        return done.wait();
    }

    test::RegistryScope m_registry;
    test::ManualClock m_clock;
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
};

QTEST_MAIN(TestScannedSession)
#include "test_scanned_session.moc"
