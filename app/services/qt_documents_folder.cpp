#include "qt_documents_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace scrivio {

namespace {

QString lookUpDocuments()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace

QtDocumentsFolder::QtDocumentsFolder()
    : m_path(lookUpDocuments())
{
}

} // namespace scrivio
