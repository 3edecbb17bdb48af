#pragma once

#include "navigation/page.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;

namespace scrivio {

class PenLinkOwner;
class ScanLibrary;
class TapRow;
class TitleBar;

// The settings menu: the interface language, how scans are typed into other programs (where
// this desktop can type), forgetting the remembered pen, and the about screen.
class setPage : public Page {
    Q_OBJECT
public:
    explicit setPage(QWidget *parent = nullptr);

    void initState() override;
    QString languageName = QStringLiteral("English");

    QCoro::Task<> openInterfaceLanguage();

protected:
    void changeEvent(QEvent *event) override;

    void _forgetPen();

private:
    void build();
    void showLanguageName();
    // The typing choices where a typing service exists, and the remembered pen's row.
    void showTypingChoices();
    void showTrustedPen();
    // How long scans are kept, and the row that forgets them, where there is a scan library.
    void showScanChoices();
    QCoro::Task<> forgetScans();

    TitleBar *m_titleBar;
    QLabel *m_languageLabel;
    QLabel *m_languageName;
    QLabel *m_aboutLabel;
    TapRow *m_languageEntry;
    QWidget *m_typingChoices;
    QLabel *m_afterScanLabel;
    QComboBox *m_afterScan;
    QCheckBox *m_lineBreaks;
    TapRow *m_forgetPen;
    QLabel *m_forgetPenLabel;
    TapRow *m_aboutEntry;
    QLabel *m_readingLabel;
    TapRow *m_readingEntry; // the Reading screen
    QWidget *m_scanChoices;
    QLabel *m_retentionLabel;
    QComboBox *m_retention;
    QLabel *m_dictServerLabel;
    QLineEdit *m_dictServer;
    QLabel *m_forgetScansLabel;
    TapRow *m_forgetScans;
    PenLinkOwner *m_penLink = nullptr;
    ScanLibrary *m_library = nullptr;
};

} // namespace scrivio
