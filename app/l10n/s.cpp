#include "s.h"

#include "catalogs.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

const l10n::Catalog *builtInCatalog(const QString &locale)
{
    for (const l10n::Catalog &catalog : l10n::builtInCatalogs()) {
        if (catalog.locale == locale)
            return &catalog;
    }
    return nullptr;
}

// Catalogs loaded so far, by name; a catalog, once loaded, stays.
QHash<QString, const l10n::Catalog *> &loadedCatalogs()
{
    static QHash<QString, const l10n::Catalog *> catalogs;
    return catalogs;
}

QString &lookupName()
{
    static QString name;
    return name;
}

QString languagePart(const QString &name)
{
    return name.section(u'_', 0, 0);
}

// "de-at" -> "de_AT"; short names such as a bare language code stay as they are.
QString canonicalName(QString name)
{
    name.replace(u'-', u'_');
    if (name.size() <= 4)
        return name;
    const qsizetype separator = name.indexOf(u'_');
    if (separator < 0)
        return name;
    const QString region = name.mid(separator + 1);
    return name.left(separator + 1) + (region.size() <= 3 ? region.toUpper() : region);
}

QString withArgument(const QString &pattern, QStringView placeholder, const QString &argument)
{
    const qsizetype at = pattern.indexOf(placeholder);
    if (at < 0)
        return pattern;
    return pattern.left(at) + argument + pattern.mid(at + placeholder.size());
}

} // namespace

const S &S::load(const QString &locale)
{
    const QString name = canonicalName(locale);
    const l10n::Catalog *catalog = builtInCatalog(name);
    if (!catalog && name.contains(u'_'))
        catalog = builtInCatalog(languagePart(name));
    if (catalog && !loadedCatalogs().contains(catalog->locale))
        loadedCatalogs().insert(catalog->locale, catalog);
    lookupName() = name;
    return current();
}

const S &S::current()
{
    static const S texts;
    return texts;
}

QString S::lookupLocaleName()
{
    return lookupName();
}

QStringList S::keys()
{
    const l10n::Catalog *english = builtInCatalog(u"en"_s);
    QStringList all = english->messages.keys();
    all.sort();
    return all;
}

QString S::text(const QString &key)
{
    const QString &name = lookupName();
    const l10n::Catalog *catalog = loadedCatalogs().value(name);
    if (!catalog)
        catalog = loadedCatalogs().value(languagePart(name));
    if (catalog) {
        const auto found = catalog->messages.constFind(key);
        if (found != catalog->messages.cend())
            return *found;
    }
    return builtInCatalog(u"en"_s)->messages.value(key);
}

QString S::hintText() const
{
    return text(u"hintText"_s);
}

QString S::hint_ble_connected() const
{
    return text(u"hint_ble_connected"_s);
}

QString S::hint_clear_success() const
{
    return text(u"hint_clear_success"_s);
}

QString S::hint_copy_empty() const
{
    return text(u"hint_copy_empty"_s);
}

QString S::hint_copy_success() const
{
    return text(u"hint_copy_success"_s);
}

QString S::hint_please_turn_on_location() const
{
    return text(u"hint_please_turn_on_location"_s);
}

QString S::hint_write_failed() const
{
    return text(u"hint_write_failed"_s);
}

QString S::text_about() const
{
    return text(u"text_about"_s);
}

QString S::text_ble_connect() const
{
    return text(u"text_ble_connect"_s);
}

QString S::text_ble_connect_failed() const
{
    return text(u"text_ble_connect_failed"_s);
}

QString S::text_ble_turn_off() const
{
    return text(u"text_ble_turn_off"_s);
}

QString S::text_ble_unavailable() const
{
    return text(u"text_ble_unavailable"_s);
}

QString S::text_cancel() const
{
    return text(u"text_cancel"_s);
}

QString S::text_confirm() const
{
    return text(u"text_confirm"_s);
}

QString S::text_connect() const
{
    return text(u"text_connect"_s);
}

QString S::text_connected() const
{
    return text(u"text_connected"_s);
}

QString S::text_copyright() const
{
    return text(u"text_copyright"_s);
}

QString S::text_disconnect() const
{
    return text(u"text_disconnect"_s);
}

QString S::text_interface_language() const
{
    return text(u"text_interface_language"_s);
}

QString S::text_pdf() const
{
    return text(u"text_pdf"_s);
}

QString S::text_read_voice() const
{
    return text(u"text_read_voice"_s);
}

QString S::text_scan_for_pc() const
{
    return text(u"text_scan_for_pc"_s);
}

QString S::text_scan_language() const
{
    return text(u"text_scan_language"_s);
}

QString S::text_scan_scanpan() const
{
    return text(u"text_scan_scanpan"_s);
}

