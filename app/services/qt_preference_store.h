#pragma once

#include "scrivio/platform/preference_store.h"

#include <QSettings>

#include <functional>
#include <memory>

namespace scrivio {

// The preference store over QSettings: the registry on Windows, an INI file elsewhere. Every
// write is saved at once; one that cannot be saved answers false and is logged.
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
    explicit QtPreferenceStore(const SettingsFactory &open);
    bool write(const QString &key, const QVariant &value);

    std::unique_ptr<QSettings> m_settings;
    QString m_unavailableReason; // set when the store cannot be used at all
};

} // namespace scrivio
