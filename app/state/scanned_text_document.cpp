#include "scanned_text_document.h"

#include "soft_join_index.h"
#include "utils/log_format.h"
#include "utils/readable_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivio::scanned_text {

namespace {

// CRLF, a lone CR and U+2029 are one line break each, as "\n": insertText would make two
// paragraphs of a CRLF, and would give the block it opens for U+2029 (or for the two
// characters it takes for frame boundaries) the format of a soft join. Controls that must
// not reach a reader (a NUL, an escape) become U+FFFD, so that the text area, what
// assistive technology reads, copies and exports all hold the same readable text.
QString normalizedLineBreaks(const QString &text)
{
    QString result = readable_text::cleaned(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : result) {
        if (c == u'\r' || c == QChar::ParagraphSeparator)
            c = u'\n';
        else if (c == QChar(0xfdd0) || c == QChar(0xfdd1))
            c = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace

void append(QTextDocument *document, const QString &text)
{
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    if (end.block().length() > kSoftJoinLength) {
        QTextBlockFormat softJoin;
        softJoin.setProperty(kSoftJoinProperty, true);
        end.insertBlock(softJoin);
    }
    // Not insertText(text): it would give the blocks of the scan's own line breaks the
    // format of the block they split, a soft join after a long session.
    insertLines(end, text);
    end.endEditBlock();
}

qsizetype softJoinCut(QStringView line)
{
    qsizetype cut = line.left(kSoftJoinLength).lastIndexOf(u' ') + 1;
    if (cut < kSoftJoinLength / 2)
        cut = kSoftJoinLength;
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return cut;
}

void load(QTextDocument *document, const QString &text)
{
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlockFormat softJoin;
    softJoin.setProperty(kSoftJoinProperty, true);
    const QStringList lines = normalizedLineBreaks(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(hardBlockFormat(cursor));
        // A long line is cut into soft-joined pieces, after a space where there is one, so
        // that no paragraph is laid out whole on every change.
        QStringView rest = lines.at(i);
        while (rest.size() > kSoftJoinLength) {
            const qsizetype cut = softJoinCut(rest);
            cursor.insertText(rest.left(cut).toString());
            cursor.insertBlock(softJoin);
            rest = rest.mid(cut);
        }
        cursor.insertText(rest.toString());
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
}

void clear(QTextDocument *document)
{
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
}

QString text(const QTextDocument *document, int from, int to)
{
    const int last = document->characterCount() - 1; // without the final paragraph separator
    to = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, to);
    QString result;
    result.reserve(to - from);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = qMax(from, block.position());
        const int end = qMin(to, block.position() + block.length() - 1);
        if (block.position() > from && !block.blockFormat().boolProperty(kSoftJoinProperty))
            result.append(u'\n');
        if (end > start)
            result.append(QStringView(block.text()).mid(start - block.position(), end - start));
    }
    for (QChar &c : result) {
        if (c == QChar::LineSeparator)
            c = u'\n';
    }
    return result;
}

int documentPosition(const QTextDocument *document, int textOffset)
{
    const int position = SoftJoinIndex::of(document)->documentPosition(qMax(0, textOffset));
    return qMin(position, document->characterCount() - 1);
}

int textOffset(const QTextDocument *document, int position)
{
    position = qBound(0, position, document->characterCount() - 1);
    // A soft join's separator, no character of the text, so gets the offset of the next one.
    return position - SoftJoinIndex::of(document)->joinsUpTo(position);
}

int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1 - SoftJoinIndex::of(document)->joinCount();
}

QString textStart(const QTextDocument *document, int length)
{
    return text(document, 0, documentPosition(document, length));
}

TextFingerprint loggedText(const QTextDocument *document, int from, int to)
{
    const int last = document->characterCount() - 1;
    to = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, to);
    const int startOffset = textOffset(document, from);
    const int length = textOffset(document, to) - startOffset;
    const int startEnd = qMin(to, documentPosition(document, startOffset + log_format::kTextStartLength));
    return TextFingerprint(text(document, from, startEnd), length);
}

QTextBlockFormat hardBlockFormat(const QTextCursor &cursor)
{
    QTextBlockFormat format = cursor.blockFormat();
    format.clearProperty(kSoftJoinProperty);
    return format;
}

void insertLines(QTextCursor &cursor, const QString &text)
{
    const QStringList lines = normalizedLineBreaks(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(hardBlockFormat(cursor));
        cursor.insertText(lines.at(i));
    }
}

void insertUserText(QTextCursor &cursor, const QString &text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertLines(cursor, text);
    cursor.endEditBlock();
}

} // namespace scrivio::scanned_text
