#include "shared_pre_utils.h"

#include "l10n/s.h"
#include "logger_utils.h"
#include "scrivio/platform/preference_store.h"
#include "scrivio/service_registry.h"
#include "ui_utils.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

using platform::PreferenceStore;
using platform::StoredValue;

template<class T>
std::optional<T> valueOrDefault(const char *key, const StoredValue<T> &stored, T fallback)
{
    switch (stored.state) {
    case StoredValue<T>::State::Present:
        return stored.value;
    case StoredValue<T>::State::Absent:
        return fallback;
    case StoredValue<T>::State::Failed:
        break;
    }
    LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(key) + u": "_s + stored.error);
    return std::nullopt;
}

std::shared_ptr<PreferenceStore> store(const char *key)
{
    auto found = ServiceRegistry::instance().get<PreferenceStore>();
    if (!found)
        LoggerUtils::d(u"settings store unavailable for "_s + QLatin1StringView(key));
    return found;
}

std::optional<QString> readText(const char *key, const QString &fallback)
{
    const auto settings = store(key);
    if (!settings)
        return std::nullopt;
    return valueOrDefault(key, settings->readText(QLatin1StringView(key)), fallback);
}

// The store logs why a write failed; the user is told once per store, that is once per run,
// rather than by every setting that follows.
bool toldIfFailed(const std::shared_ptr<PreferenceStore> &settings, bool written)
{
    static std::weak_ptr<PreferenceStore> told;
    if (!written && told.lock() != settings) {
        told = settings;
        UIUtils::showToast(S::current().text_settings_not_saved());
    }
    return written;
}

bool writeText(const char *key, const QString &value)
{
    const auto settings = store(key);
    return settings && toldIfFailed(settings, settings->writeText(QLatin1StringView(key), value));
}

// A switch stored as the text "true" or "false"; absent, or any other text (logged), is false.
std::optional<bool> readFlag(const char *key)
{
    const auto stored = readText(key, u"false"_s);
    if (!stored)
        return std::nullopt;
    if (*stored != u"true"_s && *stored != u"false"_s)
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(key) + u": "_s + *stored
                       + u" is not true or false"_s);
    return *stored == u"true"_s;
}

// A text stored under key that is one of choices; the first choice when absent, and when it is
// another text (logged: "<value> is not a choice"); none when unreadable.
std::optional<QString> readChoice(const char *key, const QStringList &choices)
{
    const auto stored = readText(key, choices.constFirst());
    if (!stored || choices.contains(*stored))
        return stored;
    LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(key) + u": "_s + *stored + u" is not a choice"_s);
    return choices.constFirst();
}

// A number stored under key that valid takes; none when absent, unreadable or not valid (both
// logged: "<value> is not <what>").
std::optional<double> readNumber(const char *key, const QString &what, const std::function<bool(double)> &valid)
{
    const auto settings = store(key);
    if (!settings)
        return std::nullopt;
    const auto stored = settings->readReal(QLatin1StringView(key));
    if (stored.state == StoredValue<double>::State::Absent)
        return std::nullopt;
    const auto number = valueOrDefault(key, stored, 0.0);
    if (number && (!std::isfinite(*number) || !valid(*number))) {
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(key) + u": "_s + QString::number(*number)
                       + u" is not "_s + what);
        return std::nullopt;
    }
    return number;
}

bool writeFlag(const char *key, bool on)
{
    return writeText(key, on ? u"true"_s : u"false"_s);
}

constexpr double kDefaultPlaySpeed = 0.5;

bool isPlaySpeed(double speed)
{
    return speed >= 0.0 && speed <= 1.0; // false for NaN too
}

} // namespace

std::optional<QString> SharedPreUtils::getAppLanguage()
{
    return readText(kLocale, u"en"_s);
}

bool SharedPreUtils::setAppLanguage(const QString &code)
{
    return writeText(kLocale, code);
}

