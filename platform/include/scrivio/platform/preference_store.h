#pragma once

#include <QString>

namespace scrivio::platform {

// A value read from the preference store.
template<class T>
struct StoredValue {
    enum class State { Present, Absent, Failed };

    State state = State::Absent;
    T value{};
    QString error; // why the read failed

    static StoredValue present(T value) { return {State::Present, std::move(value), {}}; }
    static StoredValue absent() { return {}; }
    static StoredValue failed(QString error) { return {State::Failed, T{}, std::move(error)}; }
};

// The user's settings, kept across runs. A write is visible to reads at once.
class PreferenceStore {
public:
    static constexpr const char *kServiceName = "scrivio.preference_store";

    virtual ~PreferenceStore() = default;

    // Absent when the key was never written; failed when the store cannot be read or the
    // stored value is of another type.
    virtual StoredValue<QString> readText(const QString &key) const = 0;
    virtual StoredValue<double> readReal(const QString &key) const = 0;
    // Whether the store confirmed the write.
    virtual bool writeText(const QString &key, const QString &value) = 0;
    virtual bool writeReal(const QString &key, double value) = 0;
};

} // namespace scrivio::platform
