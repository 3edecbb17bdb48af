/*
 * Brings the pen link, the scanned text and the speech controller together on one screen. The
 * constructor builds the widgets and the connections that need nothing from outside; initState()
 * then fetches the shared objects through provider<>(), which may be missing, and starts the pen
 * link from the event loop. Pen text comes in through m_result and the user's edits through the
 * text area's textChanged; they are kept apart because an edit can stop the reading. Speech state
 * comes back through changed(), on which refresh() redraws from the present state. The coroutines
 * hold a QPointer to the page, since it may be destroyed while they wait.
 */
#include "home_page.h"

#include "home_keys.h"
#include "speed_dialog.h"

#include "home_bottom_nav_widget.h"
#include "l10n/s.h"
#include "navigation/navigator.h"
#include "page/ble_scan_page.h"
#include "page/history_page.h"
#include "page/land_page.h"
#include "page/set_page.h"
#include "page/word_list_page.h"
#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/dict_languages.h"
#include "state/language_choice.h"
#include "state/pen_link_owner.h"
#include "state/reading_look.h"
#include "state/scan_library.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"
#include "state/speech_languages.h"
#include "state/type_into_apps_provider.h"
#include "theme/app_theme.h"
#include "utils/idle_memory_trim.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/text_fingerprint.h"
#include "utils/ui_utils.h"
#include "widgets/announcer.h"
#include "widgets/asset_images.h"
#include "widgets/find_bar.h"
#include "widgets/lookup_panel.h"
#include "widgets/question_dialog.h"
#include "widgets/scanned_text_area.h"
#include "widgets/spoken_word_mark.h"
#include "widgets/state_tool_button.h"
#include "widgets/tap_row.h"
#include <QDateTime>
#include <QTextBlock>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr int kRowHeight = 46;
// The text area's least height in lines; while the dictionary panel is open it may give up all
// but the fewer lines, so that on a small screen the answer gets room.
constexpr int kTextAreaLines = 10;
constexpr int kTextAreaLinesBesidePanel = 3;
// How much of a dictionary answer a screen reader is told: the word and the start of what the
// dictionary says; Read aloud on the panel says it all.
constexpr qsizetype kAnsweredLength = 300;

// The button type is a parameter so that Read aloud can be a StateToolButton with the same set-up
// as the plain buttons.
template<class Button = QToolButton>
Button *toolButton(const QString &name, const char *asset, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    setThemedIcon(button, QString::fromLatin1(asset), QSize(24, 24), &ThemeColors::accent);
    return button;
}

// A coloured band across the screen. A plain widget, not a QFrame: assistive technology takes a
// QFrame for a window of its own, and a screen reader then drops the focus changes inside it.
QWidget *band(const QString &name, QColor ThemeColors::*color, QWidget *parent)
{
    auto *band = new QWidget(parent);
    band->setObjectName(name);
    band->setAutoFillBackground(true);
    setThemeColor(band, QPalette::Window, color);
    return band;
}

// The Connect button, filled with the primary colour. Focused, a double line in the focus
// colour goes round the fill: the outer line, a gap of the row's colour away, stands apart
// from the fill of the same colour. It is the only focus mark: a focus frame inside would be
// drawn in the fill's colour over the text.
QString connectButtonStyle()
{
    // A double border divides its width into line, gap and line, hence three times the line. With
    // a line of 2 px the border is 6 px and the radius 16 + 6 = 22, so the fill inside keeps a
    // radius of 16. The border is there, transparent, without focus too, so the button does not
    // change size when it gets the focus. The two numbers fill %1 and %2; the last call fills %3
    // to %5 with the ring, fill and text colours.
    const int line = kFocusRingWidth;
    return uR"(QPushButton { background: %4; color: %5; border: %1px solid transparent;
        background-clip: padding; border-radius: %2px; padding: 6px 18px; }
        QPushButton:focus { border-style: double; border-color: %3; outline: none; })"_s.arg(3 * line)
        .arg(16 + 3 * line)
        .arg(focusRingColor().name(), appColors().accent.name(), appColors().onAccent.name());
}

} // namespace

