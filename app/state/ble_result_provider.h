#pragma once

#include <QObject>
#include <QString>

class QTextDocument;

namespace scrivio {

class ScannedTextHistory;

// The scanned text: one document that the pen appends to and the home screen's text area
// shows and edits.
class BLEResultProvider : public QObject {
    Q_OBJECT
public:
    explicit BLEResultProvider(QObject *parent = nullptr);

    // The text area model; created with the provider and never replaced. It keeps the text
    // in paragraphs of bounded length (see scanned_text_document.h).
    QTextDocument *textModel() const { return m_document; }
    QString text() const;
    // The undo history of the user's edits and clears; scans are no steps of it.
    ScannedTextHistory *history() const { return m_history; }

    // Appends text directly after the current content and notifies (also for ""). The cost
    // does not grow with the text already there; any selection in the text area is dropped.
    void updateState(const QString &text);

    // Empties the text as one step of the undo history: undoing it brings the text back in
    // front of the scans that came after it. Does not notify (the model does).
    void clear();

    // True while updateState changes the model: a text area tells the pen's text from edits.
    bool appending() const { return m_appending; }

signals:
    // Emitted by updateState only: edits in the text area change the model directly.
    void changed();
    // A scan is about to be appended (not emitted for ""): views note whether they follow the end.
    void scanAboutToBeAppended();
    // A scan was appended between these document positions (after changed()).
    void scanAppended(int from, int to);

private:
    QTextDocument *m_document;
    ScannedTextHistory *m_history;
    bool m_appending = false;
};

} // namespace scrivio
