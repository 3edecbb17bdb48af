#pragma once

#include <QByteArray>
#include <QString>

namespace scrivio {

struct CheckedWrite {
    bool written = false;
    bool diskFull = false; // the failure is a full disk
    QString error;         // why it failed
};

// Writes bytes to path through a new file beside it, renamed over path only once every byte is
// on the disk: free space is looked at first, then each write (unbuffered), the sync to the disk
// and the new file's size are checked. On any failure the new file is dropped and whatever was at
// path stays as it was. Qt 6.4's QSaveFile alone renames an empty or cut-off file into place on
// a full disk: its commit() does not fail when the last flush of its buffer does, and a short
// write sets no error. The file is the user's alone (kPrivateFilePermissions), also when it
// replaces one that others could read. Safe to call from any thread.
CheckedWrite writeChecked(const QString &path, const QByteArray &bytes);

} // namespace scrivio
