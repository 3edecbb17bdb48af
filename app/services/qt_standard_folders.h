#pragma once

#include "scrivio/platform/app_data_folder.h"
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

// The application data folder (QStandardPaths::AppDataLocation), looked up once.
class QtAppDataFolder : public platform::AppDataFolder {
public:
    QtAppDataFolder();
    QString path() const override { return m_path; }

private:
    const QString m_path;
};

} // namespace scrivio
