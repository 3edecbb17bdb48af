/*
 * Renders the running app into images, theme by theme, and measures contrast from the pixels
 * rather than trusting the colours a theme declares. For each test row the app is built anew on
 * fake services with a sample text loaded; the test then switches the theme, grabs a widget and
 * maps a control's rectangle into the grab. Widget coordinates are logical while grabs are in
 * device pixels, so rectangles are multiplied by the device pixel ratio before they are used. The
 * screen and focus ring tests gather their failures and report them together at the end, whereas
 * the mark tests stop at the first mismatch.
 */
#include "contrast.h"
#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "open_home.h"
#include "page/about_page.h"
#include "page/ble_scan_page.h"
#include "page/history_page.h"
#include "page/land_page.h"
#include "page/reading_page.h"
#include "page/set_page.h"
#include "page/setland_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "services/build_app_info.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/reading_look.h"
#include "state/scanned_text_document.h"
#include "theme/app_theme.h"
#include "widgets/scanned_text_area.h"
#include "widgets/spoken_word_mark.h"
#include "widgets/toast_overlay.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace scrivio;
using test::commonColor;
using test::contrast;
using test::strongestContrast;

// Lets the enum travel through QVariant as test data; the macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(scrivio::ColorTheme)

namespace {

// The mark tests look words up here: "this" starts at 5 and "aloud" at 10 in the first sentence,
// "next" at 26 in the second. A new text must keep these words, "Read" at the start, and "next" in
// another sentence than "this".
const QString kText = u"Read this aloud. Then the next sentence."_s;

// The part of a control its text is drawn in, in the control's own coordinates.
QRect textArea(QWidget *control)
{
    // Leaves the box out, so that its colours are not taken for those of the text.
    if (auto *check = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    // The edit field excludes the arrow, which could otherwise supply the contrast that the text
    // lacks.
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    }
    // Only text under an icon needs the split: a button 60 high is measured from y 30 down. Other
    // tool buttons fall through to their whole rectangle.
    if (auto *tool = qobject_cast<QToolButton *>(control);
        tool && !tool->text().isEmpty() && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        return control->rect().adjusted(0, control->height() / 2, 0, 0); // below the icon
    return control->rect();
}

// An empty result makes the caller skip the control. That holds for labels showing a picture, for
// icon-only buttons, which are measured separately, and for widgets of other kinds, such as the
// scanned text area.
QString controlText(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->pixmap().isNull() ? label->text() : QString();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *list = qobject_cast<QComboBox *>(control))
        return list->currentText();
    return {};
}

} // namespace

