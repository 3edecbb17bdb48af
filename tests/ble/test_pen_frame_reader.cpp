/*
 * Feeds byte notifications to the reader that turns a pen's marked frames into scanned text, and
 * checks the text, the bytes still buffered and the log lines. Bytes collect until an end marker
 * arrives, which hands out the joined text; takeAll() gathers these results in order. The language
 * set on the reader decides whether the text is trimmed and spaced. A test starts with a new
 * reader and a temporary folder of its own, where the log is written and read back.
 */
#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "utils/ble/pen_frame_reader.h"
#include "utils/ble/pen_protocol.h"
#include "utils/logger_utils.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Notifications = QList<QByteArray>;

namespace {

const QByteArray kStart("[START]");
const QByteArray kEnd("[END]");

} // namespace

class TestPenFrameReader : public QObject {
    Q_OBJECT
private slots:
    // The documents folder has to be registered before the reader exists: logText() and
    // lastLogged() look for the reader's log lines under that same path.
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_reader.emplace();
    }
    void cleanup()
    {
        // The reader goes before the folder that its log lines are written to.
        m_reader.reset();
        test::removeLoggedFolder(m_documents);
    }

    void framesBecomeScannedText_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<Notifications>("notifications");
        QTest::addColumn<QString>("appended");
        // Five bytes, the last two of them one character: left(4) ends in 0xC3 and mid(4) is the
        // lone 0xA9. Decoded one by one, the two notifications would give replacement characters,
        // so the bytes must be joined before they are decoded.
        const QByteArray cafe("caf\xc3\xa9");
        QTest::newRow("Hello world") << u"en-US"_s << Notifications{kStart, "Hello", " world", kEnd}
                                     << u"Hello world "_s;
        QTest::newRow("Japanese joins as is")
            << u"ja-JP"_s << Notifications{kStart, "Hello", " world", kEnd} << u"Hello world"_s;
        // The spaces around the character stay and none is added, while en-US text is trimmed and
        // gets one space at its end.
        QTest::newRow("Chinese joins as is")
            << u"zh-CN"_s << Notifications{kStart, " \xe4\xbd\xa0 ", kEnd} << u" 你 "_s;
        QTest::newRow("character split") << u"en-US"_s << Notifications{kStart, cafe.left(4), cafe.mid(4), kEnd}
                                         << u"café "_s;
        QTest::newRow("trimmed") << u"en-US"_s << Notifications{kStart, "\n  two words \t", kEnd} << u"two words "_s;
        // The byte 0xBF is 191 in decimal and '[' is 91, so in decimal text the tail of 191 looks
        // like the start of a marker. Taken for one, it would throw "old" away; as text, the lone
        // byte decodes to U+FFFD.
        QTest::newRow("191 before START] is text") << u"en-US"_s
                                                   << Notifications{"old",
                                                                    QByteArray("\xbf"
                                                                               "START]"),
                                                                    "new", kEnd}
                                                   << u"old\uFFFDSTART]new "_s;
        // The literal is in two pieces because a hex escape swallows all hex digits that follow
        // it: written as one, the E of END] would become part of the escape.
        QTest::newRow("191 before END] is text") << u"en-US"_s
                                                 << Notifications{kStart, "a",
                                                                  QByteArray("\xbf"
                                                                             "END]"),
                                                                  kEnd}
                                                 << u"a\uFFFDEND] "_s;
        QTest::newRow("bytes after END lost") << u"en-US"_s << Notifications{kStart, "a", "[END]b"} << u"a "_s;
        // An empty frame still delivers a scan, an empty string without the joining space. The
        // white space of the next row is trimmed to nothing too, but there the space is added, so
        // the two cases differ.
        QTest::newRow("empty frame") << u"en-US"_s << Notifications{kStart, kEnd} << QString();
        QTest::newRow("white space only") << u"en-US"_s << Notifications{kStart, "   ", kEnd} << u" "_s;
        // A start marker is not required: bytes that arrive before one are kept, and the end
        // marker delivers them.
        QTest::newRow("end without start") << u"en-US"_s << Notifications{"early", kEnd} << u"early "_s;
        QTest::newRow("malformed UTF-8") << u"en-US"_s << Notifications{kStart, "a\xff", kEnd} << u"a\uFFFD "_s;
    }
    void framesBecomeScannedText()
    {
        QFETCH(QString, languageId);
        QFETCH(Notifications, notifications);
        QFETCH(QString, appended);
        m_reader->setLanguage(languageId);
        QCOMPARE(takeAll(notifications), QStringList{appended});
        QCOMPARE(m_reader->bufferedBytes(), 0);
    }

    void markersAreFoundAsWholeBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::newRow("start marker") << kStart << true << false;
        QTest::newRow("end marker") << kEnd << false << true;
        QTest::newRow("191 then START]") << QByteArray("\xbf"
                                                       "START]")
                                         << false << false;
        QTest::newRow("191 then END]") << QByteArray("\xbf"
                                                     "END]")
                                       << false << false;
        // The search must go on behind the false match in 191 to reach the marker after it.
        QTest::newRow("191 then END], then a real one") << QByteArray("\xbf"
                                                                      "END][END]")
                                                        << false << true;
        QTest::newRow("end marker, then text") << QByteArray("[END]abc") << false << true;
        QTest::newRow("text, then start marker") << QByteArray("ab[START]") << true << false;
        // Four bytes without the closing bracket are text. They join the x taken first, which
        // leaves 5 bytes buffered.
        QTest::newRow("marker cut short") << QByteArray("[END") << false << false;
        QTest::newRow("no bytes") << QByteArray() << false << false;
    }
    void markersAreFoundAsWholeBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, start);
        QFETCH(bool, end);
        const QString decimal = pen_protocol::decimalText(bytes);
        QCOMPARE(pen_protocol::containsMarker(decimal, pen_protocol::kStartMarker), start);
        QCOMPARE(pen_protocol::containsMarker(decimal, pen_protocol::kEndMarker), end);
        // The reader goes by the same test: a notification is a marker, or bytes of the frame.
        m_reader->take("x");
        const std::optional<QString> scan = m_reader->take(bytes);
        QCOMPARE(scan, end && !start ? std::optional<QString>(u"x "_s) : std::nullopt);
        QCOMPARE(m_reader->bufferedBytes(), start || end ? 0 : 1 + bytes.size());
        // Only the newest entries are compared, since taking the x has logged before. Plain bytes
        // leave one entry, a marker two; the language is en-US because the test sets none.
        QStringList logged{u"ble handle: "_s + boolText(start) + u", "_s + boolText(end)};
        if (start)
            logged += u"ble handle receiver data start"_s;
        else if (end)
            logged += u"ble handle receiver data end:x, langId:en-US"_s;
        QCOMPARE(lastLogged(logged.size()), logged);
    }

    void overlongFramesAreDropped_data()
    {
        QTest::addColumn<int>("frameBytes");
        QTest::addColumn<bool>("delivered");
        const int limit = int(pen_protocol::kMaxFrameBytes);
        QTest::newRow("exactly the limit") << limit << true;
        QTest::newRow("one byte over") << limit + 1 << false;
        QTest::newRow("endless") << 16 * limit << false;
    }
    void overlongFramesAreDropped()
    {
        QFETCH(int, frameBytes);
        QFETCH(bool, delivered);
        QStringList scans = takeAll({kStart});
        qsizetype largest = 0;
        // Sends the frame in notifications of 500 bytes, the last one shorter if need be, and
        // notes the highest fill, so that a buffer which passes the limit for a moment is caught
        // as well.
        for (int sent = 0; sent < frameBytes; sent += 500) {
            scans += takeAll({QByteArray(std::min(500, frameBytes - sent), 'a')});
            largest = std::max(largest, m_reader->bufferedBytes());
        }
        QVERIFY(largest <= pen_protocol::kMaxFrameBytes);
        scans += takeAll({kEnd});
        const QStringList frame = delivered ? QStringList{QString(frameBytes, u'a') + u' '} : QStringList();
        QCOMPARE(scans, frame);
        // One line for a dropped frame, even for the endless one, where many notifications follow
        // the overflow.
        QCOMPARE(logText().count(u"  ble handle receiver data too long, dropped: "_s), delivered ? 0 : 1);
        // The line tells the size the frame would have had with the notification that overflowed it.
        const int limit = int(pen_protocol::kMaxFrameBytes);
        // The overflow comes with the first multiple of 500 above the limit, or with the frame's
        // end if that is sooner. Were the limit 4096, the endless frame would log (8 + 1) * 500 =
        // 4500 and the frame one byte over 4097.
        if (!delivered)
            QVERIFY(logText().contains(u"  ble handle receiver data too long, dropped: %1\n"_s.arg(
                std::min(frameBytes, (limit / 500 + 1) * 500))));

        // Only the frame is lost: the next one arrives whole.
        QCOMPARE(takeAll({kStart, QByteArray("next"), kEnd}), QStringList{u"next "_s});
    }

    void aFloodOfSmallFramesAllArrives()
    {
        QStringList scans;
        QStringList expected;
        for (int i = 0; i < 500; ++i) {
            scans += takeAll({kStart, QByteArray::number(i), kEnd});
            expected += QString::number(i) + u' ';
        }
        QCOMPARE(scans, expected);
    }

    void clearForgetsTheFrameBeingReceived_data()
    {
        QTest::addColumn<Notifications>("before");
        QTest::newRow("a frame under way") << Notifications{kStart, "before the clear"};
        // The first data notification overflows the frame by itself and "rest" is skipped with it.
        // Clearing must end this skipping too, or the "after" sent next would be lost.
        QTest::newRow("the rest of an overlong frame")
            << Notifications{kStart, QByteArray(pen_protocol::kMaxFrameBytes + 1, 'a'), "rest"};
    }
    void clearForgetsTheFrameBeingReceived()
    {
        QFETCH(Notifications, before);
        QVERIFY(takeAll(before).isEmpty());
        m_reader->clear();
        QCOMPARE(m_reader->bufferedBytes(), 0);
        // What comes next is a frame of its own, also without a start marker.
        QCOMPARE(takeAll({"after", kEnd}), QStringList{u"after "_s});
        QVERIFY(!logText().contains(u"before the clear"_s));
    }

    void theLanguageInForceAtTheEndJoinsTheFrame()
    {
        m_reader->setLanguage(u"ja-JP"_s);
        QVERIFY(takeAll({kStart, " a "}).isEmpty());
        m_reader->setLanguage(u"en-US"_s);
        QCOMPARE(takeAll({kEnd}), QStringList{u"a "_s});
        QCOMPARE(m_reader->language(), u"en-US"_s);
        // The log has the text as received, with both spaces, although the delivered scan is
        // trimmed.
        QCOMPARE(lastLogged(1), QStringList{u"ble handle receiver data end: a , langId:en-US"_s});
    }

private:
    // The scans the notifications complete, in order.
    QStringList takeAll(const Notifications &notifications)
    {
        // A notification that completes no frame adds nothing, so the size of the list is the
        // number of frames ended, empty ones included.
        QStringList scans;
        for (const QByteArray &notification : notifications) {
            if (std::optional<QString> scan = m_reader->take(notification))
                scans.append(*scan);
        }
        return scans;
    }

    QString logText() const { return test::todaysLogText(m_documents->path()); }
    QStringList lastLogged(qsizetype count) const { return test::lastLogEntries(m_documents->path(), count); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
    std::optional<PenFrameReader> m_reader;
};

QTEST_MAIN(TestPenFrameReader)
#include "test_pen_frame_reader.moc"
