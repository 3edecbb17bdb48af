// Feeds arbitrary notification sequences from a connected pen (and from elsewhere) through the
// pen link's receive path into the scanned text, and arbitrary texts through the text model.
// Checks, besides what the sanitizers find: the receive buffer stays bounded, the pen only ever
// adds to the scanned text, and the text model gives back exactly what was appended.
#include "fake_ble_central.h"
#include "fakes.h"
#include "scrivio/service_registry.h"
#include "state/ble_result_provider.h"
#include "utils/ble/pen_protocol.h"
#include "utils/ble/windows_ble2.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

const QString kPen = u"AA:BB:CC:DD:EE:01"_s;

// Reads the fuzzer's input a piece at a time; past the end every read is 0.
class Input {
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_offset >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_offset++]; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, m_size - std::min(m_offset, m_size));
        QByteArray taken(reinterpret_cast<const char *>(m_data + m_offset), qsizetype(count));
        m_offset += count;
        return taken;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_offset = 0;
};

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_receive: %s\n", what);
        std::abort();
    }
}

// The line breaks as the text model gives them back: CRLF, a lone CR and the Unicode line and
// paragraph separators are one "\n" each.
QString expectedLines(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s)
        .replace(u'\r', u'\n')
        .replace(QChar::LineSeparator, u'\n')
        .replace(QChar::ParagraphSeparator, u'\n');
}

// A text made of pieces that matter to the text model: line breaks of every kind, no-break
// spaces, tabs, a character outside the BMP, and letters.
QString textFrom(Input &input)
{
    static const QString kPieces[] = {u"a"_s,      u" "_s,      u"\n"_s, u"\r"_s,         u"\u00a0"_s,
                                      u"\u2028"_s, u"\u2029"_s, u"\t"_s, u"\U0001F600"_s, u"é"_s};
    QString text;
    for (int length = input.byte() % 64; length > 0; --length)
        text.append(kPieces[input.byte() % std::size(kPieces)]);
    return text;
}

struct World {
    std::shared_ptr<test::FakeBleCentral> central;
    std::unique_ptr<BLEResultProvider> result;
    std::unique_ptr<WindowsBle2> link;

    World()
    {
        central = std::make_shared<test::FakeBleCentral>();
        ServiceRegistry::instance().add<platform::BleCentral>(central);
        result = std::make_unique<BLEResultProvider>();
        link = std::make_unique<WindowsBle2>(PenLinkTiming{1ms, 50ms});
        // The scans reach the scanned text as the app root wires them.
        QObject::connect(link.get(), &BLEAbs::scanReceived, result.get(), &BLEResultProvider::updateState);
        QCoreApplication::processEvents();
        connectPen();
    }

    void connectPen()
    {
        QCoro::waitFor(link->checkBLE());
        central->advertise(kPen, u"Scrivio"_s);
        central->reportConnection(kPen, true);
        QCoreApplication::processEvents();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::freopen("/dev/null", "w", stdout); // the log lines
    static QApplication application(*argc, *argv);
    static QTemporaryDir documents; // the log lines go to a log file there
    ServiceRegistry::instance().add<platform::DocumentsFolder>(
        std::make_shared<test::FakeDocumentsFolder>(documents.path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    World world;
    BLEResultProvider model; // texts appended directly, against an exact expectation
    QString modelExpected;

    while (!input.atEnd()) {
        const QString before = world.result->text();
        switch (input.byte() % 9) {
        case 0: // a payload notification
            world.central->notify(kPen, input.bytes(input.byte() % 40));
            break;
        case 1: // a start marker, maybe with bytes around it
            world.central->notify(kPen, input.bytes(input.byte() % 3) + "[START]" + input.bytes(input.byte() % 3));
            break;
        case 2: // an end marker, maybe with bytes around it
            world.central->notify(kPen, input.bytes(input.byte() % 3) + "[END]" + input.bytes(input.byte() % 3));
            break;
        case 3: // a long payload, to reach the frame bound
            world.central->notify(kPen, QByteArray((input.byte() + 1) * 1024, char(input.byte())));
            break;
        case 4: // the pen drops and comes back
            world.central->reportConnection(kPen, false);
            QCoreApplication::processEvents();
            world.connectPen();
            break;
        case 5: // another device, or another characteristic of the pen
            world.central->notify(u"11:22:33:44:55:66"_s, input.bytes(input.byte() % 16));
            world.central->notify(kPen, input.bytes(input.byte() % 16), u"0000180f-0000-1000-8000-00805f9b34fb"_s);
            break;
        case 6: // a recognition language without or with spaces between scans
            QCoro::waitFor(world.link->sendData(input.byte() % 2 ? u"langId:ja-JP"_s : u"langId:en-US"_s));
            break;
        case 7: { // a text straight into the text model
            const QString text = textFrom(input);
            model.updateState(text);
            modelExpected += expectedLines(text);
            break;
        }
        case 8:
            QCoreApplication::processEvents();
            break;
        }
        check(world.link->receiveBufferSize() <= pen_protocol::kMaxFrameBytes, "the receive buffer outgrew a frame");
        check(world.result->text().startsWith(before), "the pen changed text that was already there");
    }
    check(model.text() == modelExpected, "the text model did not give back what was appended");
    return 0;
}
