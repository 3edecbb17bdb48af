#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

class QTextDocument;

namespace scrivio {

// Keeps the scanned text across runs: restores the saved text into the document when it is
// created, saves it shortly after every change (the pen's scans and the user's edits, Clear
// and undo included) and at once when it is destroyed. Saving happens on a writer thread of
// its own, from a copy of the text taken on the UI thread, so that a large text is never felt
// while typing. A crash loses at most the changes of the last save delay.
class ScannedSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSaveDelay{1000};

    // path is the session file; a file that cannot be read is kept aside under a new name
    // and the document starts empty. Destroy the session before the document so that its
    // last changes are saved.
    ScannedSession(QTextDocument *document, QString path, QObject *parent = nullptr);
    ~ScannedSession() override;

    // Writes a pending change now and waits until every save has reached the disk.
    void flush();

    const QString &path() const { return m_path; }

private:
    void restore();
    void saveSoon();
    void saveInBackground();

    QPointer<QTextDocument> m_document;
    const QString m_path;
    QTimer m_saveTimer;
    QThreadPool m_writer;
    bool m_enabled = true;
};

} // namespace scrivio
