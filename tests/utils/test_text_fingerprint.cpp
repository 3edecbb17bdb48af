#include "utils/log_format.h"
#include "utils/text_fingerprint.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

class TestTextFingerprint : public QObject {
    Q_OBJECT
private slots:
    void standsForTheTextInALogLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        const QString emoji = u"\U0001F600"_s;
        QTest::newRow("empty") << u"update text:, "_s << QString();
        QTest::newRow("whole line kept") << u"update text:a, "_s << u"Hello."_s;
        QTest::newRow("line cut inside the text") << u"update text:, "_s << u"word "_s.repeated(100);
        QTest::newRow("line cut before it") << u"x"_s.repeated(400) << u"word "_s.repeated(100);
        QTest::newRow("a megabyte") << u"update text:, true, "_s << u"Scan. "_s.repeated(170000);
        // The cut would fall between the two halves of a character: the line ends before it.
        QTest::newRow("character across the cut") << QString() << u"x"_s.repeated(299) + emoji + u"tail"_s;
        QTest::newRow("character across the cut after a prefix") << u"ab"_s << u"x"_s.repeated(297) + emoji + u"tail"_s;
    }
    void standsForTheTextInALogLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QCOMPARE(log_format::boundedText(before + TextFingerprint(text).forLogLine()),
                 log_format::boundedText(before + text));
    }

    void tellsWhetherATextIsTheSame()
    {
        const QString text = u"Scan. "_s.repeated(1000);
        const TextFingerprint fingerprint(text);
        QVERIFY(TextFingerprint(QString(text)) == fingerprint);
        QVERIFY(TextFingerprint(text + u' ') != fingerprint);
        QString changedAtTheEnd = text;
        changedAtTheEnd.back() = u'!';
        QVERIFY(TextFingerprint(changedAtTheEnd) != fingerprint);
        QVERIFY(TextFingerprint(QString()) == TextFingerprint());
    }
};

QTEST_APPLESS_MAIN(TestTextFingerprint)
#include "test_text_fingerprint.moc"
