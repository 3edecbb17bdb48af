// Feeds arbitrary notification sequences through the pen's frame reader into the scanned
// text, and arbitrary texts through the text model. Checks, besides what the sanitizers find:
// the receive buffer stays bounded, the reader completes the same scans as a plain reference
// model of the frame rules, the pen only ever adds to the scanned text, and the text model
// gives back exactly what was appended.
#include "fakes.h"
#include "scrivio/service_registry.h"
#include "state/ble_result_provider.h"
#include "utils/ble/pen_frame_reader.h"
#include "utils/ble/pen_protocol.h"

#include <QApplication>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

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

// The frame rules written the plain way: a marker is its bytes anywhere in a notification
// (the same as whole bytes of its decimal text), and a frame's text comes from a UTF-8
// decoder that keeps a leading BOM and replaces what is malformed, a cut-off last character too.
class ReferenceFrames {
public:
    std::optional<QString> take(const QByteArray &notification)
    {
        if (notification.contains("[START]")) {
            clear();
            return std::nullopt;
        }
        if (m_discarding)
            return std::nullopt;
        if (!notification.contains("[END]")) {
            if (m_buffer.size() + notification.size() > pen_protocol::kMaxFrameBytes) {
                m_buffer.clear();
                m_discarding = true;
            } else {
                m_buffer += notification;
            }
            return std::nullopt;
        }
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        const QString text = utf8(m_buffer);
        m_buffer.clear();
        const bool withoutSpaces = language == u"ja-JP"_s || language == u"zh-CN"_s || language == u"zh-HK"_s;
        return text.isEmpty() || withoutSpaces ? text : text.trimmed() + u' ';
    }
    void clear()
    {
        m_buffer.clear();
        m_discarding = false;
    }
    qsizetype bufferedBytes() const { return m_buffer.size(); }

    QString language = u"en-US"_s;

private:
    QByteArray m_buffer;
    bool m_discarding = false;
};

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
    static const QString kLanguages[] = {u"en-US"_s, u"ja-JP"_s, u"zh-CN"_s, u"zh-HK"_s, u"ko-KR"_s};
    Input input(data, size);
    PenFrameReader reader;
    ReferenceFrames reference;
    BLEResultProvider scanned; // the scans are appended here, as the app root wires them
    BLEResultProvider model;   // texts appended directly, against an exact expectation
    QString modelExpected;

    const auto receive = [&](const QByteArray &notification) {
        const std::optional<QString> scan = reader.take(notification);
        check(scan == reference.take(notification), "the reader's scan differs from the reference's");
        if (scan) {
            check(QStringView(*scan).isValidUtf16(), "a scan holds a broken surrogate pair");
            scanned.updateState(*scan);
        }
    };

    while (!input.atEnd()) {
        const QString before = scanned.text();
        switch (input.byte() % 9) {
        case 0: // a payload notification
            receive(input.bytes(input.byte() % 40));
            break;
        case 1: // a start marker, maybe with bytes around it
            receive(input.bytes(input.byte() % 3) + "[START]" + input.bytes(input.byte() % 3));
            break;
        case 2: // an end marker, maybe with bytes around it
            receive(input.bytes(input.byte() % 3) + "[END]" + input.bytes(input.byte() % 3));
            break;
        case 3: // a long payload, to reach the frame bound
            receive(QByteArray((input.byte() + 1) * 1024, char(input.byte())));
            break;
        case 4: // the connection ends mid-frame
            reader.clear();
            reference.clear();
            break;
        case 5: // both markers in one notification: it starts a frame
            receive(input.bytes(input.byte() % 16) + "[END][START]" + input.bytes(input.byte() % 16));
            break;
        case 6: { // a recognition language without or with spaces between scans
            const QString &language = kLanguages[input.byte() % std::size(kLanguages)];
            reader.setLanguage(language);
            reference.language = language;
            break;
        }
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
        check(reader.bufferedBytes() <= pen_protocol::kMaxFrameBytes, "the receive buffer outgrew a frame");
        check(reader.bufferedBytes() == reference.bufferedBytes(),
              "the reader buffered other bytes than the reference");
        check(scanned.text().startsWith(before), "the pen changed text that was already there");
    }
    check(model.text() == modelExpected, "the text model did not give back what was appended");
    return 0;
}
