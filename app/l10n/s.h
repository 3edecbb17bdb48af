#pragma once

#include <QString>
#include <QStringList>

namespace scrivio {

// The program's texts in the interface language of the most recent load. One accessor per
// text key, named like the key; a key without a text in the loaded catalog gives its English
// text. S objects carry no state of their own: every one reads the most recent load.
class S {
public:
    // Loads the texts of a locale such as "de", "de_AT" or "de-AT" and returns the new
    // current S. A locale of none of the six languages gives the English texts.
    static const S &load(const QString &locale);
    // The S of the most recent load.
    static const S &current();
    // The locale name texts are looked up under ("de_AT" after loading "de-AT").
    static QString lookupLocaleName();
    // Every text key, in the order of the catalogs.
    static QStringList keys();
    // The text of any key, for code that works through keys.
    static QString text(const QString &key);

    QString hintText() const;
    QString hint_ble_connected() const;
    QString hint_clear_success() const;
    QString hint_copy_empty() const;
    QString hint_copy_success() const;
    QString hint_please_turn_on_location() const;
    QString hint_write_failed() const;
    QString text_about() const;
    QString text_ble_connect() const;
    QString text_ble_connect_failed() const;
    QString text_ble_turn_off() const;
    QString text_ble_unavailable() const;
    QString text_cancel() const;
    QString text_confirm() const;
    QString text_connect() const;
    QString text_connected() const;
    QString text_copyright() const;
    QString text_disconnect() const;
    QString text_interface_language() const;
    QString text_pdf() const;
    QString text_read_voice() const;
    QString text_scan_for_pc() const;
    QString text_scan_language() const;
    QString text_scan_scanpan() const;
    QString text_select_language() const;
    QString text_settings() const;
    QString text_session_not_saved() const;
    QString text_settings_not_saved() const;
    QString text_speech_speed() const;
    QString text_txt() const;
    QString text_url() const;
    QString text_user_agreement() const;
    QString text_user_policy() const;
    QString text_word() const;
    QString title_app_name() const;
    QString text_back() const;
    QString text_clear_text() const;
    QString text_copy_text() const;
    QString text_export_hint() const;
    QString text_read_aloud() const;
    QString text_scanned_text() const;
    QString text_type_into_apps() const;
    QString text_type_into_apps_no_display() const;
    QString text_type_into_apps_no_library() const;
    QString text_type_into_apps_wayland() const;
    QString text_reading_playing() const;
    QString text_reading_paused() const;
    // x is the text of the scan, or its beginning.
    QString text_new_scan(const QString &text) const;
    // x is the link that could not be opened.
    QString text_link_not_opened(const QString &link) const;
    QString text_session_not_saved_disk_full() const;
    // The page count of a text too long for a PDF, and the most pages a PDF may have.
    QString text_pdf_too_long(int pages, int limit) const;
    // Typing scans into other programs, and the pen the profile trusts.
    QString text_after_scan_enter() const;
    QString text_after_scan_nothing() const;
    QString text_after_scan_space() const;
    QString text_after_scan_tab() const;
    QString text_pen_forgotten() const;
    QString text_pen_paired() const;
    QString text_scan_too_long_to_type() const;
    QString text_type_after_scan() const;
    QString text_type_line_breaks_as_enter() const;
    QString text_typing_stopped() const;
    // x is the pen's name.
    QString text_another_pen(const QString &name) const;
    // x is the pen's name.
    QString text_connected_pen(const QString &name) const;
    QString title_reading() const;
    QString text_look_up(const QString &word) const;
    QString text_dict_title() const;
    QString text_dict_close() const;
    QString text_dict_from(const QString &database) const;
    QString text_dict_no_match(const QString &word) const;
    QString text_dict_suggestions() const;
    QString text_dict_translate_to() const;
    QString text_dict_no_translation() const;
    QString text_dict_translation() const;
    QString text_dict_no_server(const QString &server) const;
    QString text_dict_failed(const QString &reason) const;
    QString text_dict_answered_by(const QString &server) const;
    QString text_dict_looking_up(const QString &word) const;
    QString text_dict_server() const;
    QString title_word_list() const;
    QString text_search_words() const;
    QString text_word_list_empty() const;
    QString text_word_list_export_txt() const;
    QString text_word_list_export_csv() const;
    QString title_history() const;
    QString text_search_scans() const;
    QString text_history_insert() const;
    QString text_history_copy() const;
    QString text_history_delete() const;
    QString text_history_deleted(int count) const;
    QString text_history_undo() const;
    QString text_history_export() const;
    QString text_history_no_results() const;
    QString text_history_empty() const;
    QString text_history_day() const;
    QString text_history_any_day() const;
    QString text_history_language() const;
    QString text_history_any_language() const;
    QString text_history_today() const;
    QString text_history_yesterday() const;
    QString text_history_results(int count) const;
    QString text_find() const;
    QString text_find_next() const;
    QString text_find_previous() const;
    QString text_find_match_case() const;
    QString text_find_close() const;
    QString text_find_not_found() const;
    QString text_find_count(int current, int total) const;
    QString text_save_as() const;
    QString text_save_as_title() const;
    QString text_file_txt() const;
    QString text_file_rtf() const;
    QString text_file_pdf() const;
    QString text_saved_to(const QString &path) const;
    QString text_keep_scans() const;
    QString text_keep_forever() const;
    QString text_keep_year() const;
    QString text_keep_30_days() const;
    QString text_forget_scans() const;
    QString text_forget_scans_confirm(int count) const;
    QString text_library_not_saved() const;
    QString text_library_disk_full() const;
    QString text_library_read_only() const;
    QString text_library_kept_aside(const QString &name) const;
    QString text_reading_text_size() const;
    QString text_reading_interface_size() const;
    QString text_reading_font() const;
    QString text_reading_interface_font() const;
    QString text_reading_preview() const;
    QString text_reading_preview_text() const;
    QString text_reading_letter_spacing() const;
    QString text_reading_spacing_normal() const;
    QString text_reading_spacing_wide() const;
    QString text_reading_line_width() const;
    QString text_reading_full_width() const;
    QString text_reading_characters(int count) const;
    QString text_reading_line_focus() const;
    QString text_reading_mark() const;
    QString text_reading_mark_word() const;
    QString text_reading_mark_sentence() const;
    QString text_reading_theme() const;
    QString text_reading_theme_light() const;
    QString text_reading_theme_dark() const;
    QString text_reading_theme_cream() const;
    QString text_reading_theme_contrast_dark() const;
    QString text_reading_theme_contrast_light() const;
    QString text_reading_theme_system() const;
    QString text_reading_line_spacing() const;
    QString text_read_each_scan() const;
    QString text_read_from_here() const;
    QString text_read_selection() const;
    QString text_repeat_last_scan() const;
    QString text_shortcut(const QString &key) const;
    QString text_shortcut_stop(const QString &key) const;
    QString text_speed_value(int percent) const;
    QString text_speed_sample() const;
    QString text_speed_sample_text() const;
    // x is the pen's name.
    QString text_forget_pen(const QString &name) const;
    // The pen's name and its device id.
    QString text_type_from_pen(const QString &name, const QString &id) const;
    // The pen's name and its device id.
    QString text_use_this_pen(const QString &name, const QString &id) const;
    // x is the path of the written file.
    QString hint_write_success(const QString &path) const;
    // x is the version text.
    QString text_version(const QString &version) const;
};

} // namespace scrivio
