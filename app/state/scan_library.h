#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace scrivio {

// One scan as the pen sent it (decoded, before it joins the text) and as the library keeps it.
struct LibraryScan {
    qint64 id = 0;
    QDateTime time;     // in UTC
    int utcOffset = 0;  // seconds east of UTC where and when it was made
    QString languageId; // the scan language, "en-US"
    QString deviceId;
    QString deviceName;
    QString text;

    // The day it was made on, where it was made.
    QDate localDay() const { return time.addSecs(utcOffset).date(); }
};

// A word the reader looked up, as the word list keeps it: each word once in each language.
struct WordEntry {
    qint64 id = 0;
    QDateTime time;    // when it was last looked up, in UTC
    int utcOffset = 0; // seconds east of UTC where and when
    QString word;
    QString language; // the language it was looked up in, "fr-FR"
    QString definition;
    QString dictionary; // the dictionary the definition came from
    QString sentence;   // the one it was found in
};

// Which scans the history shows: those the query finds, on a day, in a language.
struct ScanFilter {
    QString query;            // the user's words, searched as text; empty: every scan
    std::optional<QDate> day; // a local day; none: any
    QString languageId;       // empty: any
};

// A scan the history shows, with the places in its text of what the query found (start,
// length), for highlighting.
struct ScanHit {
    LibraryScan scan;
    QList<std::pair<int, int>> matches;
};

// How long scans are kept.
enum class Retention { everything, year, thirtyDays };

// The scan library: every scan the pen sends, kept in an SQLite database (Qt SQL's QSQLITE
// driver, WAL journal) in the application data folder, dated, with its language and pen, and
// searchable. The database belongs to this class alone: it opens the one connection there is.
class ScanLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr const char *kFileName = "scans.sqlite";

    enum class State {
        writable,
        readOnly,   // written by a newer version: read, never written or downgraded
        unavailable // neither: no folder, no room, locked, ...
    };
    // What the user is told, once for each kind.
    enum class Problem {
        keptAside,    // detail: the name the unreadable file was given
        newerVersion, // opened read-only
        diskFull,     // a scan could not be kept
        notSaved,     // a scan could not be kept, for another reason (detail: why)
    };
    Q_ENUM(Problem)

    // Opens the library at path, creating it and its folder. A library of an earlier schema is
    // migrated; a file that is not a readable library is kept aside under a new name, never
    // overwritten, and a new library started; a newer schema is opened read-only.
    explicit ScanLibrary(const QString &path, QObject *parent = nullptr);
    ~ScanLibrary() override;

    State state() const;

    // Keeps a scan, on disk before it returns: its own committed transaction, synchronously
    // flushed. Its id, or none when it could not be kept (problem() tells the user, once).
    std::optional<qint64> journal(const LibraryScan &scan);

    // Newest first: at most limit scans the filter finds, older than the scan before (an id;
    // none: from the newest).
    QList<ScanHit> page(const ScanFilter &filter, std::optional<qint64> before, int limit) const;
    int count(const ScanFilter &filter) const;
    // The local days with scans, newest first, and the languages of the scans.
    QList<QDate> days() const;
    QStringList languages() const;

    // Deletes scans; returns them as they were, for restore() to put back as an undo.
    QList<LibraryScan> remove(const QList<qint64> &ids);
    bool restore(const QList<LibraryScan> &scans);
    // Deletes the scans older than retention keeps them, as of now; how many.
    int applyRetention(Retention retention, const QDateTime &now);
    // Deletes every scan. The word list is the user's own work, not a record of what was scanned:
    // it is kept.
    bool forgetAll();

    // Keeps a looked-up word, on disk before it returns, as journal() keeps a scan. A word already
    // in the list in that language (compared case-insensitively) is updated instead: its spelling,
    // definition, dictionary, sentence and time become these. Its id, or none when it could not
    // be kept (problem() tells the user, once).
    std::optional<qint64> keepWord(const WordEntry &entry);
    // Newest first: at most limit words the query finds (searched as the scans are, in the word,
    // the definition and the sentence), older than the word before (the last of the page before;
    // none: from the newest). After a word no longer in the list the page is empty.
    QList<WordEntry> words(const QString &query, std::optional<qint64> before, int limit) const;
    int wordCount(const QString &query) const;
    // Deletes words; returns them as they were, for restoreWords() to put back as an undo. A word
    // kept again since is left as it is now.
    QList<WordEntry> removeWords(const QList<qint64> &ids);
    bool restoreWords(const QList<WordEntry> &entries);

signals:
    void problem(scrivio::ScanLibrary::Problem problem, const QString &detail);
    // Scans were added or removed.
    void changed();
    // Words were kept, updated or removed.
    void wordsChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scrivio
