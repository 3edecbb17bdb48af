#include "ui_utils.h"

#include "l10n/interface_languages.h"
#include "logger_utils.h"
#include "scrivio/platform/app_info.h"
#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "shared_pre_utils.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

std::optional<QJsonArray> failConfigLanguages(const QString &reason)
{
    LoggerUtils::d(u"get config languages failed: "_s + reason);
    return std::nullopt;
}

} // namespace

std::optional<QJsonArray> UIUtils::getConfigLanguages()
{
    const QString key = QString::fromLatin1(kLanguageAsset);
    const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>();
    const auto bytes = assets ? assets->load(key) : std::nullopt;
    if (!bytes)
        return failConfigLanguages(u"cannot read "_s + key);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failConfigLanguages(key + u": "_s + error.errorString());
    const QJsonValue list = document.object().value(u"language"_s);
    if (!list.isArray())
        return failConfigLanguages(key + u" has no \"language\" list"_s);
    return list.toArray();
}

QString UIUtils::defaultLanguageId(const QString &interfaceCode)
{
    const InterfaceLanguage *language = findInterfaceLanguage(interfaceCode);
    return language ? language->defaultLanguageId : QString();
}

std::optional<QString> UIUtils::getDefaultConfigLanguage()
{
    const auto languages = getConfigLanguages();
    if (!languages)
        return std::nullopt;
    QString result;
    if (!languages->isEmpty()) {
        const auto interfaceCode = SharedPreUtils::getAppLanguage();
        if (!interfaceCode)
            return std::nullopt;
        const QString wanted = defaultLanguageId(*interfaceCode);
        for (const QJsonValue entry : *languages) {
            const QJsonValue id = entry.toObject().value(u"langId"_s);
            if (!id.isString()) {
                LoggerUtils::d(u"get default config language failed: an entry has no langId"_s);
                return std::nullopt;
            }
            if (!wanted.isEmpty() && id.toString() == wanted) {
                result = wanted;
                break;
            }
        }
    }
    LoggerUtils::d(u"get default config language:"_s + result);
    return result;
}

QString UIUtils::getLocaleLanguage(const QString &code)
{
    // The first interface language, English, stands in for any other code.
    return findInterfaceLanguage(code) ? code : interfaceLanguages().constFirst().code;
}

std::optional<QString> UIUtils::getVersionName()
{
    static const std::optional<QString> versionName = []() -> std::optional<QString> {
        const auto info = ServiceRegistry::instance().get<platform::AppInfo>();
        const auto version = info ? info->productVersion() : std::nullopt;
        if (!version) {
            LoggerUtils::d(u"get version name failed"_s);
            return std::nullopt;
        }
        return version->section(u'+', 0, 0);
    }();
    return versionName;
}

namespace {

std::function<void(const QString &)> &toastReceiver()
{
    static std::function<void(const QString &)> receiver;
    return receiver;
}

} // namespace

void UIUtils::showToast(const QString &text)
{
    LoggerUtils::d(u"show toast:"_s + text);
    if (const auto &receiver = toastReceiver())
        receiver(text);
}

void UIUtils::setToastReceiver(std::function<void(const QString &)> receiver)
{
    toastReceiver() = std::move(receiver);
}

} // namespace scrivio
