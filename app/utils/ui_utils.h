#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>
#include <optional>

namespace scrivio {

// Helpers several screens share: the language rules, the version text and the toast.
class UIUtils {
public:
    static constexpr const char *kLanguageAsset = "assets/config/language.json";

    // The "language" list of the language asset; nothing (logged) when the asset cannot be
    // read or decoded, or holds no such list.
    static std::optional<QJsonArray> getConfigLanguages();

    // The default language id of the stored interface language when the language list
    // holds it, else ""; nothing when the list or the interface language cannot be read.
    static std::optional<QString> getDefaultConfigLanguage();

    // The default language id of an interface language code: "en" -> "en-US", ...; "" for
    // any other code.
    static QString defaultLanguageId(const QString &interfaceCode);

    // The interface locale for a stored interface language code: the code itself when it is
    // one of the six interface languages, "en" for anything else.
    static QString getLocaleLanguage(const QString &code);

    // The program's version without its build number ("1.2.3" of "1.2.3+123"), read once.
    static std::optional<QString> getVersionName();

    // Logs a short message for the user and hands it to the toast receiver, if any, which
    // shows it above every screen; the caller does not wait for it.
    static void showToast(const QString &text);
    // Who shows the messages: the app's toast overlay registers itself here, so that code
    // below the screens can speak to the user without knowing any widget.
    static void setToastReceiver(std::function<void(const QString &)> receiver);
};

} // namespace scrivio