std::optional<QString> SharedPreUtils::getSelectLanguage()
{
    return readText(kSelectLanguage, QString());
}

bool SharedPreUtils::setSelectLanguage(const QString &languageId)
{
    return writeText(kSelectLanguage, languageId);
}

std::optional<QString> SharedPreUtils::getScanLanguage()
{
    return readText(kScanLanguage, QString());
}

bool SharedPreUtils::setScanLanguage(const QString &record)
{
    return writeText(kScanLanguage, record);
}

std::optional<QString> SharedPreUtils::getSynthesisLanguage()
{
    return readText(kSynthesisLanguage, QString());
}

bool SharedPreUtils::setSynthesisLanguage(const QString &record)
{
    return writeText(kSynthesisLanguage, record);
}

std::optional<double> SharedPreUtils::getPlaySpeed()
{
    const auto settings = store(kPlaySpeed);
    if (!settings)
        return std::nullopt;
    const auto speed = valueOrDefault(kPlaySpeed, settings->readReal(QLatin1StringView(kPlaySpeed)), kDefaultPlaySpeed);
    if (speed && !isPlaySpeed(*speed)) {
        // A rate the speech engine and the speed dialog cannot take: as if none were stored.
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(kPlaySpeed) + u": "_s + QString::number(*speed)
                       + u" is not a speed from 0 to 1"_s);
        return kDefaultPlaySpeed;
    }
    return speed;
}

bool SharedPreUtils::setPlaySpeed(double speed)
{
    if (!std::isfinite(speed)) {
        LoggerUtils::d(u"write setting failed: "_s + QLatin1StringView(kPlaySpeed) + u": "_s + QString::number(speed)
                       + u" is not a speed"_s);
        return false;
    }
    const auto settings = store(kPlaySpeed);
    return settings
        && toldIfFailed(settings, settings->writeReal(QLatin1StringView(kPlaySpeed), std::clamp(speed, 0.0, 1.0)));
}

std::optional<bool> SharedPreUtils::getTypeIntoApps()
{
    return readFlag(kTypeIntoApps);
}

bool SharedPreUtils::setTypeIntoApps(bool on)
{
    return writeFlag(kTypeIntoApps, on);
}

std::optional<QString> SharedPreUtils::getTypeAfterScan()
{
    static const QStringList kChoices{u"nothing"_s, u"space"_s, u"enter"_s, u"tab"_s};
    return readChoice(kTypeAfterScan, kChoices);
}

bool SharedPreUtils::setTypeAfterScan(const QString &choice)
{
    return writeText(kTypeAfterScan, choice);
}

std::optional<bool> SharedPreUtils::getTypeLineBreaks()
{
    return readFlag(kTypeLineBreaks);
}

bool SharedPreUtils::setTypeLineBreaks(bool asEnter)
{
    return writeFlag(kTypeLineBreaks, asEnter);
}

std::optional<bool> SharedPreUtils::getReadEachScan()
{
    return readFlag(kReadEachScan);
}

bool SharedPreUtils::setReadEachScan(bool on)
{
    return writeFlag(kReadEachScan, on);
}

std::optional<double> SharedPreUtils::getReadingTextSize()
{
    const auto size = readNumber(kReadingTextSize, u"a text size from 8 to 48"_s, [](double points) {
        return points == 0 || (points >= kMinTextSize && points <= kMaxTextSize);
    });
    return size == 0.0 ? std::nullopt : size;
}

bool SharedPreUtils::setReadingTextSize(std::optional<double> points)
{
    if (points && (!std::isfinite(*points) || *points < kMinTextSize || *points > kMaxTextSize))
        return false;
    const auto settings = store(kReadingTextSize);
    return settings
        && toldIfFailed(settings, settings->writeReal(QLatin1StringView(kReadingTextSize), points.value_or(0.0)));
}