QString S::text_select_language() const
{
    return text(u"text_select_language"_s);
}

QString S::text_settings() const
{
    return text(u"text_settings"_s);
}

QString S::text_session_not_saved() const
{
    return text(u"text_session_not_saved"_s);
}

QString S::text_settings_not_saved() const
{
    return text(u"text_settings_not_saved"_s);
}

QString S::text_speech_speed() const
{
    return text(u"text_speech_speed"_s);
}

QString S::text_txt() const
{
    return text(u"text_txt"_s);
}

QString S::text_url() const
{
    return text(u"text_url"_s);
}

QString S::text_user_agreement() const
{
    return text(u"text_user_agreement"_s);
}

QString S::text_user_policy() const
{
    return text(u"text_user_policy"_s);
}

QString S::text_word() const
{
    return text(u"text_word"_s);
}

QString S::title_app_name() const
{
    return text(u"title_app_name"_s);
}

QString S::text_back() const
{
    return text(u"text_back"_s);
}

QString S::text_clear_text() const
{
    return text(u"text_clear_text"_s);
}

QString S::text_copy_text() const
{
    return text(u"text_copy_text"_s);
}

QString S::text_export_hint() const
{
    return text(u"text_export_hint"_s);
}

QString S::text_read_aloud() const
{
    return text(u"text_read_aloud"_s);
}

QString S::text_scanned_text() const
{
    return text(u"text_scanned_text"_s);
}

QString S::text_type_into_apps() const
{
    return text(u"text_type_into_apps"_s);
}

QString S::text_type_into_apps_no_display() const
{
    return text(u"text_type_into_apps_no_display"_s);
}

QString S::text_type_into_apps_no_library() const
{
    return text(u"text_type_into_apps_no_library"_s);
}

QString S::text_type_into_apps_wayland() const
{
    return text(u"text_type_into_apps_wayland"_s);
}

QString S::text_reading_playing() const
{
    return text(u"text_reading_playing"_s);
}

QString S::text_reading_paused() const
{
    return text(u"text_reading_paused"_s);
}

QString S::text_new_scan(const QString &scan) const
{
    return withArgument(text(u"text_new_scan"_s), u"{text}", scan);
}

QString S::text_link_not_opened(const QString &link) const
{
    return withArgument(text(u"text_link_not_opened"_s), u"{link}", link);
}

QString S::text_session_not_saved_disk_full() const
{
    return text(u"text_session_not_saved_disk_full"_s);
}

QString S::text_pdf_too_long(int pages, int limit) const
{
    return withArgument(withArgument(text(u"text_pdf_too_long"_s), u"{pages}", QString::number(pages)), u"{limit}",
                        QString::number(limit));
}

QString S::text_after_scan_enter() const
{
    return text(u"text_after_scan_enter"_s);
}

QString S::text_after_scan_nothing() const
{
    return text(u"text_after_scan_nothing"_s);
}

QString S::text_after_scan_space() const
{
    return text(u"text_after_scan_space"_s);
}

QString S::text_after_scan_tab() const
{
    return text(u"text_after_scan_tab"_s);
}

QString S::text_pen_forgotten() const
{
    return text(u"text_pen_forgotten"_s);
}

QString S::text_pen_paired() const
{
    return text(u"text_pen_paired"_s);
}

QString S::text_scan_too_long_to_type() const
{
    return text(u"text_scan_too_long_to_type"_s);
}

QString S::text_type_after_scan() const
{
    return text(u"text_type_after_scan"_s);
}

QString S::text_type_line_breaks_as_enter() const
{
    return text(u"text_type_line_breaks_as_enter"_s);
}

QString S::text_typing_stopped() const
{
    return text(u"text_typing_stopped"_s);
}

QString S::text_another_pen(const QString &name) const
{
    return withArgument(text(u"text_another_pen"_s), u"{name}", name);
}

QString S::text_connected_pen(const QString &name) const
{
    return withArgument(text(u"text_connected_pen"_s), u"{name}", name);
}

QString S::title_reading() const
{
    return text(u"title_reading"_s);
}

QString S::text_look_up(const QString &word) const
{
    return withArgument(text(u"text_look_up"_s), u"{word}", word);
}

QString S::text_dict_title() const
{
    return text(u"text_dict_title"_s);
}

QString S::text_dict_close() const
{
    return text(u"text_dict_close"_s);
}

QString S::text_dict_from(const QString &database) const
{
    return withArgument(text(u"text_dict_from"_s), u"{database}", database);
}

QString S::text_dict_no_match(const QString &word) const
{
    return withArgument(text(u"text_dict_no_match"_s), u"{word}", word);
}

QString S::text_dict_suggestions() const
{
    return text(u"text_dict_suggestions"_s);
}

QString S::text_dict_translate_to() const
{
    return text(u"text_dict_translate_to"_s);
}

