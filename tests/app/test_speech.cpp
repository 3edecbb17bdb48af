#include "fake_text_to_speech.h"
#include "fakes.h"
#include "log_reader.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"
#include "state/speech_languages.h"
#include "state/speech_pieces.h"
#include "state/unlaid_text_layout.h"
#include "utils/shared_pre_utils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Event = void (*)(test::FakeTextToSpeech &);

Q_DECLARE_METATYPE(TtsState)

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"settings.ini"_s))));
        m_engine = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        m_document.emplace();
        m_document->setDocumentLayout(new UnlaidTextLayout(&*m_document));
        setText(u"Hello. World."_s);
        m_speech.emplace([this] { return &*m_document; });
        m_speech->_initTTS();
        m_speech->setSynthesisLanguage({u"en-US"_s, u"English Desktop"_s});
        m_engine->requests.clear();
    }
    void cleanup()
    {
        m_speech.reset();
        test::removeLoggedFolder(m_folder);
    }

    void engineEventsDriveTheState_data()
    {
        QTest::addColumn<TtsState>("from");
        QTest::addColumn<Event>("engineEvent");
        QTest::addColumn<TtsState>("to");
        QTest::addColumn<QString>("logged");
        const Event start = [](test::FakeTextToSpeech &e) { e.onStart(); };
        const Event complete = [](test::FakeTextToSpeech &e) { e.onCompletion(); };
        const Event cancel = [](test::FakeTextToSpeech &e) { e.onCancel(); };
        const Event pause = [](test::FakeTextToSpeech &e) { e.onPause(); };
        const Event resume = [](test::FakeTextToSpeech &e) { e.onContinue(); };
        const Event error = [](test::FakeTextToSpeech &e) { e.onError(u"no audio"_s); };
        QTest::newRow("start") << TtsState::stopped << start << TtsState::playing << u"tts play start"_s;
        QTest::newRow("continue") << TtsState::paused << resume << TtsState::continued << u"tts play continued"_s;
        QTest::newRow("pause") << TtsState::playing << pause << TtsState::paused << u"tts play paused"_s;
        QTest::newRow("cancel") << TtsState::continued << cancel << TtsState::stopped << u"tts play cancel"_s;
        QTest::newRow("error") << TtsState::playing << error << TtsState::stopped << u"tts play error:no audio"_s;
        QTest::newRow("completion") << TtsState::playing << complete << TtsState::stopped
                                    << u"tts play complete:TtsState.playing"_s;
        // Completion while paused asks the engine to stop; its answer ends in stopped.
        QTest::newRow("completion while paused")
            << TtsState::paused << complete << TtsState::stopped << u"tts play complete:TtsState.paused"_s;
    }
    void engineEventsDriveTheState()
    {
        QFETCH(TtsState, from);
        QFETCH(Event, engineEvent);
        QFETCH(TtsState, to);
        QFETCH(QString, logged);
        reach(from);
        m_engine->requests.clear();
        engineEvent(*m_engine);
        QCOMPARE(m_speech->ttsState(), to);
        QCOMPARE(m_engine->requests.contains(u"stop"_s), from == TtsState::paused && logged.contains(u"complete"_s));
        QVERIFY(logText().contains(u"  "_s + logged));
    }

    // The engine's words count from an utterance's start to its end; the mark on the home
    // screen follows them.
    void theSpokenWordFollowsTheUtterance()
    {
        QSignalSpy wordChanged(&*m_speech, &SpeechController::spokenWordChanged);
        QSignalSpy changed(&*m_speech, &SpeechController::changed);
        m_engine->onProgress(QString(), 0, 5, u"Hello"_s);
        QCOMPARE(m_speech->spokenWord(), std::nullopt); // no utterance
        m_engine->onStart();
        m_engine->onProgress(QString(), 7, 12, u"World"_s);
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{7, 12, u"World"_s}));
        QVERIFY(logText().contains(u"  play tts progress:7, 12"_s));
        m_engine->onPause();
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{7, 12, u"World"_s}));
        m_engine->onCompletion(); // while paused: the engine is asked to stop
        QCOMPARE(m_speech->spokenWord(), std::nullopt);
        QCOMPARE(wordChanged.count(), 2);
        QCOMPARE(changed.count(), 3); // start, pause, stopped: no rebuild per word

        m_engine->onStart();
        m_speech->forgetSpokenWord(); // the text was edited
        m_engine->onProgress(QString(), 7, 12, u"World"_s);
        QCOMPARE(m_speech->spokenWord(), std::nullopt);
        m_engine->onStart();
        m_engine->onProgress(QString(), 0, 5, u"Hello"_s);
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{0, 5, u"Hello"_s}));
    }

    void readAloudPlaysPausesAndContinues()
    {
        m_speech->_clickPlayAudio();
        QCOMPARE(m_engine->requests,
                 (QStringList{u"volume 1"_s, u"rate 0.5"_s, u"pitch 1"_s, u"speak Hello. World."_s}));
        QCOMPARE(m_speech->ttsState(), TtsState::stopped); // until the engine says so
        m_engine->onStart();

        m_engine->requests.clear();
        m_speech->_clickPlayAudio();
        QCOMPARE(m_engine->requests, QStringList{u"pause"_s});
        QCOMPARE(m_speech->ttsState(), TtsState::paused);

        m_engine->requests.clear();
        m_speech->_clickPlayAudio();
        QCOMPARE(m_engine->requests.last(), u"speak Hello. World."_s);
        m_engine->onContinue();
        QCOMPARE(m_speech->ttsState(), TtsState::continued);
        QVERIFY(
            logText().contains(u"=======click play tts:false, isPaused:true, isContinued:false, isStopped:false"_s));
    }

    // A long text goes to the engine a piece at a time, the next as the engine completes one; to
    // the user and in the log it is one reading, and the spoken words count in the whole text.
    void aLongTextIsReadPieceByPiece()
    {
        const QString text = longText(3 * speech_pieces::kMaxLength);
        setText(text);
        m_speech->_clickPlayAudio();
        m_engine->onStart();
        QStringList pieces = spoken();
        QCOMPARE(pieces.size(), 1);
        QVERIFY(pieces.first().size() <= speech_pieces::kMaxLength);

        m_engine->onCompletion();
        pieces = spoken();
        QCOMPARE(pieces.size(), 2);
        const int secondAt = int(pieces.first().size());
        QCOMPARE(pieces.at(1), text.mid(secondAt, pieces.at(1).size()));
        QCOMPARE(m_speech->ttsState(), TtsState::playing);
        m_engine->onStart();
        m_engine->onProgress(QString(), 0, 8, u"Sentence"_s);
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{secondAt, secondAt + 8, u"Sentence"_s}));
        QVERIFY(logText().contains(u"play tts progress:%1, %2"_s.arg(secondAt).arg(secondAt + 8)));

        m_speech->_clickPlayAudio(); // pause
        QCOMPARE(m_speech->ttsState(), TtsState::paused);
        m_speech->_clickPlayAudio(); // goes on with the paused piece
        QCOMPARE(spoken().last(), pieces.at(1));
        m_engine->onContinue();
        QCOMPARE(m_speech->ttsState(), TtsState::continued);

        completeEveryPiece();
        QCOMPARE(m_speech->ttsState(), TtsState::stopped);
        pieces = spoken();
        pieces.removeAt(2); // the paused piece, handed again
        QCOMPARE(pieces.join(QString()), text);
        const QString log = logText();
        QCOMPARE(log.count(u"  tts play start"_s), 1);
        QCOMPARE(log.count(u"  tts play complete:"_s), 1);
        QCOMPARE(log.count(u"  play tts: "_s), 2); // read aloud, then on after the pause
    }

    // The reading covers the text as it stood when it began: a scan appended meanwhile is not
    // read, and the pieces still to come move with an edit before them.
    void theReadingKeepsToTheTextItBeganWith()
    {
        const QString text = longText(2 * speech_pieces::kMaxLength);
        setText(text);
        m_speech->_clickPlayAudio();
        m_engine->onStart();
        const int firstLength = int(spoken().first().size());
        const QString inserted = u"Inserted. "_s;
        QTextCursor(&*m_document).insertText(inserted);
        scanned_text::append(&*m_document, u" Appended scan."_s);

        m_engine->onCompletion();
        m_engine->onStart();
        m_engine->onProgress(QString(), 0, 8, u"Sentence"_s);
        const int secondAt = int(inserted.size()) + firstLength;
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{secondAt, secondAt + 8, u"Sentence"_s}));
        completeEveryPiece();
        QCOMPARE(spoken().mid(1).join(QString()), text.mid(firstLength));
    }

    // Each scan is read once the one before has ended, in order; beyond the cap the oldest
    // waiting ones are skipped; the words marked are those of the scan in the whole text.
    void scansAreReadInOrderBehindEachOther()
    {
        withVoices();
        setText(u"Earlier text. "_s);
        const auto first = scan(u"First scan. "_s);
        QCOMPARE(spoken(), QStringList{u"First scan. "_s});
        QVERIFY(logText().contains(u"  play tts: First scan. , speed:0.5"_s));
        m_engine->onStart();
        for (const QString &text : {u"Second. "_s, u"Third. "_s, u"Fourth. "_s, u"Fifth. "_s})
            scan(text);
        QCOMPARE(m_speech->waitingScans(), SpeechController::kMaxWaitingScans);
        QVERIFY(logText().contains(u"  read scan skipped: 3 scans wait"_s));
        m_engine->onProgress(QString(), 0, 5, u"First"_s);
        const int firstAt = scanned_text::textOffset(&*m_document, first.first);
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{firstAt, firstAt + 5, u"First"_s}));
        completeEveryPiece();
        QCOMPARE(spoken(), (QStringList{u"First scan. "_s, u"Third. "_s, u"Fourth. "_s, u"Fifth. "_s}));
        QCOMPARE(logText().count(u"  play tts: "_s), 4);
    }

    // The user's own reading, stop, edit or Clear takes the place of the waiting scans.
    void theUsersActionsDropTheWaitingScans_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("thenSpoken");
        QTest::newRow("read aloud pressed (a pause)") << u"read aloud"_s << QStringList();
        QTest::newRow("stop") << u"stop"_s << QStringList();
        QTest::newRow("an edit or Clear") << u"edit"_s << QStringList();
        QTest::newRow("read from the caret") << u"read from"_s << QStringList{u"scan. Second. Third. "_s};
    }
    void theUsersActionsDropTheWaitingScans()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, thenSpoken);
        withVoices();
        const auto first = scan(u"First scan. "_s);
        m_engine->onStart();
        scan(u"Second. "_s);
        scan(u"Third. "_s);
        m_engine->requests.clear();
        if (action == u"read aloud"_s) {
            m_speech->_clickPlayAudio();
            QCOMPARE(m_engine->requests, QStringList{u"pause"_s});
            m_engine->onCancel(); // the paused reading stopped
        } else if (action == u"stop"_s) {
            m_speech->stopReading();
            QCOMPARE(m_engine->requests, QStringList{u"stop"_s});
            m_engine->onCancel();
        } else if (action == u"edit"_s) {
            m_speech->dropWaitingScans();
            m_engine->onCompletion();
        } else {
            m_speech->readRange(first.first + 6, -1);
            QCOMPARE(m_engine->requests, QStringList{u"stop"_s}); // the scan being read first
            QVERIFY(spoken().isEmpty());
            m_engine->onCancel();
            m_engine->onStart();
            m_engine->onCompletion();
        }
        QCOMPARE(m_speech->waitingScans(), 0);
        QCOMPARE(spoken(), thenSpoken);
        QCOMPARE(m_speech->ttsState(), TtsState::stopped);
    }

    // Nothing is said for blanks or without a voice; before the voice list has come a scan
    // waits for it, and is skipped when it takes too long.
    void aScanWithNothingToSayOrNoVoice_data()
    {
        QTest::addColumn<QString>("scanText");
        QTest::addColumn<QString>("voiceName"); // "" : the voice list has not come
        QTest::addColumn<bool>("voicesCome");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("read");
        QTest::newRow("blanks") << u"  \n "_s << u"English"_s << true << u"read scan skipped: nothing to say"_s
                                << false;
        QTest::newRow("no voice") << u"Scan. "_s << u"N/A"_s << true << u"read scan skipped: no voice"_s << false;
        QTest::newRow("voices come later") << u"Scan. "_s << QString() << true << QString() << true;
        QTest::newRow("voices never come")
            << u"Scan. "_s << QString() << false << u"read scans skipped: 1, no voice list yet"_s << false;
    }
    void aScanWithNothingToSayOrNoVoice()
    {
        QFETCH(QString, scanText);
        QFETCH(QString, voiceName);
        QFETCH(bool, voicesCome);
        QFETCH(QString, logged);
        QFETCH(bool, read);
        m_speech.emplace([this] { return &*m_document; }, nullptr, std::chrono::milliseconds(50));
        m_speech->_initTTS();
        if (!voiceName.isEmpty())
            m_speech->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, voiceName});
        scan(scanText);
        if (voiceName.isEmpty()) {
            QVERIFY(spoken().isEmpty());
            if (voicesCome)
                m_speech->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, u"English"_s});
            else
                QTest::qWait(200);
        }
        QCOMPARE(spoken(), read ? QStringList{scanText} : QStringList());
        if (!logged.isEmpty())
            QCOMPARE(logText().count(u"  "_s + logged), 1);
    }

    // An engine that completes a paused utterance (it ended meanwhile) is stopped, and the next
    // scan is read as usual: nothing waits for an end that already came.
    void aScanAfterACompletionWhilePausedIsRead()
    {
        withVoices();
        scan(u"One. "_s);
        m_engine->onStart();
        m_engine->onPause();
        m_engine->onCompletion();
        QCOMPARE(m_speech->ttsState(), TtsState::stopped);
        scan(u"Two. "_s);
        QCOMPARE(spoken().last(), u"Two. "_s);
    }

    // A failing engine drops the waiting scans with one log line; the next scan is read as usual.
    void anEngineErrorDropsTheWaitingScans()
    {
        withVoices();
        scan(u"One. "_s);
        m_engine->onStart();
        scan(u"Two. "_s);
        m_engine->onError(u"the speech synthesizer stopped responding"_s);
        QVERIFY(logText().contains(u"  read scans skipped: 1, the speech engine failed"_s));
        scan(u"Three. "_s);
        QCOMPARE(spoken(), (QStringList{u"One. "_s, u"Three. "_s}));
    }

    // Read from the caret or a selection, and the last scan again: each a reading of its own
    // whose words count in the whole text; a scan appended meanwhile is read after it.
    void rangesAndTheLastScanAreRead()
    {
        withVoices();
        setText(u"Alpha beta. Gamma delta."_s);
        m_speech->readRange(6, 11); // the selection "beta."
        QCOMPARE(spoken(), QStringList{u"beta."_s});
        m_engine->onStart();
        m_engine->onProgress(QString(), 0, 4, u"beta"_s);
        QCOMPARE(m_speech->spokenWord(), (SpokenWord{6, 10, u"beta"_s}));
        m_engine->onCompletion();

        m_speech->readRange(12, -1); // from the caret
        QCOMPARE(spoken().last(), u"Gamma delta."_s);
        m_engine->onStart();
        scan(u" New scan."_s);
        QCOMPARE(spoken().size(), 2);
        m_engine->onCompletion();
        QCOMPARE(spoken().last(), u" New scan."_s);
        m_engine->onStart();
        m_engine->onCompletion();

        m_speech->repeatScan();
        QCOMPARE(spoken().last(), u" New scan."_s);
        QCOMPARE(spoken().size(), 4);
        m_engine->onStart();
        m_engine->onCompletion();
        m_document->clear();
        m_speech->repeatScan();
        QCOMPARE(spoken().size(), 4);
        QVERIFY(logText().contains(u"  repeat scan: no scan"_s));
    }

    void readAloudDoesNothingWithoutTextOrVoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voiceName");
        QTest::newRow("empty text") << QString() << u"English"_s;
        QTest::newRow("no voice") << u"Hello"_s << u"N/A"_s;
    }
    void readAloudDoesNothingWithoutTextOrVoice()
    {
        QFETCH(QString, text);
        QFETCH(QString, voiceName);
        setText(text);
        m_speech->setSynthesisLanguage({u"en-US"_s, voiceName});
        m_engine->requests.clear();
        m_speech->_clickPlayAudio();
        QVERIFY(m_engine->requests.isEmpty());
        QVERIFY(logText().contains(u"=======click play tts:"_s));
    }

    void aRefusedPauseOrStopKeepsTheState()
    {
        reach(TtsState::playing);
        m_engine->pauseAnswer = 0;
        m_speech->_clickPlayAudio();
        QCOMPARE(m_speech->ttsState(), TtsState::playing);
        m_engine->stopAnswer = 0;
        m_speech->_stopAudio();
        QCOMPARE(m_speech->ttsState(), TtsState::playing);
    }

    void confirmingASpeedStopsSpeechAndStoresIt_data()
    {
        QTest::addColumn<TtsState>("state");
        QTest::addColumn<bool>("stops");
        QTest::newRow("stopped") << TtsState::stopped << false;
        QTest::newRow("playing") << TtsState::playing << true;
        QTest::newRow("paused") << TtsState::paused << true;
        QTest::newRow("continued") << TtsState::continued << true;
    }
    void confirmingASpeedStopsSpeechAndStoresIt()
    {
        QFETCH(TtsState, state);
        QFETCH(bool, stops);
        reach(state);
        m_engine->requests.clear();
        QSignalSpy changed(&*m_speech, &SpeechController::changed);
        m_speech->_setTTSSpeed(0.5); // the same value as before
        QCOMPARE(m_engine->requests.contains(u"stop"_s), stops);
        QVERIFY(m_engine->requests.contains(u"rate 0.5"_s));
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.5);
        QVERIFY(changed.count() >= 1);

        m_speech->_setTTSSpeed(0.8);
        QCOMPARE(m_speech->playSpeed(), 0.8);
        m_speech.emplace([this] { return &*m_document; });
        m_speech->_initTTS();
        QCOMPARE(m_speech->playSpeed(), 0.8);
    }

    // Each name once; the shown name still chooses the voice it names.
    void aVoiceNamedAfterItsLanguageIsNamedOnce_data()
    {
        QTest::addColumn<QString>("languageName");
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("voice names the language") << u"German"_s << u"German"_s << u"German"_s;
        QTest::newRow("voice names the language and more")
            << u"English"_s << u"English (America)"_s << u"English (America)"_s;
        QTest::newRow("language names the voice and more")
            << u"Portuguese (Brazil)"_s << u"Portuguese"_s << u"Portuguese (Brazil)"_s;
        QTest::newRow("same long name") << u"Portuguese (Brazil)"_s << u"Portuguese (Brazil)"_s
                                        << u"Portuguese (Brazil)"_s;
        QTest::newRow("other names") << u"English"_s << u"Microsoft Zira Desktop"_s << u"English Microsoft Zira"_s;
        QTest::newRow("another language's word")
            << u"Chinese (Traditional, Taiwan)"_s << u"Chinese (Mandarin, latin as English)"_s
            << u"Chinese (Traditional, Taiwan) Chinese (Mandarin, latin as English)"_s;
        QTest::newRow("only a word's beginning") << u"English"_s << u"Englishman"_s << u"English Englishman"_s;
        QTest::newRow("interface in another language") << u"Deutsch"_s << u"German"_s << u"Deutsch German"_s;
    }
    void aVoiceNamedAfterItsLanguageIsNamedOnce()
    {
        QFETCH(QString, languageName);
        QFETCH(QString, voiceName);
        QFETCH(QString, shown);
        QCOMPARE(voiceChoiceName(languageName, voiceName), shown);
        m_speech->setVoices({{voiceName, u"de-DE"_s}}, {u"de-DE"_s, shown});
        QCOMPARE(m_engine->voicesSet.size(), 1);
        QCOMPARE(m_engine->voicesSet.first().name, voiceName);
    }

    void theVoiceOfTheSpeechLanguageIsChosen_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("languageName");
        QTest::addColumn<QList<platform::TtsVoice>>("voices");
        QTest::addColumn<QString>("chosen");
        const platform::TtsVoice zira{u"Microsoft Zira Desktop"_s, u"en-US"_s};
        const platform::TtsVoice david{u"Microsoft David"_s, u"en-US"_s};
        QTest::newRow("Desktop dropped") << u"en-US"_s << u"English Microsoft Zira"_s
                                         << QList<platform::TtsVoice>{david, zira} << zira.name;
        QTest::newRow("first match wins") << u"en-US"_s << u"Microsoft David and Microsoft Zira"_s
                                          << QList<platform::TtsVoice>{david, zira} << david.name;
        QTest::newRow("zh") << u"zh-CN"_s << u"Chinese Huihui"_s << QList<platform::TtsVoice>{{u"Huihui"_s, u"zh"_s}}
                            << u"Huihui"_s;
        QTest::newRow("zh-Hans") << u"zh-CN"_s << u"Chinese Yaoyao"_s
                                 << QList<platform::TtsVoice>{{u"Yaoyao"_s, u"zh-Hans-CN"_s}} << u"Yaoyao"_s;
        QTest::newRow("zh-Hant") << u"zh-HK"_s << u"Chinese Tracy"_s
                                 << QList<platform::TtsVoice>{{u"Tracy"_s, u"zh-Hant-HK"_s}} << u"Tracy"_s;
        QTest::newRow("en") << u"en-US"_s << u"English eSpeak"_s << QList<platform::TtsVoice>{{u"eSpeak"_s, u"en"_s}}
                            << u"eSpeak"_s;
        QTest::newRow("network dropped") << u"en-US"_s << u"English Aria"_s
                                         << QList<platform::TtsVoice>{{u"Aria-network"_s, u"en-US"_s}}
                                         << u"Aria-network"_s;
        QTest::newRow("other language") << u"de-DE"_s << u"German Zira"_s << QList<platform::TtsVoice>{zira}
                                        << QString();
    }
    void theVoiceOfTheSpeechLanguageIsChosen()
    {
        QFETCH(QString, languageId);
        QFETCH(QString, languageName);
        QFETCH(QList<platform::TtsVoice>, voices);
        QFETCH(QString, chosen);
        QSignalSpy changed(&*m_speech, &SpeechController::changed);
        m_speech->setVoices(voices, {languageId, languageName});
        QCOMPARE(m_engine->requests, QStringList{u"language "_s + languageId});
        QCOMPARE(m_engine->voicesSet.isEmpty() ? QString() : m_engine->voicesSet.first().name, chosen);
        QCOMPARE(m_speech->synthesisLanguage(), (LanguageChoice{languageId, languageName}));
        QCOMPARE(changed.count(), 1); // one rebuild of the home screen
    }

    // Texts in several languages are said one after another, each with its language's voice;
    // the speech language's voice comes back at the end, or as soon as the user stops or reads
    // the text.
    void textsAreSaidEachWithItsLanguagesVoice_data()
    {
        QTest::addColumn<QString>("interruption"); // during the German text
        QTest::addColumn<QStringList>("said");     // "voice: text"
        QTest::newRow("said to the end") << QString()
                                         << QStringList{
                                                u"Zira: garden"_s, u"Hedda: Garten"_s, u"Hedda: Gartenbau"_s,
                                                u"Zira: a plot of ground"_s,
                                                u"Zira: 庭"_s}; // no Japanese voice: the speech language's says it
        QTest::newRow("stopped") << u"stop"_s << QStringList{u"Zira: garden"_s, u"Hedda: Garten"_s};
        QTest::newRow("the text read instead")
            << u"read"_s << QStringList{u"Zira: garden"_s, u"Hedda: Garten"_s, u"Zira: Hello. World."_s};
    }
    void textsAreSaidEachWithItsLanguagesVoice()
    {
        QFETCH(QString, interruption);
        QFETCH(QStringList, said);
        m_speech->setVoices({{u"Zira"_s, u"en-US"_s}, {u"Hedda"_s, u"de-DE"_s}}, {u"en-US"_s, u"English Zira"_s});
        m_engine->requests.clear();
        m_speech->sayInLanguages({{u"garden"_s, u"en-US"_s},
                                  {u"Garten"_s, u"deu"_s},
                                  {u"  "_s, u"deu"_s},
                                  {u"Gartenbau"_s, u"de-DE"_s},
                                  {u"a plot of ground"_s, u"en"_s},
                                  {u"庭"_s, u"ja"_s}});
        QStringList heard;
        for (int guard = 0; guard < 10; ++guard) {
            const QStringList texts = spoken();
            if (texts.isEmpty())
                break;
            heard.append(m_engine->voicesSet.constLast().name + u": "_s + texts.constFirst());
            m_engine->requests.clear();
            m_engine->onStart();
            m_engine->onProgress(QString(), 0, 2, u"ga"_s);
            // The words are not in the text, but those of the text read instead are.
            QCOMPARE(bool(m_speech->spokenWord()), heard.constLast().endsWith(u"Hello. World."_s));
            if (heard.size() == 2 && interruption == u"stop"_s) {
                m_speech->stopReading();
                m_engine->onCancel();
            } else if (heard.size() == 2 && interruption == u"read"_s) {
                m_speech->readRange(0, -1);
                m_engine->onCancel();
            } else {
                m_engine->onCompletion();
            }
        }
        QCOMPARE(heard, said);
        // Each voice is set once for the texts in a row in its language; Zira's last.
        QStringList voices;
        for (const platform::TtsVoice &voice : std::as_const(m_engine->voicesSet))
            voices.append(voice.name);
        QCOMPARE(voices, (QStringList{u"Zira"_s, u"Hedda"_s, u"Zira"_s}));
        QCOMPARE(m_speech->ttsState(), TtsState::stopped);
    }

