#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

class QIODevice;

namespace scrivio {

// The layout of an exported PDF: A4 portrait, 2 cm margins, 12-point black text, one
// paragraph after the other without space between them, no headers, footers or numbers.
struct PdfLayout {
    static constexpr double kMarginPoints = 56.69;
    static constexpr double kFontPoints = 12.0;
    static constexpr int kMaxPages = 20;
    // As many pages as the text needs.
    static constexpr int kNoPageLimit = std::numeric_limits<int>::max();
};

// Why a PDF was not written.
struct PdfRefusal {
    QString reason;
    // When the text needs more pages than allowed, how many: counted when it was laid out to its
    // end, else estimated from the share of it that filled the pages counted; otherwise 0.
    int pages = 0;
};

// Writes the paragraphs as a PDF into device, in the font; characters the font lacks come from
// the fallback fonts where one of them has them. A paragraph after the first starts its line at
// its first visible character: the blanks before it are the line break. Returns why when it
// cannot (such as more pages than maxPages); nothing is then written. A text is laid out only
// until it needs more pages than allowed, so that a long one is refused at about that cost.
// kNoPageLimit writes the text whatever its length. Safe to call from any thread with fonts
// already loaded (loadPdfFont).
std::optional<PdfRefusal> writePdf(QIODevice &device, QFont font, const QStringList &paragraphs,
                                   const QList<QFont> &fallbacks = {}, int maxPages = PdfLayout::kMaxPages);

} // namespace scrivio