// The speech controller gets a function instead of the text model, because m_result is not set
// until initState(). The function looks it up at each call and gives null as long as there is no
// result provider.
HomePage::HomePage(QWidget *parent)
    : Page(parent)
    , m_speech(new SpeechController([this] { return m_result ? m_result->textModel() : nullptr; }, this))
{
    setObjectName(u"homePage"_s);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Connection row.
    auto *connection = band(u"connectionRow"_s, &ThemeColors::band, this);
    auto *connectionLayout = new QHBoxLayout(connection);
    connectionLayout->setContentsMargins(16, 6, 8, 6);
    m_connectionText = new QLabel(connection);
    m_connectionText->setObjectName(u"connectionText"_s);
    m_connect = new QPushButton(connection);
    m_connect->setObjectName(u"connectButton"_s);
    // The style sheet has the colours written into it as text, so it is given as a function that
    // can build it again, not set once.
    followTheme(m_connect, [this] { m_connect->setStyleSheet(connectButtonStyle()); });
    m_settings = new QToolButton(connection);
    m_settings->setObjectName(u"settingsButton"_s);
    m_settings->setAutoRaise(true);
    m_settings->setIconSize(QSize(40, 40));
    setThemedIcon(m_settings, u"assets/images/ic_more_n.png"_s, QSize(40, 40), &ThemeColors::accent);
    connectionLayout->addWidget(m_connectionText);
    connectionLayout->addSpacing(12);
    connectionLayout->addWidget(m_connect);
    connectionLayout->addStretch();
    connectionLayout->addWidget(m_settings);
    layout->addWidget(connection);

    // Scan language and read voice rows.
    const auto languageRow = [&](const QString &name, QLabel *&label, QLabel *&value) {
        // label and value are references to the page's member pointers, which this fills; the
        // calls below pass the members to be set.
        auto *row = new TapRow(this);
        row->setObjectName(name);
        row->setFixedHeight(kRowHeight);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 0, 12, 0);
        label = new QLabel(row);
        value = new QLabel(row);
        setThemeColor(value, QPalette::WindowText, &ThemeColors::accent);
        auto *go = new QLabel(row);
        setThemedPixmap(go, u"assets/images/bg_go.png"_s, QSize(16, 16), &ThemeColors::outline);
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(value);
        rowLayout->addSpacing(6);
        rowLayout->addWidget(go);
        layout->addWidget(row);
        return row;
    };
    m_scanRow = languageRow(u"scanLanguageRow"_s, m_scanLabel, m_scanName);
    m_voiceRow = languageRow(u"readVoiceRow"_s, m_voiceLabel, m_voiceName);
    // The fixed width keeps a long voice name from squeezing its label; refresh() shortens the
    // name to this width and puts the whole of it in the tooltip.
    m_voiceName->setFixedWidth(220);
    m_voiceName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Typing scans into other programs.
    auto *typeIntoApps = new QWidget(this);
    typeIntoApps->setObjectName(u"typeIntoAppsRow"_s);
    typeIntoApps->setFixedHeight(kRowHeight);
    auto *typeIntoAppsLayout = new QHBoxLayout(typeIntoApps);
    typeIntoAppsLayout->setContentsMargins(16, 0, 12, 0);
    m_typeIntoAppsSwitch = new QCheckBox(typeIntoApps);
    m_typeIntoAppsSwitch->setObjectName(u"typeIntoAppsSwitch"_s);
    m_readEachScanSwitch = new QCheckBox(typeIntoApps);
    m_readEachScanSwitch->setObjectName(u"readEachScanSwitch"_s);
    typeIntoAppsLayout->addWidget(m_typeIntoAppsSwitch);
    typeIntoAppsLayout->addSpacing(24);
    typeIntoAppsLayout->addWidget(m_readEachScanSwitch);
    typeIntoAppsLayout->addStretch();
    layout->addWidget(typeIntoApps);

    // The text area.
    auto *textBand = band(u"textBand"_s, &ThemeColors::textBand, this);
    auto *textLayout = new QVBoxLayout(textBand);
    textLayout->setContentsMargins(10, 6, 10, 6);
    m_textArea = new ScannedTextArea(textBand);
    m_textArea->setObjectName(u"scannedText"_s);
    m_textArea->setFrameShape(QFrame::NoFrame);
    followTheme(m_textArea,
                [this] { m_textArea->setStyleSheet(textAreaStyle(u"scannedText"_s, appColors().textBand)); });
    // A height in lines has to be worked out from the font: ten times its line spacing. _lookUp()
    // lowers it while the dictionary panel is open, and the panel's closed() puts it back.
    m_textArea->setMinimumHeight(m_textArea->fontMetrics().lineSpacing() * kTextAreaLines);
    m_spokenWordMark = new SpokenWordMark(m_textArea);
    m_findBar = new FindBar(m_textArea, textBand);
    m_findBar->setObjectName(u"findBar"_s);
    m_findBar->hide();
    textLayout->addWidget(m_findBar);
    textLayout->addWidget(m_textArea, 1);
    m_lookup = new LookupPanel(textBand);
    m_lookup->hide();
    // The panel, while it is open, shares the room with the text: on a small screen the answer is
    // not squeezed to a line or two below an empty text area.
    textLayout->addWidget(m_lookup, 1);
    layout->addWidget(textBand, 1);

    // The tool row.
    auto *tools = band(u"toolRow"_s, &ThemeColors::window, this);
    auto *toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(8, 4, 8, 4);
    m_readAloud = toolButton<StateToolButton>(u"readAloudButton"_s, "assets/images/ic_box_played0_0.png", tools);
    m_repeat = toolButton(u"repeatScanButton"_s, "assets/images/ic_box_repeat_n.png", tools);
    m_copy = toolButton(u"copyButton"_s, "assets/images/ic_box_copy_n.png", tools);
    m_speed = toolButton(u"speedButton"_s, "assets/images/audio-set.png", tools);
    m_clear = toolButton(u"clearButton"_s, "assets/images/ic_box_delete_n.png", tools);
    m_history = toolButton(u"historyButton"_s, "assets/images/ic_box_history_n.png", tools);
    toolLayout->addWidget(m_readAloud);
    toolLayout->addWidget(m_repeat);
    toolLayout->addWidget(m_copy);
    toolLayout->addWidget(m_speed);
    toolLayout->addWidget(m_history);
    toolLayout->addStretch();
    toolLayout->addWidget(m_clear);
    layout->addWidget(tools);

    // Tab goes through the controls as they stand on the screen; the export bar follows.
    // The dictionary panel, while it shows, comes right after the text it looks words up in.
    QList<QWidget *> tabOrder{m_connect, m_settings, m_scanRow, m_voiceRow, m_typeIntoAppsSwitch, m_readEachScanSwitch,
                              m_textArea};
    tabOrder += m_lookup->controls();
    tabOrder += {m_readAloud, m_repeat, m_copy, m_speed, m_history, m_clear};
    // setTabOrder() places its second widget right after its first, so the pairs have to be set
    // from the front of the list to its end.
    for (qsizetype index = 1; index < tabOrder.size(); ++index)
        QWidget::setTabOrder(tabOrder[index - 1], tabOrder[index]);

    // The speaking animation, from the GIF asset.
    m_speaking = new QMovie(this);
    if (const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>()) {
        if (const auto gif = assets->load(u"assets/images/ic_box_played0_0.gif"_s)) {
            // The movie does not own its device. As a child of the page the buffer stays alive for
            // as long as the movie may read from it. Without the asset the movie has no frames and
            // the button keeps its still icon.
            auto *device = new QBuffer(this);
            device->setData(*gif);
            m_speaking->setDevice(device);
        }
    }
    connect(m_speaking, &QMovie::frameChanged, this, [this] {
        QPixmap frame = m_speaking->currentPixmap();
        // The ratio makes a frame of any size 24 units wide: one of 72 pixels gets a ratio of 3
        // and keeps its detail on a dense screen.
        frame.setDevicePixelRatio(qreal(frame.width()) / 24);
        m_readAloud->setIcon(QIcon(themedPixmap(frame, &ThemeColors::accent)));
    });

    connect(m_connect, &QPushButton::clicked, this, &HomePage::_connectDevice);
    connect(m_history, &QToolButton::clicked, this, &HomePage::_openHistoryPage);
    connect(m_textArea, &ScannedTextArea::lookUpRequested, this, &HomePage::_lookUp);
    // Undoes what _lookUp() did to the text area's least height, and gives the text the focus,
    // which would otherwise be lost with the hidden panel.
    connect(m_lookup, &LookupPanel::closed, this, [this] {
        m_textArea->setMinimumHeight(m_textArea->fontMetrics().lineSpacing() * kTextAreaLines);
        m_textArea->setFocus(Qt::OtherFocusReason);
    });
    connect(m_lookup, &LookupPanel::readRequested, m_speech, &SpeechController::sayInLanguages);
    connect(m_lookup, &LookupPanel::answered, this, [this](const QString &said) {
        if (auto *announcer = provider<Announcer>())
            announcer->announce(Announcer::firstWords(said, kAnsweredLength));
    });
    connect(m_lookup, &LookupPanel::wordListRequested, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new WordListPage);
    });
    connect(m_lookup, &LookupPanel::lookedUp, this,
            [this](const QString &word, const QString &language, const QString &definition, const QString &dictionary,
                   const QString &sentence) {
                auto *library = provider<ScanLibrary>();
                if (!library)
                    return;
                WordEntry entry;
                // Read once, so that the time and the offset belong to the same moment. The entry
                // keeps UTC and the offset in seconds: 14:30 at two hours ahead of UTC is stored
                // as 12:30 and 7200, from which the local time can be told later.
                const QDateTime now = QDateTime::currentDateTime();
                entry.time = now.toUTC();
                entry.utcOffset = now.offsetFromUtc();
                entry.word = word;
                entry.language = language;
                entry.definition = definition;
                entry.dictionary = dictionary;
                entry.sentence = sentence;
                library->keepWord(entry);
            });
    connect(m_settings, &QToolButton::clicked, this, [this] {
        // Reading stops before another screen covers this one, whose controls could stop it. The
        // two language pages do the same.
        if (m_speech->isSpeaking())
            m_speech->_stopAudio();
        if (Navigator *navigator = this->navigator())
            navigator->push(new setPage);
    });
    connect(m_scanRow, &TapRow::tapped, this, [this] { _openScanLanguagePage(); });
    connect(m_voiceRow, &TapRow::tapped, this, [this] { _openSynthesisLanguagePage(); });
    connect(m_readAloud, &QToolButton::clicked, m_speech, &SpeechController::_clickPlayAudio);
    connect(m_repeat, &QToolButton::clicked, m_speech, &SpeechController::repeatScan);
    // clicked, not toggled: initState() sets the box from the stored value, and that must not be
    // written back as if the user had chosen it.
    connect(m_readEachScanSwitch, &QCheckBox::clicked, this, [](bool on) { SharedPreUtils::setReadEachScan(on); });
    connect(m_textArea, &ScannedTextArea::readRequested, m_speech, &SpeechController::readRange);
    connect(m_textArea, &ScannedTextArea::zoomRequested, this, &HomePage::zoom);
    connect(m_copy, &QToolButton::clicked, this, &HomePage::_copyContent);
    connect(m_speed, &QToolButton::clicked, this, &HomePage::_showSliderDialog);
    connect(m_clear, &QToolButton::clicked, this, &HomePage::_clear);
    connect(m_speech, &SpeechController::changed, this, &HomePage::refresh);
    connect(m_speech, &SpeechController::spokenWordChanged, this, [this] {
        // The mark takes the offsets as the controller gives them, while the focus position is
        // first converted to a position in the text area's document. When no word is being spoken,
        // both are reset together.
        if (const auto &spoken = m_speech->spokenWord()) {
            m_spokenWordMark->show(spoken->start, spoken->end, spoken->word);
            m_textArea->setFocusPosition(scanned_text::documentPosition(m_textArea->document(), spoken->start));
        } else {
            m_spokenWordMark->clear();
            m_textArea->setFocusPosition(std::nullopt);
        }
    });
    addKeys();
    // Runs here before initState(), so the functions it calls have to manage without the
    // providers; they test their pointers for that reason.
    retranslate();
}

