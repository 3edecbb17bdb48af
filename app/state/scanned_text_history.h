#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace scrivio {

// The undo history of the scanned text: the user's edits and the clear action, never the
// pen's scans. QTextDocument's own history records every change, so undoing a clear would
// first take back, one by one, each scan that came after it. Here scans are left out and
// stay where they are. That is sound because a scan only ever lands at the end: a step's
// positions all lie before the scans that came after it, so undoing (or redoing) steps in
// order leaves those scans untouched behind the text the step changes, and a scan costs the
// history nothing. The document's own history is switched off.
class ScannedTextHistory : public QObject {
    Q_OBJECT
public:
    explicit ScannedTextHistory(QTextDocument *document, QObject *parent = nullptr);
    ~ScannedTextHistory() override;

    // How an edit joins the step before it: typed characters and deleted ones run together
    // into one step while they stay next to each other, as in Qt's own text fields.
    enum class Kind { other, typing };

    // A user edit under way: every change of the document while it lives is recorded, as one
    // step. It keeps the text around the cursor's selection (its paragraphs and the ones next to
    // them), which is what an edit there can remove; a change that removes text elsewhere
    // cannot be undone, and the history is then emptied. Nested edits belong to the outermost.
    // An edit that is already under way takes in the text around this cursor too.
    class [[nodiscard]] Edit {
    public:
        ~Edit() { m_history->endUserEdit(); }
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

    private:
        friend class ScannedTextHistory;
        explicit Edit(ScannedTextHistory *history)
            : m_history(history)
        {
        }
        ScannedTextHistory *m_history;
    };
    Edit userEdit(const QTextCursor &cursor, Kind kind = Kind::other)
    {
        beginUserEdit(cursor, kind);
        return Edit(this);
    }
    void beginUserEdit(const QTextCursor &cursor, Kind kind = Kind::other);
    void endUserEdit();

    // Appends a scan at the end without recording it.
    void appendScan(const QString &text);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // Take back or do again the last step; return the position for the caret (behind the
    // text put back), or -1 when there was nothing to do.
    int undo();
    int redo();
    // Forgets every step (a saved session was loaded, or a change came that no step undoes).
    void clear();

signals:
    void undoAvailable(bool available);
    void redoAvailable(bool available);

private:
    // Characters of the document as it holds them (U+2029 between paragraphs), with which
    // paragraph breaks in them are soft joins and whether the paragraph they start in is one.
    struct Piece {
        QString chars;
        QList<qsizetype> softBreaks; // indices of the U+2029 that start a soft-joined paragraph
        bool startsSoft = false;
        Piece mid(qsizetype from, qsizetype count) const;
        Piece &operator+=(const Piece &other);
    };
    // `removed` at position was replaced by `inserted`.
    struct Change {
        int position;
        Piece removed;
        Piece inserted;
    };
    struct Step {
        QList<Change> changes;
        Kind kind;
    };
    struct OpenEdit;

    static Piece capture(const QTextDocument *document, int from, int to);
    static bool merge(Step &step, const Step &next);
    void contentsChange(int position, int charsRemoved, int charsAdded);
    void push(Step step);
    // Replaces `count` characters at position by piece (the document's own history is off).
    void replace(int position, int count, const Piece &piece);
    void announce(bool couldUndo, bool couldRedo);

    QTextDocument *m_document;
    QList<Step> m_undo;
    QList<Step> m_redo;
    std::unique_ptr<OpenEdit> m_edit;
    int m_editDepth = 0;
    bool m_unrecorded = false; // a scan or the history's own change under way
    bool m_mergeable = false;  // the last step is typing that the next typing may extend
};

} // namespace scrivio
