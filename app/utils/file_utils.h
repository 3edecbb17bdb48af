#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>

namespace scrivio {

// The program's files: its folder in Documents, export names, the log file, opening files.
class FileUtils {
public:
    // The user's Documents folder, or "" when the platform reports none.
    static QString getFileDir();

    // Appends one log entry; the future gets the log file's path, or "" when nothing was
    // written (empty text, no Documents folder, or the write failed).
    static QFuture<QString> loggerToTXT(const QString &text);
    // The same without reporting back: what the log call uses.
    static void appendLogEntry(const QString &text);
    // The same for a text already bounded as a log line carries it (log_format::boundedText).
    static void appendBoundedLogEntry(const QString &bounded);

    // An export file name: milliseconds since the epoch, four random digits, the suffix.
    static QString getFileName(const QString &suffix);

    // Hands the file to the system's default application; false when it does not exist or
    // could not be handed over.
    static QCoro::Task<bool> openFile(QString path);
    // Opens the maker's web site; false (logged) when it cannot be opened.
    static QCoro::Task<bool> openURL();

    // The exports: each writes a new file into the program's folder and returns its path,
    // or "" when it could not (logged). A failed export leaves no file behind.
    // A PDF, in the font of the pen's recognition language, one paragraph per sentence. A text
    // that needs more pages than a PDF may have is refused; tooLongPages, when given, then
    // gets how many it needs (estimated when the text was not laid out to its end).
    static QString textToPDF(const QString &languageId, const QString &text, int *tooLongPages = nullptr);
    // An RTF document that word processors open with every character intact.
    static QString textToRTF(const QString &text);
    // The text's UTF-8 bytes.
    static QString textToTXT(const QString &text);

    static QStringList _splitSentence(const QString &text);

private:
    // The path of a new export file with that suffix, or "" without a Documents folder.
    static QString newExportPath(const QString &suffix);
    // Writes bytes to path through a temporary file renamed into place, every step checked;
    // "" or the reason, and then nothing is left under path.
    static QString writeAtomically(const QString &path, const QByteArray &bytes);
    static QString textToBytesFile(const QString &suffix, const QString &word, const QString &text,
                                   const QByteArray &bytes);
};

} // namespace scrivio
