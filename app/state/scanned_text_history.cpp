/*
 * Gives a QTextDocument an undo and redo history that leaves scans out of the steps and remembers
 * which paragraph breaks are soft joins. An edit is bracketed by beginUserEdit and endUserEdit:
 * the first copies the text around the cursor, the document's contentsChange signal then records
 * what was removed and inserted, and the last pushes the result as one step. Undo and redo write
 * the kept pieces back through replace, with recording switched off. Positions in the steps stay
 * valid because scans only grow the end of the document, while other unannounced changes of length
 * clear the history.
 */
#include "scanned_text_history.h"

#include "scanned_text_document.h"
#include "utils/logger_utils.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivio {

namespace {

bool isSoft(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(scanned_text::kSoftJoinProperty);
}

} // namespace

// Lives from the outermost beginUserEdit to its matching endUserEdit. Positions in `changes` refer
// to the document as the changes before them left it.
struct ScannedTextHistory::OpenEdit {
    Kind kind;
    int from = 0;        // where `around` begins in the document
    Piece around;        // the document's characters from `from` on, kept up to date with each change
    bool broken = false; // a change removed text outside `around`: it cannot be undone
    QList<Change> changes;
};

// Soft breaks are rebased to the new start, and the last break before the cut decides whether the
// cut starts soft. With "ab", a soft break at index 2 and "cd", mid(3, 2) gives "cd" with
// startsSoft set.
ScannedTextHistory::Piece ScannedTextHistory::Piece::mid(qsizetype from, qsizetype count) const
{
    Piece piece;
    piece.chars = chars.mid(from, count);
    qsizetype before = -1; // the last paragraph break before `from`
    for (const qsizetype index : softBreaks) {
        if (index >= from && index < from + count)
            piece.softBreaks.append(index - from);
    }
    // lastIndexOf takes -1 as the last character, so without this check a cut at 0 would take its
    // softness from a later break.
    if (from > 0)
        before = chars.lastIndexOf(QChar::ParagraphSeparator, from - 1);
    piece.startsSoft = before < 0 ? startsSoft : softBreaks.contains(before);
    return piece;
}

ScannedTextHistory::Piece &ScannedTextHistory::Piece::operator+=(const Piece &other)
{
    // The offsets use the length before the append, so this must come before the characters are
    // joined. The other piece's startsSoft is dropped: its first paragraph continues the one this
    // piece ends in.
    for (const qsizetype index : other.softBreaks)
        softBreaks.append(chars.size() + index);
    chars += other.chars;
    return *this;
}

ScannedTextHistory::ScannedTextHistory(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    // Qt's own history would record scans and the replacements made by undo() as well.
    m_document->setUndoRedoEnabled(false);
    connect(m_document, &QTextDocument::contentsChange, this, &ScannedTextHistory::contentsChange);
}

// Defined here because deleting an OpenEdit needs its complete type.
ScannedTextHistory::~ScannedTextHistory() = default;

// Index i of the result is document position from + i, breaks included, which the position
// arithmetic in contentsChange relies on. For "ab" followed by a soft-joined "cd", capture(1, 4)
// gives "b", a break and "c", with softBreaks holding 1.
ScannedTextHistory::Piece ScannedTextHistory::capture(const QTextDocument *document, int from, int to)
{
    Piece piece;
    QTextBlock block = document->findBlock(from);
    // Set for an empty range too, since replace() restores the paragraph's mark even when the
    // piece has no characters.
    piece.startsSoft = block.isValid() && isSoft(block);
    piece.chars.reserve(to - from);
    for (; block.isValid() && block.position() < to; block = block.next()) {
        const int start = block.position();
        const int breakAt = start + block.length() - 1; // the block's paragraph separator
        const int textFrom = qMax(from, start);
        const int textTo = qMin(to, breakAt);
        if (textTo > textFrom)
            piece.chars += QStringView(block.text()).mid(textFrom - start, textTo - textFrom);
        if (breakAt >= from && breakAt < to && block.next().isValid()) {
            if (isSoft(block.next()))
                piece.softBreaks.append(piece.chars.size());
            piece.chars += QChar::ParagraphSeparator;
        }
    }
    return piece;
}