void HomePage::addKeys()
{
    using namespace home_keys;
    // Within the home screen only: a screen pushed over it, or a dialog, has keys of its own.
    const auto add = [this](const QKeySequence &key, auto action) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // click() takes the key down the same path as the mouse, so both do the same and a disabled
    // button ignores both.
    add(kReadAloud, [this] { m_readAloud->click(); });
    add(kReadFromCaret, [this] { _readFromCaret(); });
    add(kStop, [this] { m_speech->stopReading(); });
    add(kRepeatScan, [this] { m_repeat->click(); });
    add(kCopyAll, [this] { m_copy->click(); });
    add(kClear, [this] { m_clear->click(); });
    add(kScanLanguage, [this] { _openScanLanguagePage(); });
    add(kReadVoice, [this] { _openSynthesisLanguagePage(); });
    add(kHistory, [this] { _openHistoryPage(); });
    add(kFind, [this] { m_findBar->open(); });
    add(kLookUp, [this] {
        // A null cursor means that there is no word to look up, and the key then does nothing.
        if (const QTextCursor word = m_textArea->wordToLookUp(); !word.isNull())
            _lookUp(word.selectionStart(), word.selectionEnd());
    });
    add(kSaveAs, [this] {
        // The export bar is made in initState() and only when there is a result provider, so the
        // export keys have to test for it.
        if (m_exportBar)
            m_exportBar->_onSaveAsTapped();
    });
    add(kFindNext, [this] { m_findBar->findNext(); });
    add(kFindPrevious, [this] { m_findBar->findPrevious(); });
    add(kZoomIn, [this] { zoom(1); });
    add(kZoomInUnshifted, [this] { zoom(1); });
    add(kZoomOut, [this] { zoom(-1); });
    add(kZoomReset, [this] {
        if (m_look)
            m_look->resetTextSize();
    });
    // The order has to be that of the bar's entries, because the position is passed to
    // _onTabTapped() as the index.
    const QKeySequence exports[] = {kExportTxt, kExportWord, kExportPdf};
    for (int index = 0; index < 3; ++index) {
        add(exports[index], [this, index] {
            if (m_exportBar)
                m_exportBar->_onTabTapped(index);
        });
    }
}

