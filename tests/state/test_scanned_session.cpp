#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "state/ble_result_provider.h"
#include "state/scanned_session.h"
#include "state/scanned_text_document.h"
#include "state/session_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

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

} // namespace

class TestScannedSession : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_path = m_folder->filePath(u"data/scanned_text.json"_s);
    }

    void theTextComesBackInTheNextRunAsItWas()
    {
        // Scans joined without breaks (one long line), the pen's line breaks, no-break spaces.
        QString expected;
        {
            BLEResultProvider provider;
            ScannedSession session(provider.textModel(), m_path);
            for (int i = 0; i < 300; ++i)
                provider.updateState(u"Scan number %1 without a line break. "_s.arg(i));
            provider.updateState(u"A poem:\nline one\nline two\u00a0!\n"_s);
            expected = provider.text();
        } // a normal exit saves at once

        BLEResultProvider next;
        ScannedSession session(next.textModel(), m_path);
        QCOMPARE(next.text(), expected);
        const QTextDocument *document = next.textModel();
        QVERIFY(!document->isUndoAvailable());
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= scanned_text::kSoftJoinLength + 1);
        QVERIFY(logText().contains(u"  restore session: %1 characters"_s.arg(expected.size())));
    }

    void everyChangeIsSavedShortlyAfterClearAndUndoToo()
    {
        BLEResultProvider provider;
        ScannedSession session(provider.textModel(), m_path);
        provider.updateState(u"First scan. "_s);
        QTRY_COMPARE(savedText(m_path), u"First scan. "_s);

        QTextCursor cursor(provider.textModel());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"typed"_s);
        QTRY_COMPARE(savedText(m_path), u"First scan. typed"_s);

        scanned_text::clear(provider.textModel());
        QTRY_COMPARE(savedText(m_path), QString());
        provider.textModel()->undo();
        QTRY_COMPARE(savedText(m_path), u"First scan. typed"_s);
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
            ScannedSession session(provider.textModel(), m_path);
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
        ScannedSession session(provider.textModel(), m_path);
        provider.updateState(u"First scan. "_s);
        QTRY_VERIFY(logText().contains(u"  save session failed: "_s));
        provider.updateState(u"Second scan. "_s);
        QVERIFY(QFile::remove(m_folder->filePath(u"data"_s)));
        QTRY_COMPARE(savedText(m_path), u"First scan. Second scan. "_s);
        QTRY_VERIFY(logText().contains(u"  save session: saved again"_s)); // told once the writer is done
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
            ScannedSession session(provider.textModel(), m_path);
            QVERIFY(!session.saving());
            provider.updateState(u"New scan. "_s);
        }
        QCOMPARE(readFile(m_path + u"/inside"_s), QByteArray("keep me"));
        QVERIFY(logText().contains(u", not saving over it: "_s));
        QVERIFY(logText().contains(u"show toast:The scanned text could not be saved"_s));
    }

private:
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
};

QTEST_MAIN(TestScannedSession)
#include "test_scanned_session.moc"
