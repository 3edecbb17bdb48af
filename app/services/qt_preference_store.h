#pragma once

#include "scrivio/platform/preference_store.h"

#include <QSettings>

#include <functional>
#include <memory>

namespace scrivio {

// The preference store over QSettings: the registry on Windows, an INI file elsewhere. Every
// write is saved at once; one that cannot be saved answers false and is logged. Only a regular
// file is read as the INI file: a file that cannot be parsed, a FIFO or a device in its place is
// kept aside under a new name and a fresh store starts; a folder in its place leaves the store
// unavailable. The INI file, and its folder when the store makes it, are the user's alone.
class QtPreferenceStore : public platform::PreferenceStore {
public:
    // The current user's store of this program.
    static std::unique_ptr<QtPreferenceStore> openUserStore();
    // A store in the given INI file.
    static std::unique_ptr<QtPreferenceStore> openFile(const QString &path);

    platform::StoredValue<QString> readText(const QString &key) const override;
    platform::StoredValue<double> readReal(const QString &key) const override;
    bool writeText(const QString &key, const QString &value) override;
    bool writeReal(const QString &key, double value) override;

private:
    using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;
    // path is the INI file that open() reads, "" for the registry.
    QtPreferenceStore(QString path, const SettingsFactory &open);
    bool write(const QString &key, const QVariant &value);

    const QString m_path;
    std::unique_ptr<QSettings> m_settings; // null when unavailable
    QString m_unavailableReason;           // set when the store cannot be used at all
};

} // namespace scrivio