void HomePage::_openHistoryPage()
{
    // Asked for first, so that no page is made when there is nowhere to push it.
    Navigator *navigator = this->navigator();
    if (!navigator)
        return;
    auto *history = new HistoryPage;
    // The text goes in as the user's own, by way of the text area and not of the provider that
    // brings the pen's scans.
    connect(history, &HistoryPage::insertRequested, this, [this](const QString &text) {
        m_textArea->insertUserText(text);
        m_textArea->ensureCursorVisible();
    });
    connect(history, &HistoryPage::readRequested, this,
            [this](const QString &text) { m_speech->playSample(text, m_speech->playSpeed()); });
    navigator->push(history);
}

void HomePage::_lookUp(int from, int to)
{
    // from and to are positions in the text area's document. lookUpWord() reduces the stretch to
    // what is looked up; if nothing is left, the function returns before it shrinks the text area
    // or opens the panel.
    const QString word = lookUpWord(scanned_text::text(m_textArea->document(), from, to));
    if (word.isEmpty())
        return;
    // The paragraph it is in, as far as a sentence or two around it, for the word list.
    const QTextBlock block = m_textArea->document()->findBlock(from);
    // The word's place within its paragraph. At 400, the piece kept runs from 250 for 300
    // characters; at 40, qMax holds the start at 0. mid() gives less when the paragraph ends
    // sooner.
    const int at = from - block.position();
    const QString sentence = block.text().mid(qMax(0, at - 150), 300).trimmed();
    // Lowered before the panel opens, from ten lines to three, so that the layout has room to give
    // to the answer.
    m_textArea->setMinimumHeight(m_textArea->fontMetrics().lineSpacing() * kTextAreaLinesBesidePanel);
    m_lookup->lookUp(word, sentence, m_scanLanguage.id);
}

// The font is not changed here: the request goes to m_look with the present point size, and a new
// font comes back through changed() and showReadingLook().
void HomePage::zoom(int steps)
{
    if (m_look)
        m_look->zoom(steps, m_textArea->font().pointSizeF());
}

