#pragma once

#include "navigation/page.h"
#include "state/language_choice.h"
#include "utils/text_fingerprint.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QCheckBox;
class QLabel;
class QMovie;
class QPushButton;
class QToolButton;

namespace scrivio {

class BLEResultProvider;
class BLEStateProvider;
class HomeBottomNavWidget;
class PenLinkOwner;
class ScannedTextArea;
class SpeechController;
class SpokenWordMark;
class FindBar;
class LookupPanel;
class StateToolButton;
class TapRow;
class ReadingLook;
class TypeIntoAppsProvider;

// The screen people use all day: the pen's connection, the scan and speech languages, the
// switch that types scans into other programs, the scanned text, the tools to read it aloud,
// copy and clear it, and the export bar. It asks the app's pen link owner to start the link
// after its first frame and to stop it when the screen goes away.
class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    void initState() override;

    // The pen's recognition language: shown here, and sent to the pen while it is connected.
    const LanguageChoice &scanLanguage() const { return m_scanLanguage; }
    SpeechController *speech() const { return m_speech; }

    QCoro::Task<> _initLanguage();
    // An edit of the text by the user, or its clearing; text as a log line needs it.
    void _handleTextChanged(const TextFingerprint &text);
    void _copyContent();
    void _clear();
    void _connectDevice();
    QCoro::Task<> _openScanLanguagePage();
    QCoro::Task<> _openSynthesisLanguagePage();
    void _showSliderDialog();
    // Reads the selection, or from the caret to the end.
    void _readFromCaret();
    // Opens the history of the scans kept; what the user takes from it comes to this screen.
    void _openHistoryPage();
    // Looks up the word between two document positions in the dictionary panel, and keeps it in
    // the word list.
    void _lookUp(int from, int to);
    // Typing scans from a pen the user has not confirmed: asks, and passes the answer on.
    QCoro::Task<> _askToTypeFromPen(QString penName, QString penId);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Stores the scan language and refreshes the screen.
    void setScanLanguage(const LanguageChoice &language);
    // Shows the connection, the languages and the reading state anew, and tells a connected pen
    // the scan language.
    void refresh();
    void showConnection();
    // Tells a connected pen the scan language; done with every refresh of the connection.
    void sendScanLanguageToPen();
    // After every update of the scanned text: logs it, and tells the speech controller whether
    // the text changed.
    void noteTextUpdate();
    // The switch follows the setting; where typing cannot work it is off, disabled and says why.
    void showTypeIntoApps();
    // The read aloud button's description, whether it is reading or paused, and the
    // announcement of a change between the two.
    void describeReading();
    // Names the language rows by their label and value, as assistive technology reads them.
    void nameLanguageRows();
    void retranslate();
    // The keys of the screen's actions (home_keys.h).
    void addKeys();
    // The text's size, a step up or down; the text area shows the reading look.
    void zoom(int steps);
    void showReadingLook();

    BLEStateProvider *m_state = nullptr;
    BLEResultProvider *m_result = nullptr;
    TypeIntoAppsProvider *m_typeIntoApps = nullptr;
    ReadingLook *m_look = nullptr;
    QPointer<PenLinkOwner> m_penLink; // the app may go first
    SpeechController *m_speech;
    LanguageChoice m_scanLanguage{QStringLiteral("en-US"), QString()};
    TextFingerprint m_lastText; // the text at the last update, as a log line needs it
    bool m_textChangedSinceUpdate = false;

    QLabel *m_connectionText;
    QPushButton *m_connect;
    QToolButton *m_settings;
    TapRow *m_scanRow;
    QLabel *m_scanLabel;
    QLabel *m_scanName;
    TapRow *m_voiceRow;
    QLabel *m_voiceLabel;
    QLabel *m_voiceName;
    QCheckBox *m_typeIntoAppsSwitch;
    QCheckBox *m_readEachScanSwitch;
    ScannedTextArea *m_textArea;
    SpokenWordMark *m_spokenWordMark;
    StateToolButton *m_readAloud; // checked while speech plays
    enum class Reading { stopped, playing, paused };
    Reading m_readingAnnounced = Reading::stopped;
    QToolButton *m_repeat; // the last scan read again
    QToolButton *m_copy;
    QToolButton *m_speed;
    QToolButton *m_clear;
    QToolButton *m_history;
    FindBar *m_findBar;
    LookupPanel *m_lookup;
    QMovie *m_speaking;
    HomeBottomNavWidget *m_exportBar = nullptr;
};

} // namespace scrivio