private:
    void reach(TtsState state)
    {
        switch (state) {
        case TtsState::playing:
            m_engine->onStart();
            break;
        case TtsState::paused:
            m_engine->onPause();
            break;
        case TtsState::continued:
            m_engine->onContinue();
            break;
        case TtsState::stopped:
            break;
        }
        QCOMPARE(m_speech->ttsState(), state);
    }

    QString logText() const { return test::todaysLogText(m_folder->path()); }
    void setText(const QString &text) { scanned_text::load(&*m_document, text); }
    void withVoices() { m_speech->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, u"English Zira"_s}); }
    // A scan the pen sent, appended and handed to be read; its document positions.
    std::pair<int, int> scan(const QString &text)
    {
        const int from = m_document->characterCount() - 1;
        scanned_text::append(&*m_document, text);
        const int to = m_document->characterCount() - 1;
        m_speech->readScan(from, to);
        return {from, to};
    }
    // The engine completes each text it is handed, starting the next, until none follows.
    void completeEveryPiece()
    {
        for (int guard = 0; guard < 100; ++guard) {
            const qsizetype handed = m_engine->requests.size();
            m_engine->onCompletion();
            if (m_engine->requests.size() == handed)
                return;
            m_engine->onStart();
        }
        QFAIL("the reading does not end");
    }
    // The texts handed to the engine, in order.
    QStringList spoken() const
    {
        QStringList texts;
        for (const QString &request : m_engine->requests) {
            if (request.startsWith(u"speak "_s))
                texts.append(request.mid(6));
        }
        return texts;
    }
    static QString longText(qsizetype length)
    {
        QString text;
        for (int i = 0; text.size() < length; ++i)
            text += u"Sentence %1 goes here. "_s.arg(i);
        return text;
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeTextToSpeech> m_engine;
    std::optional<QTextDocument> m_document;
    std::optional<SpeechController> m_speech;
};

QTEST_MAIN(TestSpeech)
#include "test_speech.moc"
