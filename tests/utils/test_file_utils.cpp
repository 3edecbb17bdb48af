/*
 * Checks the log file, the export helpers and file opening of FileUtils against a real temporary
 * documents folder. Each test starts with fakes for the documents folder and the url launcher in
 * the service registry; log entries end up in a day file under that folder, which the tests read
 * back. Calls that give a result are waited on through result() or QCoro::waitFor. LoggerUtils::d
 * gives nothing back, so LogWriter has to be flushed before its entries are looked for.
 * Data-driven tests take their rows from the function of the same name ending in _data.
 */
#include "fakes.h"
#include "permissive_umask.h"
#include "registry_scope.h"
#include "utils/file_utils.h"
#include "utils/log_format.h"
#include "utils/log_writer.h"
#include "utils/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// A file that cannot be opened gives the same empty array as an empty file; a test that needs the
// difference has to check for existence itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The path has Qt's forward slashes, while loggerToTXT returns native separators, so comparisons
// convert this one first.
QString todaysLog(const QString &documents)
{
    return log_format::logFilePath(documents, QDate::currentDate());
}

} // namespace

class TestFileUtils : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row. emplace destroys
    // the previous folder, which removes it from disk, so no row sees the files of another.
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
    }
    void cleanup()
    {
        // The flush comes before the clear, so that entries still waiting are written while this
        // test's documents folder is registered.
        LogWriter::instance().flush();
        ServiceRegistry::instance().clear();
    }

    void logEntryFormat_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        // An entry begins with its newline instead of ending with one, and the time fields are
        // plain numbers: 5 milliseconds are written as 5, not 005.
        QTest::newRow("just after midnight") << QTime(0, 0, 0, 5) << u"x"_s << u"\n0:0:0:5  x"_s;
        QTest::newRow("no leading zeros") << QTime(9, 5, 3, 42) << u"hello"_s << u"\n9:5:3:42  hello"_s;
        QTest::newRow("two-digit fields") << QTime(23, 59, 59, 999) << u"a\nb"_s << u"\n23:59:59:999  a\nb"_s;
        const QString limit(log_format::kMaxTextLength, u'a');
        QTest::newRow("at the length limit") << QTime(1, 2, 3, 4) << limit << u"\n1:2:3:4  "_s + limit;
        // The text has 300 + 3 = 303 characters. The first 300 stay, and the number after the
        // ellipsis is the length of the whole text, not of the part left out.
        QTest::newRow("long text: beginning and length")
            << QTime(1, 2, 3, 4) << limit + u"bcd"_s << u"\n1:2:3:4  "_s + limit + u"\u2026 (303 characters)"_s;
        // The pair that straddles the cut goes whole.
        const QString shorter = limit.chopped(1);
        // 299 characters, two UTF-16 units for the emoji and three for xyz make 304. A cut at 300
        // would leave half of the emoji, so only 299 are kept.
        QTest::newRow("no half surrogate pair") << QTime(1, 2, 3, 4) << shorter + u"\U0001F600xyz"_s
                                                << u"\n1:2:3:4  "_s + shorter + u"\u2026 (304 characters)"_s;
    }
    void logEntryFormat()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QCOMPARE(log_format::logEntry(time, text), entry);
    }

    void logFileIsNamedByDayOfMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // Month and year do not show in the name, so the seventh of any month maps to
        // logger_7.txt. That is why a file left from an earlier month has to be recognized by its
        // modification time.
        QTest::newRow("seventh") << QDate(2024, 5, 7) << u"logger_7.txt"_s;
        QTest::newRow("first") << QDate(2024, 1, 1) << u"logger_1.txt"_s;
        QTest::newRow("thirty-first") << QDate(2024, 12, 31) << u"logger_31.txt"_s;
    }
    void logFileIsNamedByDayOfMonth()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(log_format::logFilePath(u"/docs"_s, date), u"/docs/Scrivio/"_s + name);
    }

    void firstEntryCreatesTheProgramFolderAndFile()
    {
        QVERIFY(!QDir(m_documents->filePath(u"Scrivio"_s)).exists());
        const QString path = FileUtils::loggerToTXT(u"first"_s).result();
        QCOMPARE(path, QDir::toNativeSeparators(todaysLog(m_documents->path())));
        const QByteArray content = readAll(todaysLog(m_documents->path()));
        // The pattern is anchored at both ends, so the new file must hold this one entry and
        // nothing else. The time is matched by shape because the real clock supplies it.
        QVERIFY2(QRegularExpression(u"^\\n\\d{1,2}:\\d{1,2}:\\d{1,2}:\\d{1,3}  first$"_s)
                     .match(QString::fromUtf8(content))
                     .hasMatch(),
                 content.constData());
    }

    void aFileFromAnEarlierMonthIsStartedAfresh_data()
    {
        QTest::addColumn<QDateTime>("lastWritten");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        // addMonths falls back to the last day of a shorter month: from 31 March it gives 28 or 29
        // February, still an earlier month, so the rows hold on any date.
        const QDateTime now = QDateTime::currentDateTime();
        QTest::newRow("earlier today") << now.date().startOfDay() << qint64(0) << true;
        QTest::newRow("same day last month") << now.addMonths(-1) << qint64(0) << false;
        QTest::newRow("same month last year") << now.addYears(-1) << qint64(0) << false;
        QTest::newRow("full, last month") << now.addMonths(-1) << log_format::kMaxFileBytes << false;
    }
    void aFileFromAnEarlierMonthIsStartedAfresh()
    {
        QFETCH(QDateTime, lastWritten);
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        const QString path = todaysLog(m_documents->path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("\n1:2:3:4  before");
        // Only the last row gets here. Its file is grown to the size limit, to show that an old
        // full file is started afresh and does not cause the new entry to be dropped.
        if (size > 0)
            QVERIFY(old.resize(size));
        QVERIFY(old.flush()); // before the time is set: writing would set it again
        // setFileTime needs the file open, hence the close afterwards. The buffer is empty by
        // then, so closing writes nothing that would change the time.
        QVERIFY(old.setFileTime(lastWritten, QFileDevice::FileModificationTime));
        old.close();

        QVERIFY(!FileUtils::loggerToTXT(u"now \u00FC"_s).result().isEmpty());
        const QString content = QString::fromUtf8(readAll(path));
        QCOMPARE(content.startsWith(u"\n1:2:3:4  before\n"_s), kept);
        QVERIFY(content.endsWith(u"  now \u00FC"_s));
        // Each entry brings one newline: the old and the new entry make 2, a file started afresh
        // has 1.
        QCOMPARE(content.count(u'\n'), kept ? 2 : 1);
    }

    void aFullDayFileSaysSoOnceAndDropsTheRest()
    {
        const QString path = todaysLog(m_documents->path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile day(path);
        QVERIFY(day.open(QIODevice::WriteOnly));
        // Leaves room for 100 bytes. An entry below takes 71 to 76: a newline, 7 to 12 for the
        // time, two spaces and 61 of text. The first stays under the limit, the second passes it,
        // and the third and fourth are dropped.
        QVERIFY(day.resize(log_format::kMaxFileBytes - 100));
        day.close();

        const QString entry = QString(60, u'x');
        QStringList results;
        // Each result is taken before the next call, so the outcomes are listed in the order of
        // the entries.
        for (const char16_t last : {u'1', u'2', u'3', u'4'})
            results.append(FileUtils::loggerToTXT(entry + last).result());
        // The entry that reaches the limit is written, then one line says what happens next.
        const QString written = QDir::toNativeSeparators(path);
        QCOMPARE(results, (QStringList{written, written, QString(), QString()}));
        // Skips the filler, leaving the two entries and the closing notice.
        const QByteArray tail = readAll(path).mid(log_format::kMaxFileBytes - 100);
        const QStringList lines = QString::fromUtf8(tail).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith(u"  "_s + entry + u'1'));
        QVERIFY(lines.at(1).endsWith(u"  "_s + entry + u'2'));
        QVERIFY2(lines.at(2).endsWith(u"  log file full: further entries are dropped until the next day"_s),
                 qPrintable(lines.at(2)));
    }

    void nothingIsWrittenWithoutTextOrFolder()
    {
        QCOMPARE(FileUtils::loggerToTXT(QString()).result(), QString());
        QVERIFY(!QFile::exists(todaysLog(m_documents->path())));

        // Takes the place of the fake from init. An empty path stands for a system without a
        // documents folder, and the call must then return an empty path.
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(QString()));
        QCOMPARE(FileUtils::loggerToTXT(u"lost"_s).result(), QString());
    }

    void aFailedWriteIsSwallowed()
    {
        // A file where the program folder should be: the folder cannot be made, even as root.
        QFile blocker(m_documents->filePath(u"Scrivio"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(FileUtils::loggerToTXT(u"lost"_s).result(), QString());
        // This call has no result to wait for, so the flush is what makes sure the attempt is over
        // before the blocker is checked.
        LoggerUtils::d(u"also lost"_s);
        LogWriter::instance().flush();
        QCOMPARE(readAll(blocker.fileName()), QByteArray());
    }

    void logCallsLandInCallOrder()
    {
        for (int i = 0; i < 2000; ++i)
            LoggerUtils::d(u"entry %1"_s.arg(i));
        // A null text must add no entry; otherwise the count below would be 2001.
        LoggerUtils::d(QString());
        LogWriter::instance().flush();

        const QStringList entries =
            QString::fromUtf8(readAll(todaysLog(m_documents->path()))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), 2000);
        // The position in the file has to equal the number in the text, so a swapped, lost or
        // doubled entry shows up here.
        for (int i = 0; i < entries.size(); ++i)
            QVERIFY2(entries.at(i).endsWith(u"  entry %1"_s.arg(i)), qPrintable(entries.at(i)));
    }

    // The log and the exports hold what the user scanned: rw------- files in an rwx------ folder
    // whatever the umask, also where an earlier run left the folder and the log open to others.
    void theLogAndTheExportsAreTheUsersAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("earlierRun");
        for (const QString &kind : {u"log"_s, u"txt"_s, u"rtf"_s}) {
            QTest::addRow("%s, made now", qPrintable(kind)) << kind << false;
            QTest::addRow("%s, open to others before", qPrintable(kind)) << kind << true;
        }
    }
    void theLogAndTheExportsAreTheUsersAlone()
    {
        if (!test::kFileModes)
            QSKIP("file modes are POSIX");
        QFETCH(QString, kind);
        QFETCH(bool, earlierRun);
        const QString folder = log_format::programFolder(m_documents->path());
        const QString log = todaysLog(m_documents->path());
        const QByteArray earlier = "\n1:2:3:4  earlier";
        // Stays in force to the end of the test, so both the earlier run's files and the new ones
        // are made under it.
        test::PermissiveUmask umask;
        if (earlierRun) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(test::setMode(folder, 0755));
            // Only the log can be there beforehand, as an export gets a new name each time. The
            // export rows therefore check the log's mode as well.
            QFile file(log);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
            file.close();
            QVERIFY(test::setMode(log, 0644));
        }

        QString path;
        if (kind == u"log"_s)
            path = FileUtils::loggerToTXT(u"entry"_s).result();
        else if (kind == u"txt"_s)
            path = FileUtils::textToTXT(u"scanned"_s);
        else
            path = FileUtils::textToRTF(u"scanned"_s);
        // An export logs without waiting, so the log may not exist or have its final mode until
        // this returns.
        LogWriter::instance().flush();
        QVERIFY(!path.isEmpty());
        QCOMPARE(test::modeOf(folder), 0700);
        QCOMPARE(test::modeOf(path), 0600);
        QCOMPARE(test::modeOf(log), 0600); // an export logs too
        // Restricting the mode must not cost the content: the file was written today, so it is
        // continued.
        if (earlierRun)
            QVERIFY(readAll(log).startsWith(earlier));
    }

    void exportNamesAreTimeThenFourRandomDigitsThenSuffix()
    {
        const QRegularExpression shape(u"^(\\d{13})(\\d{4})\\.pdf$"_s);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Collects the random parts of all 200 names. With 9000 possible values about 198 distinct
        // ones are expected, so the bound of 100 leaves ample room for chance.
        QSet<QString> randomParts;
        for (int i = 0; i < 200; ++i) {
            const auto match = shape.match(FileUtils::getFileName(u".pdf"_s));
            QVERIFY(match.hasMatch());
            QVERIFY(match.captured(1).toLongLong() >= before);
            const int random = match.captured(2).toInt();
            // Starting at 1000 keeps the part at four digits without padding.
            QVERIFY(random >= 1000 && random <= 9999);
            randomParts.insert(match.captured(2));
        }
        // Names made within the same millisecond still differ by their random part.
        QVERIFY(randomParts.size() > 100);
    }

    void openFileHandsExistingFilesToTheLauncher()
    {
        const QString path = m_documents->filePath(u"export.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(QCoro::waitFor(FileUtils::openFile(path)));
        QCOMPARE(m_launcher->launched, QList<QUrl>{QUrl::fromLocalFile(path)});

        // The file still exists, so the false now comes from the launcher: openFile passes its
        // answer on.
        m_launcher->answer = false;
        QVERIFY(!QCoro::waitFor(FileUtils::openFile(path)));

        LogWriter::instance().flush();
        const QString log = QString::fromUtf8(readAll(todaysLog(m_documents->path())));
        QVERIFY(log.contains(u"open file path: "_s + path + u" exist: true"_s));
    }

    void openFileRefusesMissingFilesAndAbsentLauncher()
    {
        const QString missing = m_documents->filePath(u"missing.pdf"_s);
        QVERIFY(!QCoro::waitFor(FileUtils::openFile(missing)));
        // A missing file is refused before the launcher is asked.
        QVERIFY(m_launcher->launched.isEmpty());

        const QString existing = m_documents->filePath(u"here.txt"_s);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The file exists this time, so only the absent launcher can make the call fail.
        ServiceRegistry::instance().remove<platform::UrlLauncher>();
        QVERIFY(!QCoro::waitFor(FileUtils::openFile(existing)));

        LogWriter::instance().flush();
        const QString log = QString::fromUtf8(readAll(todaysLog(m_documents->path())));
        QVERIFY(log.contains(u"open file path: "_s + missing + u" exist: false"_s));
        QVERIFY(log.contains(u"open file failed: no url launcher"_s));
    }

private:
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
    // The same object the registry holds, kept to read the launched urls and to set the answer.
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
};

QTEST_MAIN(TestFileUtils)
#include "test_file_utils.moc"