// Every colour theme measured as the screen shows it: the text on every screen, the focus ring,
// the mark of the word being read and the word under it.
class TestColorThemes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row too, so a theme set by one row does not carry over in
    // the app object. The services are registered before the home screen opens.
    void init()
    {
        // Replacing the optional's value deletes the previous row's folder; the app that used it
        // is already gone by then, through cleanup().
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::AppInfo>(std::make_shared<BuildAppInfo>());
        m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        test::openHome(m_app);
        scanned_text::load(m_app->bleResultProvider()->textModel(), kText);
    }
    // Without this the old app would still be alive when init() replaces its folder.
    void cleanup() { m_app.reset(); }

    // Qt Test pairs this with the test of the same name by the _data suffix and runs the test once
    // for each row.
    void everyTextOnEveryScreenIsReadable_data() { themes(); }
    void everyTextOnEveryScreenIsReadable()
    {
        QFETCH(ColorTheme, theme);
        m_app->readingLook()->setColorTheme(theme);
        QStringList failures;
        // Measures whichever page is on top at the moment of the call and adds to the shared
        // failure list, so the page must be pushed and settled first.
        const auto measure = [&](const QString &screen) {
            const QImage shot = m_app->grab().toImage();
            const qreal scale = shot.devicePixelRatio();
            const QWidget *page = m_app->navigator()->top();
            for (QWidget *control : page->findChildren<QWidget *>()) {
                const QString text = controlText(control);
                // Disabled controls are exempt, as contrast rules have it.
                if (!control->isVisible() || !control->isEnabled() || text.trimmed().isEmpty())
                    continue;
                const QRect area = textArea(control);
                // The corner is mapped to the window, because the grab covers the whole window,
                // and then scaled: at a ratio of 2, a 100 by 30 area at (10, 20) becomes 200 by 60
                // at (20, 40).
                const QRect onShot(control->mapTo(&*m_app, area.topLeft()) * scale, area.size() * scale);
                const double ratio = test::textContrast(shot, onShot);
                // The comparison uses the unrounded ratio, so 4.496 fails although the message
                // shows it as 4.50.
                if (ratio < 4.5)
                    failures.append(u"%1: \"%2\" %3:1"_s.arg(screen, text.left(30)).arg(ratio, 0, 'f', 2));
            }
            // The icons of the tools stand out as much as a focus ring must.
            for (QToolButton *tool : page->findChildren<QToolButton *>()) {
                // Tools with text were covered by the loop above. Being disabled is no exemption
                // here.
                if (!tool->isVisible() || !tool->text().isEmpty() || tool->icon().isNull())
                    continue;
                const QRect onShot(tool->mapTo(&*m_app, QPoint()) * scale, tool->size() * scale);
                // The commonest colour in the rectangle stands for the background, which works as
                // long as the icon covers less of the button than its background does.
                const double ratio = strongestContrast(shot, onShot, commonColor(shot, onShot));
                if (ratio < 3)
                    failures.append(u"%1: icon %2 %3:1"_s.arg(screen, tool->objectName()).arg(ratio, 0, 'f', 2));
            }
            // So do the boxes of the check boxes, in the themes beyond the program's own look.
            for (QCheckBox *check : page->findChildren<QCheckBox *>()) {
                if (!check->isVisible() || appColors().ownLook)
                    continue;
                QStyleOptionButton option;
                option.initFrom(check);
                const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
                const QRect onShot(check->mapTo(&*m_app, box.topLeft()) * scale, box.size() * scale);
                // A checked box may be filled, so its own commonest colour could be the fill. The
                // background is therefore read two image pixels to the left of the box, which
                // needs that much room at the window's edge.
                const QRgb around = shot.pixel(onShot.topLeft() - QPoint(2, 0));
                const double ratio = strongestContrast(shot, onShot, around);
                if (ratio < 3)
                    failures.append(u"%1: box of %2 %3:1"_s.arg(screen, check->text()).arg(ratio, 0, 'f', 2));
            }
        };
        QCoreApplication::processEvents();
        measure(u"home"_s);
        // Shown after the home screen has been measured, so that the toast cannot cover any of its
        // controls in that grab. It is checked by itself because measure() looks only at children
        // of the top page.
        m_app->overlay()->showToast(u"Copy succeeded!"_s);
        const QWidget *toast = m_app->overlay()->toast();
        QVERIFY(toast);
        QTest::qWait(300); // faded in
        const QImage shot = m_app->grab().toImage();
        const QRect onShot(toast->mapTo(&*m_app, QPoint()) * shot.devicePixelRatio(),
                           toast->size() * shot.devicePixelRatio());
        const QRgb box = commonColor(shot, onShot);
        if (strongestContrast(shot, onShot, box) < 4.5)
            failures.append(u"toast"_s);
        // Functions rather than finished pages, so that a page is built just before its turn, with
        // the theme already set and, for pairing, after the connection state has changed.
        const std::pair<QString, std::function<Page *()>> screens[] = {
            {u"settings"_s, [] { return new setPage; }},
            {u"reading"_s, [] { return new ReadingPage; }},
            {u"interface language"_s, [] { return new setlandPage; }},
            {u"scan language"_s, [] { return new LandPage(u"German"_s); }},
            {u"about"_s, [] { return new aboutPage; }},
            {u"history"_s, [] { return new HistoryPage; }},
            {u"pairing"_s,
             [this] {
                 // Searching: the screen stays.
                 m_app->bleStateProvider()->updateState(BLEStateProvider::Connecting);
                 return new BleScanPage;
             }},
        };
        // Popping after each measurement brings the home screen back on top, so pages do not pile
        // up.
        for (const auto &[name, make] : screens) {
            m_app->navigator()->push(make());
            QCoreApplication::processEvents(); // controls made as the screen shows
            measure(name);
            m_app->navigator()->pop();
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
    }

    // The ring of the focused control stands out at 3:1 or better from what was there before,
    // along at least half its outline.
    void theFocusRingStandsOut_data() { themes(); }
    void theFocusRingStandsOut()
    {
        QFETCH(ColorTheme, theme);
        m_app->readingLook()->setColorTheme(theme);
        // The control is grabbed without and with focus, and the difference is taken as its ring.
        // The other widget must not be the control itself, or both grabs would show the ring.
        const auto ringAround = [](QWidget *control, QWidget *elsewhere) {
            const auto shot = [control] {
                // geometry() is in the parent's coordinates, so the parent is grabbed. The margin
                // of 4 takes in a ring drawn outside the control: 100 by 30 becomes 108 by 38.
                const QRect around = control->geometry().adjusted(-4, -4, 4, 4);
                return control->parentWidget()->grab(around).toImage();
            };
            elsewhere->setFocus(Qt::TabFocusReason);
            const QImage unfocused = shot();
            control->setFocus(Qt::TabFocusReason);
            const QImage focused = shot();
            // Width plus height is half the outline. For a control of 100 by 30 and a ring 2 wide,
            // at least 2 * 130 = 260 pixels must stand out.
            return test::ringPixels(focused, unfocused) >= kFocusRingWidth * (control->width() + control->height());
        };
        QStringList failures;
        auto *copy = m_app->findChild<QWidget *>(u"copyButton"_s);
        // The names must match the object names on the home screen, since the widgets found are
        // used without a null check. The copy button holds the focus in between and is not
        // measured itself.
        for (const QString &name : {u"connectButton"_s, u"settingsButton"_s, u"scannedText"_s, u"clearButton"_s}) {
            if (!ringAround(m_app->findChild<QWidget *>(name), copy))
                failures.append(name);
        }
        auto *reading = new ReadingPage;
        m_app->navigator()->push(reading);
        QCoreApplication::processEvents();
        auto *back = reading->findChild<QWidget *>(u"backButton"_s);
        for (const QString &name : {u"readingTheme"_s, u"readingLineFocus"_s})
            if (!ringAround(reading->findChild<QWidget *>(name), back))
                failures.append(name);
        // The back button held the focus for the other two, so it needs another widget to take
        // that part while its own ring is measured.
        if (!ringAround(back, reading->findChild<QWidget *>(u"readingTheme"_s)))
            failures.append(u"back"_s);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u", "_s)));
    }

    // The word being read is marked at 3:1 or better from the text's background and drawn on
    // its mark at 4.5:1 or better; marked with its sentence, the sentence's text stays readable
    // and the word's mark stands out from the sentence's.
    void theMarkAndTheWordUnderItStandOut_data() { themes(); }
    void theMarkAndTheWordUnderItStandOut()
    {
        QFETCH(ColorTheme, theme);
        m_app->readingLook()->setColorTheme(theme);
        auto *area = m_app->findChild<ScannedTextArea *>(u"scannedText"_s);
        auto *mark = area->findChild<SpokenWordMark *>();
        const int word = int(kText.indexOf(u"this"_s));
        // The end position is exclusive: "this" covers 5 up to 9.
        mark->show(word, word + 4, u"this"_s);
        const QImage view = area->viewport()->grab().toImage();
        const QRgb band = commonColor(view, view.rect());
        // Confirms that the sampled colour really is the text background before the ratios below
        // are built on it; the mark's colour is confirmed in the same way.
        QCOMPARE(QColor(band), appColors().textBand);
        const QRect marked = onView(area, word, word + 4, view);
        const QRgb markColor = commonColor(view, marked);
        QCOMPARE(QColor(markColor), spokenWordMarkColor());
        QVERIFY2(contrast(markColor, band) >= 3, qPrintable(QString::number(contrast(markColor, band))));
        QVERIFY2(strongestContrast(view, marked, markColor) >= 4.5,
                 qPrintable(QString::number(strongestContrast(view, marked, markColor))));
        // A word outside the mark, to show that ordinary text is readable on the plain background
        // as well.
        const int next = int(kText.indexOf(u"next"_s));
        QVERIFY(strongestContrast(view, onView(area, next, next + 4, view), band) >= 4.5);

        m_app->readingLook()->setMarkSentence(true);
        // Marked again after the setting changes, so that the second grab shows the word and its
        // sentence together.
        mark->show(word, word + 4, u"this"_s);
        const QImage inSentence = area->viewport()->grab().toImage();
        const QRect before = onView(area, 0, 4, inSentence); // "Read", in the sentence
        const QRgb sentence = commonColor(inSentence, before);
        QCOMPARE(QColor(sentence), spokenSentenceMarkColor());
        QVERIFY(strongestContrast(inSentence, before, sentence) >= 4.5);
        // Inside the word the commonest colour is the word's own mark, which is compared here with
        // the sentence's mark instead of the text background.
        QVERIFY(contrast(commonColor(inSentence, onView(area, word, word + 4, inSentence)), sentence) >= 3);
        m_app->readingLook()->setMarkSentence(false);
    }

    // Another theme while a word is marked: the mark stays on the word, in the new colours.
    void aMarkShownGoesOnInAnotherTheme()
    {
        auto *area = m_app->findChild<ScannedTextArea *>(u"scannedText"_s);
        auto *mark = area->findChild<SpokenWordMark *>();
        const int word = int(kText.indexOf(u"aloud"_s));
        mark->show(word, word + 5, u"aloud"_s);
        m_app->readingLook()->setColorTheme(ColorTheme::contrastDark);
        // show() is not called again after the theme changes, so what is read here is the mark as
        // the change left it. The word's mark is expected last in the list, which must not be
        // empty.
        const QTextEdit::ExtraSelection shown = area->extraSelections().constLast();
        QCOMPARE(shown.cursor.selectedText(), u"aloud"_s);
        QCOMPARE(shown.format.background().color(), themeColors(ColorTheme::contrastDark).wordMark);
        QCOMPARE(shown.format.foreground().color(), themeColors(ColorTheme::contrastDark).wordMarkText);
        QCOMPARE(area->palette().color(QPalette::Text), themeColors(ColorTheme::contrastDark).text);
        // Following the system: light here, whose palette is light.
        m_app->readingLook()->setColorTheme(ColorTheme::system);
        QCOMPARE(appColors().window, themeColors(ColorTheme::light).window);
        QCOMPARE(area->extraSelections().constLast().format.background().color(),
                 themeColors(ColorTheme::light).wordMark);
    }