QString S::text_dict_no_translation() const
{
    return text(u"text_dict_no_translation"_s);
}

QString S::text_dict_translation() const
{
    return text(u"text_dict_translation"_s);
}

QString S::text_dict_no_server(const QString &server) const
{
    return withArgument(text(u"text_dict_no_server"_s), u"{server}", server);
}

QString S::text_dict_failed(const QString &reason) const
{
    return withArgument(text(u"text_dict_failed"_s), u"{reason}", reason);
}

QString S::text_dict_answered_by(const QString &server) const
{
    return withArgument(text(u"text_dict_answered_by"_s), u"{server}", server);
}

QString S::text_dict_looking_up(const QString &word) const
{
    return withArgument(text(u"text_dict_looking_up"_s), u"{word}", word);
}

QString S::text_dict_server() const
{
    return text(u"text_dict_server"_s);
}

QString S::title_word_list() const
{
    return text(u"title_word_list"_s);
}

QString S::text_search_words() const
{
    return text(u"text_search_words"_s);
}

QString S::text_word_list_empty() const
{
    return text(u"text_word_list_empty"_s);
}

QString S::text_word_list_export_txt() const
{
    return text(u"text_word_list_export_txt"_s);
}

QString S::text_word_list_export_csv() const
{
    return text(u"text_word_list_export_csv"_s);
}

QString S::title_history() const
{
    return text(u"title_history"_s);
}

QString S::text_search_scans() const
{
    return text(u"text_search_scans"_s);
}

QString S::text_history_insert() const
{
    return text(u"text_history_insert"_s);
}

QString S::text_history_copy() const
{
    return text(u"text_history_copy"_s);
}

QString S::text_history_delete() const
{
    return text(u"text_history_delete"_s);
}

QString S::text_history_deleted(int count) const
{
    return withArgument(text(u"text_history_deleted"_s), u"{count}", QString::number(count));
}

QString S::text_history_undo() const
{
    return text(u"text_history_undo"_s);
}

QString S::text_history_export() const
{
    return text(u"text_history_export"_s);
}

QString S::text_history_no_results() const
{
    return text(u"text_history_no_results"_s);
}

QString S::text_history_empty() const
{
    return text(u"text_history_empty"_s);
}

QString S::text_history_day() const
{
    return text(u"text_history_day"_s);
}

QString S::text_history_any_day() const
{
    return text(u"text_history_any_day"_s);
}

QString S::text_history_language() const
{
    return text(u"text_history_language"_s);
}

QString S::text_history_any_language() const
{
    return text(u"text_history_any_language"_s);
}

QString S::text_history_today() const
{
    return text(u"text_history_today"_s);
}

QString S::text_history_yesterday() const
{
    return text(u"text_history_yesterday"_s);
}

QString S::text_history_results(int count) const
{
    return withArgument(text(u"text_history_results"_s), u"{count}", QString::number(count));
}

QString S::text_find() const
{
    return text(u"text_find"_s);
}

QString S::text_find_next() const
{
    return text(u"text_find_next"_s);
}

QString S::text_find_previous() const
{
    return text(u"text_find_previous"_s);
}

QString S::text_find_match_case() const
{
    return text(u"text_find_match_case"_s);
}

QString S::text_find_close() const
{
    return text(u"text_find_close"_s);
}

QString S::text_find_not_found() const
{
    return text(u"text_find_not_found"_s);
}

QString S::text_find_count(int current, int total) const
{
    return withArgument(withArgument(text(u"text_find_count"_s), u"{current}", QString::number(current)), u"{total}",
                        QString::number(total));
}

QString S::text_save_as() const
{
    return text(u"text_save_as"_s);
}

QString S::text_save_as_title() const
{
    return text(u"text_save_as_title"_s);
}

QString S::text_file_txt() const
{
    return text(u"text_file_txt"_s);
}

QString S::text_file_rtf() const
{
    return text(u"text_file_rtf"_s);
}

QString S::text_file_pdf() const
{
    return text(u"text_file_pdf"_s);
}

QString S::text_saved_to(const QString &path) const
{
    return withArgument(text(u"text_saved_to"_s), u"{path}", path);
}

QString S::text_keep_scans() const
{
    return text(u"text_keep_scans"_s);
}

QString S::text_keep_forever() const
{
    return text(u"text_keep_forever"_s);
}

QString S::text_keep_year() const
{
    return text(u"text_keep_year"_s);
}

QString S::text_keep_30_days() const
{
    return text(u"text_keep_30_days"_s);
}

QString S::text_forget_scans() const
{
    return text(u"text_forget_scans"_s);
}

QString S::text_forget_scans_confirm(int count) const
{
    return withArgument(text(u"text_forget_scans_confirm"_s), u"{count}", QString::number(count));
}