// Without a ReadingLook the defaults apply: line width 0, spacing 1.0, no line focus, no sentence
// mark and the application's font.
void HomePage::showReadingLook()
{
    m_textArea->setLineWidth(m_look ? m_look->lineWidth() : 0);
    m_textArea->setLineSpacing(m_look ? m_look->lineSpacing() : 1.0);
    m_textArea->setLineFocus(m_look && m_look->lineFocus());
    m_spokenWordMark->setSentenceShown(m_look && m_look->markSentence());
    const QFont font = m_look ? m_look->font() : QApplication::font();
    m_lookup->setReadingFont(font);
    // The settings above apply in any case. The rest is for a new font, which lays the whole text
    // out again and moves the view; a change of spacing or marking alone skips it.
    if (font == m_textArea->font())
        return;
    m_textArea->setFont(font);
    m_textArea->ensureCursorVisible();
    // A new font moves the lines, so the caret is brought back into view and then the word being
    // read, which comes last and so has the final say over the scroll position.
    m_spokenWordMark->keepInView();
}

// A selection is read from its start to its end, whichever way it was drawn. Without one, the
// caret's position is passed with -1 in place of an end.
void HomePage::_readFromCaret()
{
    const QTextCursor caret = m_textArea->textCursor();
    if (caret.hasSelection())
        m_speech->readRange(caret.selectionStart(), caret.selectionEnd());
    else
        m_speech->readRange(caret.position(), -1);
}

HomePage::~HomePage()
{
    // The counterpart of the start() queued in initState(). The pointer is tested because no owner
    // may have been provided.
    if (m_penLink)
        m_penLink->stop();
}

void HomePage::initState()
{
    m_state = provider<BLEStateProvider>();
    m_result = provider<BLEResultProvider>();
    m_penLink = provider<PenLinkOwner>();
    if (m_result) {
        m_textArea->bind(m_result);
        // Made here and not in the constructor because it needs the provider. Added last, it
        // stands at the bottom of the layout, and it joins the tab order after the last button of
        // the tool row.
        m_exportBar = new HomeBottomNavWidget(m_result, this);
        layout()->addWidget(m_exportBar);
        m_exportBar->placeInTabOrderAfter(m_clear);
        connect(m_result, &BLEResultProvider::changed, this, &HomePage::noteTextUpdate);
        // The switch is asked at each scan, so turning it on or off counts from the next one. A
        // scan that is not read is still made known to the controller by its range.
        connect(m_result, &BLEResultProvider::scanAppended, this, [this](int from, int to) {
            if (m_readEachScanSwitch->isChecked())
                m_speech->readScan(from, to);
            else
                m_speech->noteScan(from, to);
        });
        // Edits by the user; text from the pen arrives through the provider instead.
        connect(m_textArea, &QPlainTextEdit::textChanged, this, [this] {
            // The text area reports the pen's additions as textChanged too. appending() tells them
            // from edits; without it each scan would be treated as the user's and drop the scans
            // waiting to be read.
            if (!m_result->appending())
                _handleTextChanged(scanned_text::loggedText(m_result->textModel()));
        });
        // Whether an update changed the text is told by the changes themselves, so that no
        // update has to compare the whole text. Text there already is new to the first update.
        m_textChangedSinceUpdate = scanned_text::textLength(m_result->textModel()) > 0;
        connect(m_result->textModel(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
            if (removed > 0 || added > 0)
                m_textChangedSinceUpdate = true;
        });
    }
    if (auto *announcer = provider<Announcer>())
        connect(m_findBar, &FindBar::announce, announcer, &Announcer::announce);
    m_typeIntoApps = provider<TypeIntoAppsProvider>();
    if (m_typeIntoApps) {
        connect(m_typeIntoApps, &TypeIntoAppsProvider::changed, this, &HomePage::showTypeIntoApps);
        // Clicked: the user's change only, not the screen's own setChecked.
        connect(m_typeIntoAppsSwitch, &QCheckBox::clicked, m_typeIntoApps, &TypeIntoAppsProvider::setOn);
        connect(m_typeIntoApps, &TypeIntoAppsProvider::confirmationWanted, this, &HomePage::_askToTypeFromPen);
        // Comes after the connections above, so that whatever it signals is heard here.
        m_typeIntoApps->tellIfUnavailable();
    }
    showTypeIntoApps();
    // With nothing stored the switch is off. setChecked() does not send clicked, so the value is
    // not stored again.
    m_readEachScanSwitch->setChecked(SharedPreUtils::getReadEachScan().value_or(false));
    m_look = provider<ReadingLook>();
    if (m_look)
        connect(m_look, &ReadingLook::changed, this, &HomePage::showReadingLook);
    // Called once by hand, as changed() tells of later changes only; it also sets the defaults
    // when there is no ReadingLook.
    showReadingLook();
    if (m_penLink)
        connect(m_penLink, &PenLinkOwner::trustChanged, this, &HomePage::showConnection);
    if (m_state) {
        // A pen that has just connected is told the scan language here, without the user having to
        // choose it again.
        connect(m_state, &BLEStateProvider::changed, this, [this] {
            showConnection();
            sendScanLanguageToPen();
        });
    }

    // The controller is initialised before _initLanguage(), which ends by handing it the voices.
    // That coroutine returns here as soon as it has to wait, so the rest of the set-up goes on
    // without the voice list.
    m_speech->_initTTS();
    _initLanguage();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            LoggerUtils::d(u"App is in foreground"_s);
    });
    refresh();
    // Queued behind the screen's first paint.
    QTimer::singleShot(0, this, [this] {
        if (m_penLink)
            m_penLink->start();
    });
}

