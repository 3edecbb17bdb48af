#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace scrivio {

// What the Linux desktop says about opening a local file.
enum class FileHandler {
    Found,   // an application is registered for the file's type
    Missing, // none is: xdg-open would start and open nothing
    Unknown, // xdg-mime is not there to ask
};

// Asks xdg-mime for the default application of the file's MIME type.
QCoro::Task<FileHandler> findFileHandler(QString path);

} // namespace scrivio
