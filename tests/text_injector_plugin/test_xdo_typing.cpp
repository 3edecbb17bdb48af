// libxdo typing into a text field of this process on an X server of the test's own: every
// character has to arrive as it was sent, through the keymap changes the typing makes.
#include "libxdo.h"
#include "spare_keys.h"
#include "xdo_text_injector.h"
#include "xdo_typing.h"

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <thread>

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

// Keys pressed or released as a user would, through xdotool.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_s, arguments), 0);
}

// The modifiers and Caps Lock in effect on the display, as X11's masks.
unsigned int inputState(const Libxdo &library)
{
    xdo_t *context = library.xdo_new(nullptr);
    const unsigned int state = library.xdo_get_input_state(context);
    library.xdo_free(context);
    return state;
}

QString asciiText(int length)
{
    QString text;
    while (text.size() < length)
        text += u"The quick brown fox jumps over the lazy dog. "_s;
    return text.left(length);
}

using Outcome = platform::TextInjector::Outcome;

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
        QTest::newRow("a NUL does not cut the text") << u"before\0after"_s << u"beforeafter"_s;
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
        QCOMPARE(QCoro::waitFor(injector.type(text)), Outcome::Typed);
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), received, 10000);
    }

    void textsTypedOneAfterTheOtherArriveInOrder()
    {
        XdoTextInjector injector;
        const QStringList scans{u"Première. "_s, u"Zweite: ß. "_s, u"三番目。"_s};
        for (const QString &scan : scans)
            QCOMPARE(QCoro::waitFor(injector.type(scan)), Outcome::Typed);
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), scans.join(QString()), 10000);
    }

    void theKeymapIsLeftAsItWas()
    {
        const auto library = Libxdo::load("libxdo.so.3");
        QVERIFY(library);
        const std::size_t spare = spareKeysNow(*library);
        QVERIFY(spare > 0);
        XdoTextInjector injector;
        QCOMPARE(QCoro::waitFor(injector.type(u"Ärger über 日本"_s)), Outcome::Typed);
        // Restored a while after the last keystroke.
        QTRY_COMPARE_WITH_TIMEOUT(spareKeysNow(*library), spare, 5000);
    }

    // Between the first chunk and the second, the focus moves to another window or Escape goes
    // down: the first window keeps the first chunk, the other gets nothing.
    void aRunStopsBeforeTheNextChunk_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::newRow("the focus moves to another window") << u"focus"_s;
        QTest::newRow("Escape is held down") << u"Escape"_s;
    }
    void aRunStopsBeforeTheNextChunk()
    {
        QFETCH(QString, interruption);
        const auto library = Libxdo::load("libxdo.so.3");
        QVERIFY(library);
        QPlainTextEdit other;
        other.move(0, 420);
        other.resize(300, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        m_receiver->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_receiver));
        const QString otherWindow = QString::number(other.winId());

        const QString text = asciiText(4 * int(kCharactersPerChunk));
        std::atomic<int> checks = 0;
        std::atomic<bool> done = false;
        Outcome outcome = Outcome::Typed;
        std::thread typist([&] {
            typeWithXdo(
                *library, text,
                [&] {
                    // Asked before each chunk: the second time, the first chunk is out.
                    if (++checks == 2) {
                        if (interruption == u"focus"_s)
                            QProcess::execute(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, otherWindow});
                        else
                            QProcess::execute(u"xdotool"_s, {u"keydown"_s, u"Escape"_s});
                    }
                    return false;
                },
                [&](Outcome ended) { outcome = ended; });
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        typist.join();
        if (interruption == u"Escape"_s)
            xdotool({u"keyup"_s, u"Escape"_s});
        QCOMPARE(outcome, Outcome::Stopped);
        QCOMPARE(checks.load(), 2);
        const QString firstChunk = text.left(int(kCharactersPerChunk));
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), firstChunk, 10000);
        QTest::qWait(300);
        QCOMPARE(m_receiver->toPlainText(), firstChunk);
        QCOMPARE(other.toPlainText(), QString());
    }

    void stopEndsTheRunUnderWay()
    {
        XdoTextInjector injector;
        const QString text = asciiText(4000);
        const QMetaObject::Connection stopAtFirstArrival =
            connect(&*m_receiver, &QPlainTextEdit::textChanged, this, [&injector] { injector.stop(); });
        QCOMPARE(QCoro::waitFor(injector.type(text)), Outcome::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(!m_receiver->toPlainText().isEmpty(), 10000);
        QTest::qWait(300);
        const QString received = m_receiver->toPlainText();
        QVERIFY2(received.size() < text.size(), qPrintable(u"all %1 characters arrived"_s.arg(text.size())));
        QVERIFY(text.startsWith(received));
        // The next run is not stopped by the last one's request.
        disconnect(stopAtFirstArrival);
        QCOMPARE(QCoro::waitFor(injector.type(u"next"_s)), Outcome::Typed);
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), received + u"next"_s, 10000);
    }

    // Held, Ctrl would make the letters shortcuts; Shift held or Caps Lock on would turn their case.
    void theModifiersHeldChangeNothingAndAreRestored_data()
    {
        QTest::addColumn<QStringList>("press");
        QTest::addColumn<QStringList>("release");
        QTest::addColumn<unsigned int>("mask");
        QTest::newRow("Ctrl held") << QStringList{u"keydown"_s, u"ctrl"_s} << QStringList{u"keyup"_s, u"ctrl"_s}
                                   << 4U; // ControlMask
        QTest::newRow("Shift held") << QStringList{u"keydown"_s, u"shift"_s} << QStringList{u"keyup"_s, u"shift"_s}
                                    << 1U; // ShiftMask
        QTest::newRow("Caps Lock on") << QStringList{u"key"_s, u"Caps_Lock"_s} << QStringList{u"key"_s, u"Caps_Lock"_s}
                                      << 2U; // LockMask
    }
    void theModifiersHeldChangeNothingAndAreRestored()
    {
        QFETCH(QStringList, press);
        QFETCH(QStringList, release);
        QFETCH(unsigned int, mask);
        const auto library = Libxdo::load("libxdo.so.3");
        QVERIFY(library);
        xdotool(press);
        QCOMPARE(inputState(*library) & mask, mask);
        XdoTextInjector injector;
        const QString text = u"Select all, then Wrap Text: ä Ä 日本"_s;
        const Outcome outcome = QCoro::waitFor(injector.type(text));
        const unsigned int after = inputState(*library);
        xdotool(release);
        QCOMPARE(outcome, Outcome::Typed);
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->toPlainText(), text, 10000);
        QCOMPARE(after & mask, mask);
    }

    void withoutTheLibraryNothingIsTyped()
    {
        XdoTextInjector injector("libxdo-absent.so.3");
        QCOMPARE(injector.support(), platform::TextInjector::Support::LibraryMissing);
        QCOMPARE(QCoro::waitFor(injector.type(u"lost"_s)), Outcome::Failed);
        QTest::qWait(200);
        QCOMPARE(m_receiver->toPlainText(), QString());
    }

private:
    std::optional<QPlainTextEdit> m_receiver;
};

QTEST_MAIN(TestXdoTyping)
#include "test_xdo_typing.moc"
