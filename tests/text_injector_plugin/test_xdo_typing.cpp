// libxdo typing into a text field of this process on an X server of the test's own: every
// character has to arrive as it was sent, through the keymap changes the typing makes.
#include "libxdo.h"
#include "spare_keys.h"
#include "xdo_text_injector.h"

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QTest>

extern "C" {
#include <xdo.h>
}

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// Distinct characters of the CJK block, more than the spare keys of any keymap hold at once.
QString distinctCjk(int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += QChar(char16_t(0x4E00 + 7 * index));
    return text;
}

// Spare keys of the display as a new connection sees them.
std::size_t spareKeysNow(const Libxdo &library)
{
    xdo_t *context = library.xdo_new(nullptr);
    const std::size_t count = SpareKeys(library, context->xdpy).count();
    library.xdo_free(context);
    return count;
}

} // namespace

class TestXdoTyping : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_receiver.emplace();
        m_receiver->resize(600, 400);
        m_receiver->show();
        m_receiver->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_receiver));
    }
    void cleanup() { m_receiver.reset(); }

    void everyCharacterArrivesAsItWasSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("received");
        QTest::newRow("ASCII") << u"Hello, world! {[(<'\"`~|\\>)]} 0123456789"_s
                               << u"Hello, world! {[(<'\"`~|\\>)]} 0123456789"_s;
        QTest::newRow("accents and sharp s")
            << u"Grüße, naïve café; ÀÉÎÕÜ ÿ ŞΩ"_s << u"Grüße, naïve café; ÀÉÎÕÜ ÿ ŞΩ"_s;
        QTest::newRow("Japanese and emoji")
            << u"日本語のテキスト 😀👍🏽"_s << u"日本語のテキスト 😀👍🏽"_s;
        QTest::newRow("line breaks as Enter, tabs")
            << u"one\ntwo\r\nthree\tfour\u2029five"_s << u"one\ntwo\nthree\tfour\nfive"_s;
        const QString manyKeys = distinctCjk(120) + u" Ä"_s + distinctCjk(40);
        QTest::newRow("more characters than spare keys") << manyKeys << manyKeys;
        QString kilobyte;
        while (kilobyte.toUtf8().size() < 1024)
            kilobyte += u"Ein Stück Text – mit Übermut und 日本語. "_s;
        QTest::newRow("a kilobyte") << kilobyte << kilobyte;
    }
    void everyCharacterArrivesAsItWasSent()
    {
        QFETCH(QString, text);
        QFETCH(QString, received);
        XdoTextInjector injector;
        QCOMPARE(injector.support(), platform::TextInjector::Support::Supported);
        QVERIFY(QCoro::waitFor(injector.type(text)));
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), received, 10000);
    }

    void textsTypedOneAfterTheOtherArriveInOrder()
    {
        XdoTextInjector injector;
        const QStringList scans{u"Première. "_s, u"Zweite: ß. "_s, u"三番目。"_s};
        for (const QString &scan : scans)
            QVERIFY(QCoro::waitFor(injector.type(scan)));
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), scans.join(QString()), 10000);
    }

    void theKeymapIsLeftAsItWas()
    {
        const auto library = Libxdo::load("libxdo.so.3");
        QVERIFY(library);
        const std::size_t spare = spareKeysNow(*library);
        QVERIFY(spare > 0);
        XdoTextInjector injector;
        QVERIFY(QCoro::waitFor(injector.type(u"Ärger über 日本"_s)));
        // Restored a while after the last keystroke.
        QTRY_COMPARE_WITH_TIMEOUT(spareKeysNow(*library), spare, 5000);
    }

    void withoutTheLibraryNothingIsTyped()
    {
        XdoTextInjector injector("libxdo-absent.so.3");
        QCOMPARE(injector.support(), platform::TextInjector::Support::LibraryMissing);
        QVERIFY(!QCoro::waitFor(injector.type(u"lost"_s)));
        QTest::qWait(200);
        QCOMPARE(m_receiver->toPlainText(), QString());
    }

private:
    std::optional<QPlainTextEdit> m_receiver;
};

QTEST_MAIN(TestXdoTyping)
#include "test_xdo_typing.moc"