QCoro::Task<> HomePage::_initLanguage()
{
    // The page can be destroyed while the voices are being listed, so this is tested after the
    // wait, before any member is touched.
    QPointer<HomePage> self(this);
    LanguageChoice scan{u"en-US"_s, u"English(US)"_s};
    const auto storedScan = SharedPreUtils::getScanLanguage();
    if (!storedScan)
        co_return;
    if (!storedScan->isEmpty()) {
        // A record that cannot be read leaves the default: the rest of the screen still works.
        if (const auto choice = LanguageChoice::fromJson(*storedScan))
            scan = *choice;
        else
            LoggerUtils::d(u"init scan language failed: "_s + *storedScan);
    }
    LoggerUtils::d(u"init scan language: "_s + scan.name + u", "_s + scan.id);
    // Shown at once: the voice list below can take seconds, and a language the user picks
    // meanwhile must not be replaced by the stored one when it arrives.
    setScanLanguage(scan);

    // This name stays when there is no engine or it lists no voices. _openSynthesisLanguagePage()
    // looks for exactly "N/A" to know that there is nothing to choose from, so the two have to
    // agree.
    LanguageChoice synthesis{u"en-US"_s, u"N/A"_s};
    QList<platform::TtsVoice> voices;
    if (const auto engine = ServiceRegistry::instance().get<platform::TextToSpeech>())
        voices = co_await engine->voices();
    if (!self)
        co_return;
    LoggerUtils::d(u"get support synthesis languages: "_s + voicesText(voices));
    if (!voices.isEmpty()) {
        voices = sortedByLocale(std::move(voices));
        // Stays empty when no voice is stored or the record cannot be read;
        // startingSpeechLanguage() then has to choose without it.
        std::optional<LanguageChoice> stored;
        if (const auto record = SharedPreUtils::getSynthesisLanguage(); record && !record->isEmpty())
            stored = LanguageChoice::fromJson(*record);
        const StartingSpeechLanguage start =
            startingSpeechLanguage(voices, stored, UIUtils::getConfigLanguages().value_or(QJsonArray()));
        synthesis = start.language;
        // Written back only when the choice asks for it, so that a stored record is not replaced
        // at each start.
        if (start.store)
            SharedPreUtils::setSynthesisLanguage(synthesis.toJson());
    }
    LoggerUtils::d(u"init synthesis language: "_s + synthesis.id + u", "_s + synthesis.name);

    // The list is moved into the controller, so anything that reads voices, such as the log line
    // and the sorting, has to come before this.
    m_speech->setVoices(std::move(voices), synthesis); // the screen rebuilds on its changed()
    if (auto *trim = provider<IdleMemoryTrim>())
        trim->poke(); // the voice list was thousands of lines
}

void HomePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

void HomePage::retranslate()
{
    const S &texts = S::current();
    m_connect->setText(texts.text_connect());
    m_scanLabel->setText(texts.text_scan_language());
    m_voiceLabel->setText(texts.text_read_voice());
    m_typeIntoAppsSwitch->setText(texts.text_type_into_apps());
    m_readEachScanSwitch->setText(texts.text_read_each_scan());
    showTypeIntoApps(); // the reason it cannot work, in the new language
    m_textArea->setPlaceholderText(texts.hintText());
    m_textArea->setAccessibleName(texts.text_scanned_text());
    // The icon buttons: named, and the name shown on hover with the button's key. Qt describes
    // a button that has no description of its own by its tooltip, so the key is heard too.
    using namespace home_keys;
    // Settings and speech speed have an empty key here: their tooltip is the bare name, without
    // brackets.
    const std::tuple<QToolButton *, QString, QKeySequence> iconButtons[] = {
        {m_settings, texts.text_settings(), {}},
        {m_readAloud, texts.text_read_aloud(), kReadAloud},
        {m_repeat, texts.text_repeat_last_scan(), kRepeatScan},
        {m_copy, texts.text_copy_text(), kCopyAll},
        {m_speed, texts.text_speech_speed(), {}},
        {m_history, texts.title_history(), kHistory},
        {m_clear, texts.text_clear_text(), kClear}};
    for (const auto &[button, name, key] : iconButtons) {
        button->setAccessibleName(name);
        button->setToolTip(key.isEmpty() ? name : withKey(name, key));
    }
    m_scanRow->setAccessibleDescription(texts.text_shortcut(keyText(kScanLanguage)));
    m_voiceRow->setAccessibleDescription(texts.text_shortcut(keyText(kReadVoice)));
    // Has to follow the new label texts above, since the rows' accessible names are put together
    // from them.
    nameLanguageRows();
    describeReading();
    showConnection();
    sendScanLanguageToPen();
}

