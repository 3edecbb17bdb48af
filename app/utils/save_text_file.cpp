#include "save_text_file.h"

#include "checked_write.h"
#include "pdf_document.h"
#include "pdf_fonts.h"
#include "rtf_document.h"
#include "sentences.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The fonts of a PDF: the one of the language and the fallbacks for what it lacks.
struct PdfFonts {
    QFont main;
    QList<QFont> fallbacks;
};

// Loaded on the calling thread: loading registers the fonts with Qt and keeps them in a cache
// of its own, neither of which a worker may do; using them there is safe.
std::optional<PdfFonts> loadPdfFonts(const QString &languageId, QString *error)
{
    const QString asset = pdfFontAsset(languageId);
    const auto main = loadPdfFont(asset, error);
    if (!main)
        return std::nullopt;
    PdfFonts fonts{*main, {}};
    for (const QString &fallbackAsset : pdfFallbackAssets(asset)) {
        const auto fallback = loadPdfFont(fallbackAsset, error);
        if (!fallback)
            return std::nullopt;
        fonts.fallbacks.append(*fallback);
    }
    return fonts;
}

// The file's bytes, or why there are none.
struct Encoded {
    QByteArray bytes;
    QString error;
};

Encoded encode(SaveFormat format, const QString &text, const std::optional<PdfFonts> &fonts)
{
    switch (format) {
    case SaveFormat::Txt:
        return {text.toUtf8(), {}};
    case SaveFormat::Rtf:
        return {rtfDocument(text), {}};
    case SaveFormat::Pdf:
        break;
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (const auto refusal =
            writePdf(pdf, fonts->main, splitSentences(text), fonts->fallbacks, PdfLayout::kNoPageLimit))
        return {{}, refusal->reason};
    return {pdf.data(), {}};
}

// Makes and writes the file on a thread of the pool; the future gets "" or why it failed.
QFuture<QString> startSaving(const QString &path, SaveFormat format, const QString &text,
                             const std::optional<PdfFonts> &fonts)
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, format, text, fonts] {
        const Encoded encoded = encode(format, text, fonts);
        promise->addResult(encoded.error.isEmpty() ? writeChecked(path, encoded.bytes).error : encoded.error);
        promise->finish();
    });
    return future;
}

} // namespace

QString saveFormatSuffix(SaveFormat format)
{
    switch (format) {
    case SaveFormat::Txt:
        return u".txt"_s;
    case SaveFormat::Rtf:
        return u".rtf"_s;
    case SaveFormat::Pdf:
        return u".pdf"_s;
    }
    return {};
}

QCoro::Task<QString> saveTextFile(QString path, SaveFormat format, QString text, QString languageId)
{
    std::optional<PdfFonts> fonts;
    if (format == SaveFormat::Pdf) {
        QString error;
        fonts = loadPdfFonts(languageId, &error);
        if (!fonts)
            co_return error;
    }
    // Awaited as a named future: GCC 12 mishandles a temporary with captures in a co_await.
    const QFuture<QString> saving = startSaving(path, format, text, fonts);
    const QString error = co_await saving;
    co_return error;
}

} // namespace scrivio
