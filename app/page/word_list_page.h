#pragma once

#include "navigation/page.h"
#include "state/scan_library.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace scrivio {

class TitleBar;

// The learner's glossary: every word looked up, newest first, with its definition and the
// sentence it came from; searched as the user types, exported as TXT or CSV into the exports'
// folder, and deleted (undoably).
class WordListPage : public Page {
    Q_OBJECT
public:
    explicit WordListPage(QWidget *parent = nullptr);

    void initState() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showWords();
    QList<WordEntry> chosen() const;
    void exportWords(bool csv);
    void deleteChosen();

    TitleBar *m_titleBar;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_status;
    QPushButton *m_exportTxt;
    QPushButton *m_exportCsv;
    QPushButton *m_delete;
    QPushButton *m_undo;
    QTimer *m_typing;
    ScanLibrary *m_library = nullptr;
    QList<WordEntry> m_shown;
    QList<WordEntry> m_removed;
};

} // namespace scrivio
