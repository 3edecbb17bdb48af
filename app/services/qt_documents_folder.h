#pragma once

#include "scrivio/platform/documents_folder.h"

namespace scrivio {

// The Documents folder as the platform reports it, looked up once.
class QtDocumentsFolder : public platform::DocumentsFolder {
public:
    QtDocumentsFolder();
    QString path() const override { return m_path; }

private:
    const QString m_path;
};

} // namespace scrivio