// Sets the language for this screen only; storing it is not done here. refresh() shows it and
// passes it to a connected pen.
void HomePage::setScanLanguage(const LanguageChoice &language)
{
    m_scanLanguage = language;
    refresh();
}

// Draws from the present state and keeps nothing itself, so it can be called at any time and as
// often as the controller sends changed().
void HomePage::refresh()
{
    showConnection();
    sendScanLanguageToPen();
    m_scanName->setText(m_scanLanguage.name);
    const QString voiceName = m_speech->synthesisLanguage().name;
    m_voiceName->setText(m_voiceName->fontMetrics().elidedText(voiceName, Qt::ElideRight, m_voiceName->width()));
    m_voiceName->setToolTip(voiceName);
    nameLanguageRows();
    m_readAloud->setChecked(m_speech->isSpeaking());
    describeReading();
    if (m_speech->isSpeaking()) {
        // changed() also comes in the middle of reading; a movie that is already running is left
        // alone.
        if (m_speaking->state() != QMovie::Running)
            m_speaking->start();
    } else {
        m_speaking->stop();
        // A stopped movie leaves its last frame on the button, so the still icon is put back.
        m_readAloud->setIcon(
            QIcon(themedAssetPixmap(u"assets/images/ic_box_played0_0.png"_s, QSize(24, 24), &ThemeColors::accent)));
    }
}

void HomePage::describeReading()
{
    // Pressed while reading, and said in words: "Playing", "Paused", or nothing when stopped.
    const Reading reading = m_speech->isSpeaking() ? Reading::playing
        : m_speech->ttsState() == TtsState::paused ? Reading::paused
                                                   : Reading::stopped;
    const QString description = reading == Reading::playing ? S::current().text_reading_playing()
        : reading == Reading::paused                        ? S::current().text_reading_paused()
                                                            : QString();
    // Only a real change: assistive technology hears of each one.
    if (m_readAloud->accessibleDescription() != description)
        m_readAloud->setAccessibleDescription(description);
    // Screen readers say neither the new state nor the new description of a push button (Orca
    // with Qt 6.4): starting and pausing are announced.
    if (reading != m_readingAnnounced) {
        // Remembered even when nothing is announced. Playing, stopped, playing is therefore
        // announced twice, while a change of the program's language in the middle of reading
        // renews the description without a new announcement.
        m_readingAnnounced = reading;
        if (auto *announcer = provider<Announcer>(); announcer && reading != Reading::stopped)
            announcer->announce(description);
    }
}

void HomePage::nameLanguageRows()
{
    // Each name joins the row's label and its value, so that a screen reader gets both from the
    // one control that has the focus.
    const auto name = [](TapRow *row, const QString &text) {
        // Only a real change: a screen reader may read the focused row's new name aloud.
        if (row->accessibleName() != text)
            row->setAccessibleName(text);
    };
    name(m_scanRow, m_scanLabel->text() + u' ' + m_scanLanguage.name);
    name(m_voiceRow, m_voiceLabel->text() + u' ' + m_speech->synthesisLanguage().name);
}

void HomePage::showTypeIntoApps()
{
    // Without a typing service on this platform there is nothing to switch.
    const bool offered = m_typeIntoApps && m_typeIntoApps->support();
    m_typeIntoAppsSwitch->setVisible(offered);
    if (!offered)
        return;
    // An empty reason means that typing can work. Otherwise the switch stays visible but disabled,
    // with the reason as its tooltip and its description.
    const QString reason = m_typeIntoApps->unavailableReason();
    m_typeIntoAppsSwitch->setEnabled(reason.isEmpty());
    m_typeIntoAppsSwitch->setChecked(m_typeIntoApps->isOn());
    m_typeIntoAppsSwitch->setToolTip(reason);
    m_typeIntoAppsSwitch->setAccessibleDescription(reason);
}

void HomePage::showConnection()
{
    // Without a state provider the screen counts as not connected, and the Connect button shows.
    const bool connected = m_state && m_state->state() == BLEStateProvider::Connected;
    // Connected, the row names the pen, so that the user sees which device it is.
    const auto pen = connected && m_penLink ? m_penLink->connectedPen() : std::nullopt;
    // Three texts: not connected, connected with the pen's name, and plainly connected when the
    // pen is unknown or its name is empty.
    m_connectionText->setText(!connected                        ? S::current().text_disconnect()
                                  : pen && !pen->name.isEmpty() ? S::current().text_connected_pen(pen->name)
                                                                : S::current().text_connected());
    m_connect->setVisible(!connected);
}

void HomePage::sendScanLanguageToPen()
{
    // Called from refresh(), from retranslate() and at each change of the pen's state, so the same
    // id is often passed again; repeats are not held back here.
    if (m_penLink && m_state && m_state->state() == BLEStateProvider::Connected)
        m_penLink->sendScanLanguage(m_scanLanguage.id);
}

