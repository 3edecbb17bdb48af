#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "utils/log_format.h"
#include "utils/logger_utils.h"
#include "utils/text_fingerprint.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// The text known only as a long text's owner would hand it over: its beginning and length.
TextFingerprint knownByItsStart(const QString &text)
{
    return TextFingerprint(QStringView(text).left(log_format::kTextStartLength), text.size());
}

} // namespace

class TestTextFingerprint : public QObject {
    Q_OBJECT
private slots:
    // A log line built from a text's beginning and length reads, on the console and in the
    // file, exactly as the line built from the whole text.
    void aLineFromPartsIsLoggedAsTheWholeLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        const QString emoji = u"\U0001F600"_s;
        QTest::newRow("empty") << u"update text:"_s << QString() << u", true, "_s;
        QTest::newRow("whole line kept") << u"handle text change "_s << u"Hello."_s << u", false, true"_s;
        QTest::newRow("line at the limit") << QString() << u"x"_s.repeated(298) << u", "_s;
        QTest::newRow("one past the limit") << QString() << u"x"_s.repeated(299) << u", "_s;
        QTest::newRow("text of the start's length") << u"a"_s << u"y"_s.repeated(301) << u"b"_s;
        QTest::newRow("line cut inside the text") << u"update text:"_s << u"word "_s.repeated(100) << u", true"_s;
        QTest::newRow("line cut after it") << u"update text:"_s << u"word "_s.repeated(50) << u"z"_s.repeated(60);
        QTest::newRow("line cut before it") << u"x"_s.repeated(400) << u"word "_s.repeated(100) << u"!"_s;
        QTest::newRow("a megabyte") << u"play tts: "_s << u"Scan. "_s.repeated(170000) << u", speed:0.5"_s;
        // The cut would fall between the two halves of a character: the line ends before it.
        QTest::newRow("character across the cut") << QString() << u"x"_s.repeated(299) + emoji + u"tail"_s << QString();
        QTest::newRow("character across the cut after a prefix")
            << u"ab"_s << u"x"_s.repeated(297) + emoji + u"tail"_s << u"'"_s;
        QTest::newRow("controls escaped") << u"update text:"_s << u"a\u001b[2Jb\tc\n"_s.repeated(80) << u", "_s;
    }
    void aLineFromPartsIsLoggedAsTheWholeLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, after);
        const QString whole = before + text + after;
        TextFingerprint line(before);
        line += knownByItsStart(text);
        line += after;
        QCOMPARE(line.size(), whole.size());
        QCOMPARE(line.boundedText(), log_format::boundedText(whole));

        test::RegistryScope registry;
        QTemporaryDir documents;
        registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(documents.path()));
        LoggerUtils::d(whole);
        LoggerUtils::d(line);
        const QStringList entries = test::lastLogEntries(documents.path(), 2);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1), entries.at(0));
    }

    // Two long texts in one line, as the update of the text names the text before it.
    void partsThatAreLongTextsStandForThem()
    {
        const QString now = u"Now. "_s.repeated(2000);
        const QString before = u"Before "_s.repeated(10);
        TextFingerprint line(u"update text:"_s);
        line += knownByItsStart(now);
        line += u", true, "_s;
        line += knownByItsStart(before);
        QCOMPARE(line.boundedText(), log_format::boundedText(u"update text:"_s + now + u", true, "_s + before));
        QCOMPARE(TextFingerprint(now).start(), now.left(log_format::kTextStartLength));
        QVERIFY(TextFingerprint().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextFingerprint)
#include "test_text_fingerprint.moc"
