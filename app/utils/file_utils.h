#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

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

    // An export file name: milliseconds since the epoch, four random digits, the suffix.
    static QString getFileName(const QString &suffix);

    // Hands the file to the system's default application; false when it does not exist or
    // could not be handed over.
    static QCoro::Task<bool> openFile(QString path);
};

} // namespace scrivio
