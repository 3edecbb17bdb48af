#pragma once

#include <QString>

#include <optional>

namespace scrivio {

// The pen the user's profile trusts: the only one connected without asking, and the only one
// whose scans may be typed into other programs once the user confirmed it. Stored in the
// settings as {"id":...,"name":...,"confirmed":...} (compact JSON); id is the device id the
// Bluetooth stack reports (the address on Linux).
struct TrustedPen {
    QString id;
    QString name;
    // The user chose this pen (from the pairing screen) or said yes to typing its scans.
    bool confirmed = false;

    // Nothing when the text is not such a record.
    static std::optional<TrustedPen> fromJson(const QString &json);
    QString toJson() const;

    // The remembered pen; none when none is remembered, or when its record cannot be read
    // (logged: a pen is then asked for as on a new profile).
    static std::optional<TrustedPen> load();
    static bool remember(const TrustedPen &pen);
    static bool forget();

    friend bool operator==(const TrustedPen &, const TrustedPen &) = default;
};

} // namespace scrivio
