#include "state/language_choice.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace QTest {
template<>
char *toString(const LanguageChoice &choice)
{
    return QTest::toString(choice.id + u" / "_s + choice.name);
}
} // namespace QTest

class TestLanguageChoice : public QObject {
    Q_OBJECT
private slots:
    // The stored bytes are those every earlier version wrote and reads.
    void aChoiceIsWrittenAsTheCompactRecordAndReadBack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("record");
        QTest::newRow("plain") << u"ja-JP"_s << u"Japanese"_s << uR"({"langId":"ja-JP","langName":"Japanese"})"_s;
        QTest::newRow("not ASCII, unescaped")
            << u"zh-HK"_s << u"中国語, 香港"_s << uR"({"langId":"zh-HK","langName":"中国語, 香港"})"_s;
        QTest::newRow("quotes and backslashes escaped")
            << u"x"_s << u"a \"b\" \\ c/d"_s << u"{\"langId\":\"x\",\"langName\":\"a \\\"b\\\" \\\\ c/d\"}"_s;
        QTest::newRow("line break escaped") << u"x"_s << u"a\nb"_s << u"{\"langId\":\"x\",\"langName\":\"a\\nb\"}"_s;
        QTest::newRow("empty texts") << QString() << QString() << uR"({"langId":"","langName":""})"_s;
    }
    void aChoiceIsWrittenAsTheCompactRecordAndReadBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, record);
        const LanguageChoice choice{id, name};
        QCOMPARE(choice.toJson(), record);
        QCOMPARE(LanguageChoice::fromJson(record), choice);
    }

    void aRecordWrittenOtherwiseStillReads()
    {
        QCOMPARE(LanguageChoice::fromJson(u"{ \"langName\": \"Korean\",\n \"langId\": \"ko-KR\", \"more\": 1 }"_s),
                 (LanguageChoice{u"ko-KR"_s, u"Korean"_s}));
    }

    void whatIsNoRecordReadsAsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not JSON") << u"not a record"_s;
        QTest::newRow("cut short") << u"{\"langId\":\"ja-JP\",\"langName\":\"Jap"_s;
        QTest::newRow("a list") << uR"([{"langId":"ja-JP","langName":"Japanese"}])"_s;
        QTest::newRow("no name") << uR"({"langId":"ja-JP"})"_s;
        QTest::newRow("no id") << uR"({"langName":"Japanese"})"_s;
        QTest::newRow("id a number") << uR"({"langId":7,"langName":"Japanese"})"_s;
        QTest::newRow("name null") << uR"({"langId":"ja-JP","langName":null})"_s;
    }
    void whatIsNoRecordReadsAsNothing()
    {
        QFETCH(QString, text);
        QCOMPARE(LanguageChoice::fromJson(text), std::nullopt);
    }

    void anEntryOfTheLanguageListIsNamedInTheInterfaceLanguage()
    {
        const QJsonObject entry{
            {u"langId"_s, u"ja-JP"_s}, {u"subname_en"_s, u"Japanese"_s}, {u"subname_de"_s, u"Japanisch"_s}};
        QCOMPARE(LanguageChoice::fromListEntry(entry, u"subname_de"_s), (LanguageChoice{u"ja-JP"_s, u"Japanisch"_s}));
        QCOMPARE(LanguageChoice::fromListEntry(entry, u"subname_fr"_s), (LanguageChoice{u"ja-JP"_s, QString()}));
    }
};

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "test_language_choice.moc"