void ScannedTextHistory::beginUserEdit(const QTextCursor &cursor, Kind kind)
{
    // What an edit at the cursor can remove: its selection, and across a paragraph break (a
    // Delete at a paragraph's end, a word deleted backwards from a paragraph's start) the
    // paragraph before or after.
    QTextBlock first = m_document->findBlock(cursor.selectionStart());
    if (first.previous().isValid())
        first = first.previous();
    QTextBlock last = m_document->findBlock(cursor.selectionEnd());
    if (last.next().isValid())
        last = last.next();
    int from = first.position();
    int to = last.position() + last.length() - 1;
    if (++m_editDepth == 1) {
        m_edit = std::make_unique<OpenEdit>();
        m_edit->kind = kind;
    } else {
        // A nested edit may reach further than the kept text. The copy is then taken anew over
        // both ranges: 10 to 50 and 40 to 70 become 10 to 70.
        const int aroundEnd = m_edit->from + static_cast<int>(m_edit->around.chars.size());
        if (from >= m_edit->from && to <= aroundEnd)
            return;
        from = qMin(from, m_edit->from);
        to = qMax(to, aroundEnd);
    }
    m_edit->from = from;
    m_edit->around = capture(m_document, from, to);
}

void ScannedTextHistory::endUserEdit()
{
    if (--m_editDepth > 0)
        return;
    // Taken out before clear() or push() emits signals, so that their receivers find no edit open.
    const std::unique_ptr<OpenEdit> edit = std::move(m_edit);
    if (edit->broken) {
        LoggerUtils::d(QStringLiteral("undo history cleared: an edit removed text it did not keep"));
        clear();
    } else if (!edit->changes.isEmpty())
        push(Step{edit->changes, edit->kind});
}

// The signal comes after the change, when the removed text is gone from the document; it is cut
// from `around`, which still holds the text as it was before.
void ScannedTextHistory::contentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_unrecorded)
        return;
    if (!m_edit) {
        // Changed by something other than the user or a scan (a saved session loaded): the
        // steps before no longer fit the text. A change of formats alone leaves them valid.
        if (charsRemoved != charsAdded)
            clear();
        return;
    }
    OpenEdit &edit = *m_edit;
    if (edit.broken)
        return;
    const int aroundEnd = edit.from + static_cast<int>(edit.around.chars.size());
    const bool inside = position >= edit.from && position + charsRemoved <= aroundEnd;
    // The end of the document is characterCount() - 1; a reported range beyond it takes in the
    // final separator, which capture() does not keep.
    if ((charsRemoved > 0 && !inside) || position + charsAdded > m_document->characterCount() - 1) {
        edit.broken = true;
        return;
    }
    Change change{position, {}, capture(m_document, position, position + charsAdded)};
    if (inside)
        change.removed = edit.around.mid(position - edit.from, charsRemoved);
    else
        change.removed.startsSoft = change.inserted.startsSoft;
    // The copy must follow the change, or the next one in this edit would be cut from stale text.
    // With 20 characters kept from 10, replacing 3 at 15 by 1 joins 5, 1 and 12 characters.
    if (inside) {
        Piece around = edit.around.mid(0, position - edit.from);
        around += change.inserted;
        around += edit.around.mid(position - edit.from + charsRemoved, aroundEnd - position - charsRemoved);
        around.startsSoft = edit.around.startsSoft;
        edit.around = std::move(around);
    } else if (position < edit.from) {
        edit.from += charsAdded; // an insertion before the kept text
    }
    edit.changes.append(std::move(change));
}

// Extends the step by an adjoining insertion or deletion, or returns false and leaves it
// untouched.
bool ScannedTextHistory::merge(Step &step, const Step &next)
{
    if (step.changes.size() != 1 || next.changes.size() != 1)
        return false;
    Change &last = step.changes.first();
    const Change &change = next.changes.first();
    const bool inserted = last.removed.chars.isEmpty() && change.removed.chars.isEmpty();
    const bool removed = last.inserted.chars.isEmpty() && change.inserted.chars.isEmpty();
    if (inserted && change.position == last.position + last.inserted.chars.size()) {
        last.inserted += change.inserted;
        return true;
    }
    if (removed && change.position == last.position) { // Delete, again and again
        last.removed += change.removed;
        return true;
    }
    if (removed && change.position + change.removed.chars.size() == last.position) { // Backspace
        // Backspace removes towards the front, so the newer piece goes first: "b" removed at 5,
        // then "a" at 4, become "ab" at 4.
        Piece piece = change.removed;
        piece += last.removed;
        last.removed = std::move(piece);
        last.position = change.position;
        return true;
    }
    return false;
}

