#pragma once

#include "navigation/page.h"
#include "state/language_choice.h"
#include "utils/text_fingerprint.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QMovie;
class QPushButton;
class QToolButton;

namespace scrivio {

class BLEResultProvider;
class BLEStateProvider;
class HomeBottomNavWidget;
class ScannedTextArea;
class SpeechController;
class SpokenWordMark;
class StateToolButton;
class TapRow;
class TypeIntoAppsProvider;

// The screen people use all day: the pen's connection, the scan and speech languages, the
// switch that types scans into other programs, the scanned text, the tools to read it aloud, copy and clear it, and the
// export bar. It has the pen link started after its first frame and stopped when it goes away.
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
    void _handleTextChanged(const QString &text);
    void _copyContent();
    void _clear();
    void _connectDevice();
    QCoro::Task<> _openScanLanguagePage();
    QCoro::Task<> _openSynthesisLanguagePage();
    void _showSliderDialog();

protected:
    void changeEvent(QEvent *event) override;

private:
    void afterFirstFrame();
    // Stores the scan language and rebuilds the screen.
    void setScanLanguage(const LanguageChoice &language);
    QCoro::Task<> _checkBluePermission();
    void build();
    void buildConnectionRow();
    // Tells a connected pen the scan language; done with every rebuild of the connection row.
    void sendScanLanguageToPen();
    void buildTextArea();
    // The switch follows the setting; where typing cannot work it is off, disabled and says why.
    void buildTypeIntoApps();
    // Names the language rows by their label and value, as assistive technology reads them.
    // The read aloud button's description, whether it is reading or paused, and the
    // announcement of a change between the two.
    void describeReading();
    void nameLanguageRows();
    void retranslate();

    BLEStateProvider *m_state = nullptr;
    BLEResultProvider *m_result = nullptr;
    TypeIntoAppsProvider *m_typeIntoApps = nullptr;
    SpeechController *m_speech;
    LanguageChoice m_scanLanguage{QStringLiteral("en-US"), QString()};
    TextFingerprint m_lastText; // the text at the last change, not a copy of it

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
    ScannedTextArea *m_textArea;
    SpokenWordMark *m_spokenWordMark;
    StateToolButton *m_readAloud; // checked while speech plays
    enum class Reading { stopped, playing, paused };
    Reading m_readingAnnounced = Reading::stopped;
    QToolButton *m_copy;
    QToolButton *m_speed;
    QToolButton *m_clear;
    QMovie *m_speaking;
    HomeBottomNavWidget *m_exportBar = nullptr;
};

} // namespace scrivio
