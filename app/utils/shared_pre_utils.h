#pragma once

#include <QString>

#include <optional>

namespace scrivio {

// The six user settings: their keys, types and defaults. A getter gives the default when
// the key was never stored, and nothing when the store cannot be read or holds a value of
// another type (the reason is logged; the caller abandons what it was doing). A setter
// answers whether the store confirmed the write; when it did not, the store logs why and the
// user sees a toast, once per run.
class SharedPreUtils {
public:
    static constexpr const char *kLocale = "key_locale";
    static constexpr const char *kSelectLanguage = "key_select_language";
    static constexpr const char *kScanLanguage = "key_scan_language";
    static constexpr const char *kSynthesisLanguage = "key_synthesis_language";
    static constexpr const char *kPlaySpeed = "key_play_speed";
    static constexpr const char *kTypeIntoApps = "key_type_into_apps";
    static constexpr const char *kTypeAfterScan = "key_type_after_scan";
    static constexpr const char *kTypeLineBreaks = "key_type_line_breaks";
    static constexpr const char *kReadEachScan = "key_read_each_scan";
    static constexpr const char *kReadingTextSize = "key_reading_text_size";
    static constexpr const char *kReadingFont = "key_reading_font";
    static constexpr const char *kReadingLetterSpacing = "key_reading_letter_spacing";
    static constexpr const char *kReadingLineWidth = "key_reading_line_width";
    static constexpr const char *kReadingLineSpacing = "key_reading_line_spacing";
    static constexpr const char *kReadingLineFocus = "key_reading_line_focus";
    static constexpr const char *kReadingMark = "key_reading_mark";
    static constexpr const char *kReadingTheme = "key_reading_theme";
    static constexpr const char *kScanRetention = "key_scan_retention";
    static constexpr const char *kDictServer = "key_dict_server";
    static constexpr const char *kDictTranslateTo = "key_dict_translate_to";
    static constexpr const char *kTrustedPen = "key_trusted_pen";

    static std::optional<QString> getAppLanguage();
    static bool setAppLanguage(const QString &code);

    static std::optional<QString> getSelectLanguage();
    static bool setSelectLanguage(const QString &languageId);

    // A language choice record as compact JSON: {"langId":...,"langName":...}.
    static std::optional<QString> getScanLanguage();
    static bool setScanLanguage(const QString &record);
    static std::optional<QString> getSynthesisLanguage();
    static bool setSynthesisLanguage(const QString &record);

    // The speech rate, 0.0 to 1.0. A stored number outside that range (or not a number at
    // all, such as nan) reads as the default 0.5, logged; a speed being set is clamped to it,
    // and one that is not a number is not stored.
    static std::optional<double> getPlaySpeed();
    static bool setPlaySpeed(double speed);

    // Whether scans are also typed into the program that has the keyboard focus: stored as the
    // text "true" or "false"; absent, or any other text (logged), reads as false.
    static std::optional<bool> getTypeIntoApps();
    static bool setTypeIntoApps(bool on);
    // What is typed after each scan: "nothing" (also when absent), "space", "enter" or "tab".
    static std::optional<QString> getTypeAfterScan();
    static bool setTypeAfterScan(const QString &choice);
    // Whether line breaks inside a scan are typed as Enter ("true") rather than as spaces;
    // absent, or any other text (logged), reads as false.
    static std::optional<bool> getTypeLineBreaks();
    // Whether each scan is read aloud as it arrives ("true"); absent, or any other text (logged),
    // reads as false.
    static std::optional<bool> getReadEachScan();
    static bool setReadEachScan(bool on);
    // The scanned text's size in points, from kMinTextSize to kMaxTextSize; none (the
    // interface's size) when absent, stored as 0, or when what is stored is no such size (logged).
    static constexpr double kMinTextSize = 8;
    static constexpr double kMaxTextSize = 48;
    static std::optional<double> getReadingTextSize();
    static bool setReadingTextSize(std::optional<double> points);
    // The scanned text's font family; "" (also when absent) is the interface font.
    static std::optional<QString> getReadingFont();
    static bool setReadingFont(const QString &family);
    // Letters set wide apart ("true"); absent, or any other text (logged), reads as false.
    static std::optional<bool> getReadingLetterSpacingWide();
    static bool setReadingLetterSpacingWide(bool wide);
    // At most this many characters on a line of the scanned text, 0 (also when absent, or for a
    // number out of range, logged) the full width.
    static constexpr int kMaxLineWidth = 200;
    static std::optional<int> getReadingLineWidth();
    static bool setReadingLineWidth(int characters);
    // The room between lines, times a line's height, from 1 to 2.
    static std::optional<double> getReadingLineSpacing();
    static bool setReadingLineSpacing(double factor);
    // Every line but the one being read (or the caret's) dimmed ("true"); absent, or any other
    // text (logged), reads as false.
    static std::optional<bool> getReadingLineFocus();
    static bool setReadingLineFocus(bool on);
    // The word being read marked with its sentence ("sentence") or alone ("word", also when
    // absent; any other text is logged and read as "word").
    static std::optional<bool> getReadingMarkSentence();
    static bool setReadingMarkSentence(bool sentence);
    // How long the scan library keeps scans: "everything" (also when absent or unreadable,
    // logged), "year" or "30-days".
    static std::optional<QString> getScanRetention();
    static bool setScanRetention(const QString &choice);
    // The dictionary server, "host:port" ("localhost:2628" when none is stored).
    static std::optional<QString> getDictServer();
    static bool setDictServer(const QString &server);
    // The language a looked-up word is translated into, a language id; "" for none.
    static std::optional<QString> getDictTranslateTo();
    static bool setDictTranslateTo(const QString &languageId);
    // The colour theme's stored name; "" when none is stored.
    static std::optional<QString> getReadingTheme();
    static bool setReadingTheme(const QString &name);
    static bool setTypeLineBreaks(bool asEnter);

    // The remembered pen: its record as compact JSON ({"id":...,"name":...,"confirmed":...}),
    // "" when none is remembered (also after it was forgotten).
    static std::optional<QString> getTrustedPen();
    static bool setTrustedPen(const QString &record);
};

} // namespace scrivio