void ScannedTextHistory::push(Step step)
{
    const bool couldUndo = canUndo();
    const bool couldRedo = canRedo();
    m_redo.clear();
    const bool typing = step.kind == Kind::typing;
    // m_mergeable is set once a typing step is on the stack and reset by undo, redo and clear, so
    // last() has an element here.
    if (!(typing && m_mergeable && merge(m_undo.last(), step)))
        m_undo.append(std::move(step));
    m_mergeable = typing;
    announce(couldUndo, couldRedo);
}

void ScannedTextHistory::replace(int position, int count, const Piece &piece)
{
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    cursor.setPosition(position + count, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextBlockFormat softJoin;
    softJoin.setProperty(scanned_text::kSoftJoinProperty, true);
    auto soft = piece.softBreaks.cbegin();
    qsizetype start = 0;
    // Runs one past the end to insert the text after the last break. One iterator is enough for
    // softBreaks, as they are in ascending order.
    for (qsizetype i = 0; i <= piece.chars.size(); ++i) {
        if (i < piece.chars.size() && piece.chars.at(i) != QChar::ParagraphSeparator)
            continue;
        cursor.insertText(piece.chars.mid(start, i - start));
        if (i < piece.chars.size()) {
            const bool isSoftBreak = soft != piece.softBreaks.cend() && *soft == i;
            if (isSoftBreak)
                ++soft;
            cursor.insertBlock(isSoftBreak ? softJoin : scanned_text::hardBlockFormat(cursor));
        }
        start = i + 1;
    }
    // The paragraph the piece begins in is a soft join again if it was one.
    QTextCursor begin(m_document);
    begin.setPosition(position);
    // A wrong mark would add or drop a line break in scanned_text::text().
    if (isSoft(begin.block()) != piece.startsSoft) {
        QTextBlockFormat format = begin.blockFormat();
        if (piece.startsSoft)
            format.setProperty(scanned_text::kSoftJoinProperty, true);
        else
            format.clearProperty(scanned_text::kSoftJoinProperty);
        begin.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

int ScannedTextHistory::undo()
{
    if (m_undo.isEmpty())
        return -1;
    const bool couldRedo = canRedo();
    Step step = m_undo.takeLast();
    int caret = -1;
    {
        const QScopedValueRollback unrecorded(m_unrecorded, true);
        // Backwards, because a change's position only holds once the later ones are taken back.
        for (auto change = step.changes.crbegin(); change != step.changes.crend(); ++change) {
            replace(change->position, static_cast<int>(change->inserted.chars.size()), change->removed);
            caret = change->position + static_cast<int>(change->removed.chars.size());
        }
    }
    m_redo.append(std::move(step));
    m_mergeable = false;
    announce(true, couldRedo);
    return caret;
}

// Replays the changes forwards with the pieces swapped. For "ab" typed at 5, undo() returns caret
// 5 and redo() returns 7; both return -1 when there is nothing to do.
int ScannedTextHistory::redo()
{
    if (m_redo.isEmpty())
        return -1;
    const bool couldUndo = canUndo();
    Step step = m_redo.takeLast();
    int caret = -1;
    {
        const QScopedValueRollback unrecorded(m_unrecorded, true);
        for (const Change &change : std::as_const(step.changes)) {
            replace(change.position, static_cast<int>(change.removed.chars.size()), change.inserted);
            caret = change.position + static_cast<int>(change.inserted.chars.size());
        }
    }
    m_undo.append(std::move(step));
    m_mergeable = false;
    announce(couldUndo, true);
    return caret;
}

void ScannedTextHistory::appendScan(const QString &text)
{
    // Outside an open edit, contentsChange would otherwise take the scan for a foreign change and
    // clear the history.
    const QScopedValueRollback unrecorded(m_unrecorded, true);
    scanned_text::append(m_document, text);
}

void ScannedTextHistory::clear()
{
    const bool couldUndo = canUndo();
    const bool couldRedo = canRedo();
    m_undo.clear();
    m_redo.clear();
    // Left set, it would make the next typing step merge into an empty stack.
    m_mergeable = false;
    announce(couldUndo, couldRedo);
}

// Takes the states from before the change, so call it once both stacks are final.
void ScannedTextHistory::announce(bool couldUndo, bool couldRedo)
{
    if (canUndo() != couldUndo)
        emit undoAvailable(canUndo());
    if (canRedo() != couldRedo)
        emit redoAvailable(canRedo());
}

} // namespace scrivio
