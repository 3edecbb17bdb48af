#include "qt_standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace scrivio {

namespace {

QString lookUp(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace

QtDocumentsFolder::QtDocumentsFolder()
    : m_path(lookUp(QStandardPaths::DocumentsLocation))
{
}

QtAppDataFolder::QtAppDataFolder()
    : m_path(lookUp(QStandardPaths::AppDataLocation))
{
}

} // namespace scrivio
