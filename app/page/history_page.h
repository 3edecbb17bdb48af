#pragma once

#include "navigation/page.h"
#include "state/scan_library.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace scrivio {

class HistoryModel;
class TitleBar;

// Every scan kept, by day, newest first: searched as the user types, filtered by day and
// language, and chosen (one or many) to insert into the text again, copy, read aloud, delete
// (undoably) or export.
class HistoryPage : public Page {
    Q_OBJECT
public:
    explicit HistoryPage(QWidget *parent = nullptr);

    void initState() override;
    HistoryModel *model() const { return m_model; }

signals:
    // The chosen scans' text, one after the other as the text area joins scans.
    void insertRequested(const QString &text);
    void readRequested(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    // The filter of the search field and the lists, shown.
    void search();
    // The days and languages the lists offer, the choice kept.
    void fillFilters();
    // The status under the list: nothing kept, nothing found, or how many were found.
    void showStatus();
    QList<LibraryScan> chosen() const;
    QString chosenText() const;
    void copyChosen();
    void deleteChosen();
    void undoDelete();

    TitleBar *m_titleBar;
    QLineEdit *m_search;
    QLabel *m_dayLabel;
    QComboBox *m_day;
    QLabel *m_languageLabel;
    QComboBox *m_language;
    QListView *m_list;
    QLabel *m_status;
    QPushButton *m_insert;
    QPushButton *m_copy;
    QPushButton *m_read;
    QPushButton *m_delete;
    QPushButton *m_export;
    QLabel *m_deleted;
    QPushButton *m_undo;
    QTimer *m_typing;
    ScanLibrary *m_library = nullptr;
    HistoryModel *m_model = nullptr;
    QList<LibraryScan> m_removed; // the last deletion, for the undo
};

} // namespace scrivio