void HomePage::noteTextUpdate()
{
    const TextFingerprint text = scanned_text::loggedText(m_result->textModel());
    TextFingerprint line(u"update text:"_s);
    line += text;
    line += u", "_s + boolText(m_speech->ttsState() == TtsState::stopped);
    line += u", "_s;
    // The log line needs the text of the update before, so m_lastText is replaced only at the end.
    line += m_lastText;
    LoggerUtils::d(line);
    // Tells the controller whether the document changed since the last update, then starts afresh.
    // Clearing the flag first would report each update as unchanged.
    m_speech->setTextChanged(m_textChangedSinceUpdate);
    m_textChangedSinceUpdate = false;
    m_lastText = text;
}

void HomePage::_handleTextChanged(const TextFingerprint &text)
{
    const TtsState state = m_speech->ttsState();
    TextFingerprint line(u"handle text change "_s);
    line += text;
    line += u", "_s + boolText(state == TtsState::paused) + u", "_s + boolText(state == TtsState::stopped);
    LoggerUtils::d(line);
    // Pen scans only add at the end, which moves no word being read; an edit can. The user's
    // edit also takes the place of the scans waiting to be read.
    m_speech->forgetSpokenWord();
    m_speech->dropWaitingScans();
    // An emptied text stops reading in any state but stopped. A text that still has content stops
    // it only when paused, so typing while a text is read aloud lets the reading go on.
    if (text.isEmpty() ? state != TtsState::stopped : state == TtsState::paused)
        m_speech->_stopAudio();
}

// The strings are taken by value: the coroutine outlives the signal that started it, and
// references would point to strings that may be gone after the wait.
QCoro::Task<> HomePage::_askToTypeFromPen(QString penName, QString penId)
{
    QPointer<HomePage> self(this);
    const bool yes = co_await askUser(this, S::current().text_type_from_pen(penName, penId), u"typeFromPenDialog"_s);
    // The answer is passed on whether it is yes or no, but not when the page went while the
    // question was open.
    if (self && m_typeIntoApps)
        m_typeIntoApps->answerConfirmation(yes);
}

// Takes the whole text from the provider, whatever is selected in the text area.
void HomePage::_copyContent()
{
    const QString text = m_result ? m_result->text() : QString();
    LoggerUtils::d(u"Image was tapped!\uFF1A"_s + text);
    if (text.isEmpty()) {
        UIUtils::showToast(S::current().hint_copy_empty());
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    UIUtils::showToast(S::current().hint_copy_success());
}

void HomePage::_clear()
{
    if (!m_result || m_result->text().isEmpty()) {
        UIUtils::showToast(S::current().hint_copy_empty());
        return;
    }
    // Silences the text area's textChanged until the function ends, so the edit handler runs once,
    // by the call below, and not from the clearing as well. The document's own contentsChange is
    // not blocked and still marks the text as changed for noteTextUpdate().
    const QSignalBlocker userEditsOnly(m_textArea);
    m_result->clear();
    _handleTextChanged(TextFingerprint());
    noteTextUpdate();
    UIUtils::showToast(S::current().hint_clear_success());
}

void HomePage::_connectDevice()
{
    if (!m_penLink || !m_penLink->isOpenBLE()) {
        UIUtils::showToast(S::current().text_ble_turn_off());
        return;
    }
    LoggerUtils::d(u"click connect device"_s);
    // Comes before the push, so the reset is done by the time the page sets itself up.
    m_penLink->resetScan();
    if (Navigator *navigator = this->navigator())
        navigator->push(new BleScanPage);
}

QCoro::Task<> HomePage::_openScanLanguagePage()
{
    if (m_speech->isSpeaking())
        m_speech->_stopAudio();
    LoggerUtils::d(u"open scan language"_s);
    Navigator *navigator = this->navigator();
    if (!navigator)
        co_return;
    QPointer<HomePage> self(this);
    // Resumes when the page has closed. An invalid value means that it closed without a choice,
    // and the language stays as it was.
    const QVariant choice = co_await navigator->push(new LandPage(m_scanLanguage.name));
    if (!self || !choice.isValid())
        co_return;
    setScanLanguage(choice.value<LanguageChoice>());
    // Sent here whatever the state of the link, unlike sendScanLanguageToPen(), which passes the
    // language on only while the pen is connected.
    if (m_penLink)
        m_penLink->sendScanLanguage(m_scanLanguage.id);
}

QCoro::Task<> HomePage::_openSynthesisLanguagePage()
{
    if (m_speech->isSpeaking())
        m_speech->_stopAudio();
    // Ends here when _initLanguage() found no voices: the page would have nothing to list. Reading
    // has been stopped by then all the same.
    if (m_speech->synthesisLanguage().name == u"N/A"_s) {
        LoggerUtils::d(u"open synthesis language not support"_s);
        co_return;
    }
    LoggerUtils::d(u"open synthesis language: "_s + voicesText(m_speech->voices()));
    Navigator *navigator = this->navigator();
    if (!navigator)
        co_return;
    QPointer<HomePage> self(this);
    const QVariant choice =
        co_await navigator->push(new LandPage(m_speech->synthesisLanguage().name, m_speech->voices()));
    if (!self || !choice.isValid())
        co_return;
    m_speech->setSynthesisLanguage(choice.value<LanguageChoice>()); // the screen rebuilds on its changed()
}

void HomePage::_showSliderDialog()
{
    openSpeedDialog(this, m_speech);
}

} // namespace scrivio