QString S::text_library_not_saved() const
{
    return text(u"text_library_not_saved"_s);
}

QString S::text_library_disk_full() const
{
    return text(u"text_library_disk_full"_s);
}

QString S::text_library_read_only() const
{
    return text(u"text_library_read_only"_s);
}

QString S::text_library_kept_aside(const QString &name) const
{
    return withArgument(text(u"text_library_kept_aside"_s), u"{name}", name);
}

QString S::text_reading_text_size() const
{
    return text(u"text_reading_text_size"_s);
}

QString S::text_reading_interface_size() const
{
    return text(u"text_reading_interface_size"_s);
}

QString S::text_reading_font() const
{
    return text(u"text_reading_font"_s);
}

QString S::text_reading_interface_font() const
{
    return text(u"text_reading_interface_font"_s);
}

QString S::text_reading_preview() const
{
    return text(u"text_reading_preview"_s);
}

QString S::text_reading_preview_text() const
{
    return text(u"text_reading_preview_text"_s);
}

QString S::text_reading_letter_spacing() const
{
    return text(u"text_reading_letter_spacing"_s);
}

QString S::text_reading_spacing_normal() const
{
    return text(u"text_reading_spacing_normal"_s);
}

QString S::text_reading_spacing_wide() const
{
    return text(u"text_reading_spacing_wide"_s);
}

QString S::text_reading_line_width() const
{
    return text(u"text_reading_line_width"_s);
}

QString S::text_reading_full_width() const
{
    return text(u"text_reading_full_width"_s);
}

QString S::text_reading_characters(int count) const
{
    return withArgument(text(u"text_reading_characters"_s), u"{count}", QString::number(count));
}

QString S::text_reading_line_focus() const
{
    return text(u"text_reading_line_focus"_s);
}

QString S::text_reading_mark() const
{
    return text(u"text_reading_mark"_s);
}

QString S::text_reading_mark_word() const
{
    return text(u"text_reading_mark_word"_s);
}

QString S::text_reading_mark_sentence() const
{
    return text(u"text_reading_mark_sentence"_s);
}

QString S::text_reading_theme() const
{
    return text(u"text_reading_theme"_s);
}

QString S::text_reading_theme_light() const
{
    return text(u"text_reading_theme_light"_s);
}

QString S::text_reading_theme_dark() const
{
    return text(u"text_reading_theme_dark"_s);
}

QString S::text_reading_theme_cream() const
{
    return text(u"text_reading_theme_cream"_s);
}

QString S::text_reading_theme_contrast_dark() const
{
    return text(u"text_reading_theme_contrast_dark"_s);
}

QString S::text_reading_theme_contrast_light() const
{
    return text(u"text_reading_theme_contrast_light"_s);
}

QString S::text_reading_theme_system() const
{
    return text(u"text_reading_theme_system"_s);
}

QString S::text_reading_line_spacing() const
{
    return text(u"text_reading_line_spacing"_s);
}

QString S::text_read_each_scan() const
{
    return text(u"text_read_each_scan"_s);
}

QString S::text_read_from_here() const
{
    return text(u"text_read_from_here"_s);
}

QString S::text_read_selection() const
{
    return text(u"text_read_selection"_s);
}

QString S::text_repeat_last_scan() const
{
    return text(u"text_repeat_last_scan"_s);
}

QString S::text_shortcut(const QString &key) const
{
    return withArgument(text(u"text_shortcut"_s), u"{key}", key);
}

QString S::text_shortcut_stop(const QString &key) const
{
    return withArgument(text(u"text_shortcut_stop"_s), u"{key}", key);
}

QString S::text_speed_value(int percent) const
{
    return withArgument(text(u"text_speed_value"_s), u"{value}", QString::number(percent));
}

QString S::text_speed_sample() const
{
    return text(u"text_speed_sample"_s);
}

QString S::text_speed_sample_text() const
{
    return text(u"text_speed_sample_text"_s);
}

QString S::text_forget_pen(const QString &name) const
{
    return withArgument(text(u"text_forget_pen"_s), u"{name}", name);
}

QString S::text_type_from_pen(const QString &name, const QString &id) const
{
    return withArgument(withArgument(text(u"text_type_from_pen"_s), u"{name}", name), u"{id}", id);
}

QString S::text_use_this_pen(const QString &name, const QString &id) const
{
    return withArgument(withArgument(text(u"text_use_this_pen"_s), u"{name}", name), u"{id}", id);
}

QString S::hint_write_success(const QString &path) const
{
    return withArgument(text(u"hint_write_success"_s), u"{path}", path);
}

QString S::text_version(const QString &version) const
{
    return withArgument(text(u"text_version"_s), u"{version}", version);
}

} // namespace scrivio