std::optional<bool> SharedPreUtils::getReadingLetterSpacingWide()
{
    return readFlag(kReadingLetterSpacing);
}

bool SharedPreUtils::setReadingLetterSpacingWide(bool wide)
{
    return writeFlag(kReadingLetterSpacing, wide);
}

std::optional<int> SharedPreUtils::getReadingLineWidth()
{
    const auto width = readNumber(kReadingLineWidth, u"a number of characters from 0 to 200"_s, [](double characters) {
        return characters >= 0 && characters <= kMaxLineWidth && characters == std::floor(characters);
    });
    return width ? std::optional<int>(int(*width)) : std::nullopt;
}

bool SharedPreUtils::setReadingLineWidth(int characters)
{
    if (characters < 0 || characters > kMaxLineWidth)
        return false;
    const auto settings = store(kReadingLineWidth);
    return settings && toldIfFailed(settings, settings->writeReal(QLatin1StringView(kReadingLineWidth), characters));
}

std::optional<double> SharedPreUtils::getReadingLineSpacing()
{
    return readNumber(kReadingLineSpacing, u"a line spacing from 1 to 2"_s,
                      [](double factor) { return factor >= 1 && factor <= 2; });
}

bool SharedPreUtils::setReadingLineSpacing(double factor)
{
    if (!std::isfinite(factor) || factor < 1 || factor > 2)
        return false;
    const auto settings = store(kReadingLineSpacing);
    return settings && toldIfFailed(settings, settings->writeReal(QLatin1StringView(kReadingLineSpacing), factor));
}

std::optional<bool> SharedPreUtils::getReadingLineFocus()
{
    return readFlag(kReadingLineFocus);
}

bool SharedPreUtils::setReadingLineFocus(bool on)
{
    return writeFlag(kReadingLineFocus, on);
}

std::optional<bool> SharedPreUtils::getReadingMarkSentence()
{
    const auto stored = readText(kReadingMark, u"word"_s);
    if (!stored)
        return std::nullopt;
    if (*stored != u"word"_s && *stored != u"sentence"_s)
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(kReadingMark) + u": "_s + *stored
                       + u" is not word or sentence"_s);
    return *stored == u"sentence"_s;
}

bool SharedPreUtils::setReadingMarkSentence(bool sentence)
{
    return writeText(kReadingMark, sentence ? u"sentence"_s : u"word"_s);
}

std::optional<QString> SharedPreUtils::getScanRetention()
{
    static const QStringList kChoices{u"everything"_s, u"year"_s, u"30-days"_s};
    return readChoice(kScanRetention, kChoices);
}

bool SharedPreUtils::setScanRetention(const QString &choice)
{
    return writeText(kScanRetention, choice);
}

std::optional<QString> SharedPreUtils::getDictServer()
{
    return readText(kDictServer, u"localhost:2628"_s);
}

bool SharedPreUtils::setDictServer(const QString &server)
{
    return writeText(kDictServer, server);
}

std::optional<QString> SharedPreUtils::getDictTranslateTo()
{
    return readText(kDictTranslateTo, QString());
}

bool SharedPreUtils::setDictTranslateTo(const QString &languageId)
{
    return writeText(kDictTranslateTo, languageId);
}

std::optional<QString> SharedPreUtils::getReadingTheme()
{
    return readText(kReadingTheme, QString());
}

bool SharedPreUtils::setReadingTheme(const QString &name)
{
    return writeText(kReadingTheme, name);
}

std::optional<QString> SharedPreUtils::getReadingFont()
{
    return readText(kReadingFont, QString());
}

bool SharedPreUtils::setReadingFont(const QString &family)
{
    return writeText(kReadingFont, family);
}

std::optional<QString> SharedPreUtils::getTrustedPen()
{
    return readText(kTrustedPen, QString());
}

bool SharedPreUtils::setTrustedPen(const QString &record)
{
    return writeText(kTrustedPen, record);
}

} // namespace scrivio
