#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QTimer>

namespace scrivio {

// Counts the matches of a search through a whole document (scanned_text::forEachMatchIn) in
// slices of a few milliseconds on a zero timer, so that the event loop, and the user's next key,
// never waits for a long text; a new count, or cancel(), drops the one under way.
class MatchCounter : public QObject {
    Q_OBJECT
public:
    // How long a slice may count before it lets the event loop run.
    static constexpr int kSliceMilliseconds = 4;

    explicit MatchCounter(QObject *parent = nullptr);

    // Starts counting the matches of needle; current is the document position where the match
    // shown starts (-1: none).
    void start(const QTextDocument *document, const QString &needle, Qt::CaseSensitivity cs, int current);
    void cancel();
    bool isCounting() const { return m_slice.isActive(); }

signals:
    // The count is done: there are total matches, and the one shown is the current-th (from 1;
    // 0 when none is shown).
    void counted(int current, int total);

private:
    void countSlice();

    QTimer m_slice;
    QPointer<const QTextDocument> m_document;
    QString m_needle;
    Qt::CaseSensitivity m_cs = Qt::CaseInsensitive;
    int m_current = -1;
    int m_next = 0;   // the document position the count goes on from
    int m_total = 0;  // matches so far
    int m_before = 0; // of them, those starting before the current one
};

} // namespace scrivio
