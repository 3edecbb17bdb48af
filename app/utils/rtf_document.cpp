#include "rtf_document.h"

#include "utils/text_direction.h"

#include <utility>

namespace scrivio {

namespace {

// \uN with the one fallback character that \uc1 announces. The fallback is written as \'3f
// ("?") rather than a bare "?", as word processors do: simpler readers otherwise take the
// letters that follow for part of the fallback and lose them.
void appendUnicodeEscape(QByteArray &rtf, char16_t c)
{
    // RTF takes a signed 16-bit number; characters beyond the BMP are written as their two
    // UTF-16 halves.
    rtf.append("\\u");
    rtf.append(QByteArray::number(int(static_cast<int16_t>(c))));
    rtf.append("\\'3f");
}

// The direction of the paragraph starting at from: that of its first strong character, left to
// right when it has none.
Qt::LayoutDirection paragraphDirection(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
        ++end;
    return firstStrongDirection(QStringView(text).sliced(from, end - from)).value_or(Qt::LeftToRight);
}

bool hasRightToLeftParagraph(const QString &text)
{
    for (qsizetype from = 0; from <= text.size(); ++from) {
        if (paragraphDirection(text, from) == Qt::RightToLeft)
            return true;
        while (from < text.size() && text.at(from) != u'\n' && text.at(from) != u'\r')
            ++from;
    }
    return false;
}

} // namespace

QByteArray rtfDocument(const QString &text)
{
    QByteArray rtf;
    rtf.reserve(text.size() + text.size() / 4 + 128);
    // \uc1: one fallback character follows each Unicode escape, for readers without Unicode.
    rtf.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
               "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
               "\\pard\\f0\\fs24 ");
    // A right-to-left paragraph is marked as one (\rtlpar, flush right) with its text as a
    // right-to-left run (\rtlch), so that word processors lay it out from the right as the text
    // area does; the marks are written where the direction changes, and not at all in a text
    // of left-to-right paragraphs only.
    const bool marked = hasRightToLeftParagraph(text);
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool paragraphStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An empty paragraph has no direction to show: it keeps the one before.
        const bool empty = text.at(i) == u'\n' || text.at(i) == u'\r';
        if (std::exchange(paragraphStart, false) && marked && !empty) {
            const Qt::LayoutDirection next = paragraphDirection(text, i);
            if (next != direction)
                rtf.append(next == Qt::RightToLeft ? "\\pard\\rtlpar\\qr\\rtlch " : "\\pard\\ltrpar\\ql\\ltrch ");
            direction = next;
        }
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\':
            rtf.append("\\\\");
            break;
        case u'{':
            rtf.append("\\{");
            break;
        case u'}':
            rtf.append("\\}");
            break;
        case u'\t':
            rtf.append("\\tab ");
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            rtf.append("\\par\n");
            paragraphStart = true;
            break;
        case u'\n':
            rtf.append("\\par\n");
            paragraphStart = true;
            break;
        case u'\v': // a line break inside a paragraph, as word processors keep it
            rtf.append("\\line ");
            break;
        case u'\f':
            rtf.append("\\page ");
            break;
        case u'\u00A0':
            rtf.append("\\~");
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
                // Other control characters mean nothing in a document, and readers drop or
                // stumble over them as raw bytes: they stay visible as U+FFFD.
                appendUnicodeEscape(rtf, u'\uFFFD');
            } else if (c < 0x80) {
                rtf.append(char(c));
            } else if (c >= 0xA0 && c <= 0xFF) {
                // Latin-1 letters are the same in the document's code page: \'hh, as word
                // processors write them themselves.
                rtf.append("\\'");
                rtf.append(QByteArray::number(int(c), 16));
            } else {
                appendUnicodeEscape(rtf, c);
            }
        }
    }
    rtf.append("\\par\n}\n");
    return rtf;
}

} // namespace scrivio
