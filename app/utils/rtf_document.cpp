#include "rtf_document.h"

namespace scrivio {

QByteArray rtfDocument(const QString &text)
{
    QByteArray rtf;
    rtf.reserve(text.size() + text.size() / 4 + 128);
    // \uc1: one fallback character follows each Unicode escape, for readers without Unicode.
    rtf.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
               "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
               "\\pard\\f0\\fs24 ");
    for (qsizetype i = 0; i < text.size(); ++i) {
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
            break;
        case u'\n':
            rtf.append("\\par\n");
            break;
        default:
            if (c < 0x80) {
                rtf.append(char(c));
            } else if (c >= 0xA0 && c <= 0xFF) {
                // Latin-1 letters are the same in the document's code page: \'hh, as word
                // processors write them themselves.
                rtf.append("\\'");
                rtf.append(QByteArray::number(int(c), 16));
            } else {
                // RTF takes a signed 16-bit number; characters beyond the BMP are written as
                // their two UTF-16 halves.
                rtf.append("\\u");
                rtf.append(QByteArray::number(int(static_cast<int16_t>(c))));
                rtf.append('?');
            }
        }
    }
    rtf.append("\\par\n}\n");
    return rtf;
}

} // namespace scrivio
