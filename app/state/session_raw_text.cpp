/*
 * Turns a QTextDocument into a flat string and back, with one character for each document
 * position, paragraph breaks included, so that a position means the same in both. rawText() reads
 * that string, while insertRaw() and the two apply() functions write or change it. The kind of a
 * break is kept as a block property. userText() and loadedRawText() give up the matching
 * positions: one drops the soft joins, the other cuts the lines anew.
 */
#include "session_raw_text.h"

#include "scanned_text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivio::session_raw_text {

namespace {

// The property sits on the paragraph after the break, so callers ask the next block, or pass over
// the first one.
bool isSoftJoin(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(scanned_text::kSoftJoinProperty);
}

} // namespace

QString rawText(const QTextDocument *document, int from, int to)
{
    const int last = document->characterCount() - 1;
    to = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, to);
    QString result;
    result.reserve(to - from);
    // With paragraphs "abc" and "de", the first separator is at 3 and "de" starts at 4: from 1 to
    // 5 gives "bc", a break and "d", so 4 characters for 4 positions.
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const int start = qMax(from, block.position());
        const int separator = block.position() + block.length() - 1;
        const int end = qMin(to, separator);
        if (end > start)
            result.append(QStringView(block.text()).mid(start - block.position(), end - start));
        // to is at most the last block's separator, so a next block exists whenever this holds.
        if (separator < to)
            result.append(isSoftJoin(block.next()) ? kSoftBreak : kHardBreak);
    }
    return result;
}

void insertRaw(QTextCursor &cursor, QStringView raw)
{
    QTextBlockFormat softJoin;
    softJoin.setProperty(scanned_text::kSoftJoinProperty, true);
    qsizetype start = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != kHardBreak && c != kSoftBreak)
            continue;
        // insertText() would turn break characters into paragraphs of the current format, so it
        // gets only the runs between them.
        if (i > start)
            cursor.insertText(raw.mid(start, i - start).toString());
        cursor.insertBlock(c == kSoftBreak ? softJoin : scanned_text::hardBlockFormat(cursor));
        start = i + 1;
    }
    if (raw.size() > start)
        cursor.insertText(raw.mid(start).toString());
}

bool apply(QTextCursor &cursor, const Edit &edit)
{
    // The final separator is left out: with 5 characters of text, position 5 takes an insertion,
    // but removing 1 there is refused before anything changes.
    const qsizetype length = cursor.document()->characterCount() - 1;
    if (edit.position < 0 || edit.removed < 0 || edit.position + edit.removed > length)
        return false;
    cursor.setPosition(int(edit.position));
    cursor.setPosition(int(edit.position + edit.removed), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertRaw(cursor, edit.inserted);
    return true;
}

bool apply(QString &raw, const Edit &edit)
{
    if (edit.position < 0 || edit.removed < 0 || edit.position + edit.removed > raw.size())
        return false;
    raw.replace(edit.position, edit.removed, edit.inserted);
    return true;
}

QString userText(QStringView raw)
{
    QString result;
    result.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == kSoftBreak)
            continue;
        result.append(c == QChar::LineSeparator ? kHardBreak : c);
    }
    return result;
}

QString loadedRawText(const QTextDocument *document)
{
    QString result;
    result.reserve(document->characterCount());
    QString line; // what is not cut yet of the current line; load() cuts a line from its start
    const auto cutWhileLongerThan = [&](qsizetype length) {
        qsizetype at = 0;
        // Ends only because softJoinCut() moves at forward; a cut of 0 would loop forever.
        while (line.size() - at > length) {
            const qsizetype cut = scanned_text::softJoinCut(QStringView(line).mid(at));
            result.append(QStringView(line).mid(at, cut));
            result.append(kSoftBreak);
            at += cut;
        }
        line.remove(0, at);
    };
    const auto endLine = [&] {
        cutWhileLongerThan(scanned_text::kSoftJoinLength);
        result.append(line);
        result.append(kHardBreak);
        line.clear();
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Without the test for the first block the result would begin with an empty line.
        if (block != document->begin() && !isSoftJoin(block))
            endLine();
        const QString text = block.text();
        qsizetype start = 0;
        for (qsizetype end; (end = text.indexOf(QChar::LineSeparator, start)) >= 0; start = end + 1) {
            line.append(QStringView(text).mid(start, end - start));
            endLine();
        }
        line.append(QStringView(text).mid(start));
        // Once the line holds more than a piece, the first piece is known: cut as it comes.
        cutWhileLongerThan(qsizetype{2} * scanned_text::kSoftJoinLength);
    }
    cutWhileLongerThan(scanned_text::kSoftJoinLength);
    result.append(line);
    return result;
}

} // namespace scrivio::session_raw_text