private:
    // The column name must equal the variable name given to QFETCH, and the column must be added
    // before the rows. The system choice has no row, as it takes its colours from another theme.
    static void themes()
    {
        QTest::addColumn<ColorTheme>("theme");
        QTest::newRow("light") << ColorTheme::light;
        QTest::newRow("dark") << ColorTheme::dark;
        QTest::newRow("cream") << ColorTheme::cream;
        QTest::newRow("white on black") << ColorTheme::contrastDark;
        QTest::newRow("black on white") << ColorTheme::contrastLight;
    }
    // The rectangle of the text from one position of the area's document to another, on a grab
    // of its viewport; the line's height less a pixel above and below.
    static QRect onView(ScannedTextArea *area, int from, int to, const QImage &view)
    {
        QTextCursor at(area->document());
        at.setPosition(from);
        // cursorRect() gives the caret's rectangle in viewport coordinates, so the left edges of
        // two carets bound the text between them. Both positions must lie on the same line.
        const QRect start = area->cursorRect(at);
        at.setPosition(to);
        const QRect end = area->cursorRect(at);
        const qreal scale = view.devicePixelRatio();
        // Two pixels are trimmed at each side to keep the mark's edges and neighbouring letters
        // out. Carets at x 40 and 80, from y 10 to 29, give x 42 to 78 and y 11 to 28 at a ratio
        // of 1.
        return QRect(QPoint(start.left() + 2, start.top() + 1) * scale,
                     QPoint(end.left() - 2, start.bottom() - 1) * scale);
    }

    // Members are destroyed in reverse order, so the app goes first, then its folder, and the
    // registered services last.
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
};

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestColorThemes)
#include "test_color_themes.moc"
