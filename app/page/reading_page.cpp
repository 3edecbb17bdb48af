/*
 * Connects a set of choice lists to the shared ReadingLook and keeps both in step with a sample
 * text. The constructor builds the widgets and their handlers, initState() fetches the
 * ReadingLook, and retranslate() then fills the lists. A user's choice goes to a ReadingLook
 * setter, and the object's changed signal brings showLook(), which sets every list and the preview
 * from the stored values. Handlers find a choice by its row number, so the rows filled in
 * retranslate() must keep the order of the constant arrays they are read from.
 */
#include "reading_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/reading_look.h"
#include "theme/app_theme.h"
#include "widgets/scanned_text_area.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The families offered after the interface font: the program's reading fonts first, then the
// installed ones, without the PDF export's own copies.
QStringList offeredFamilies()
{
    // The bundled families lead the list and may be registered with Qt as well, so the contains()
    // test keeps a family from being offered twice.
    QStringList families = ReadingLook::bundledFamilies();
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : installed) {
        if (!families.contains(family) && !family.startsWith(u"Scrivio "_s) && !QFontDatabase::isPrivateFamily(family))
            families.append(family);
    }
    return families;
}

// The row of value in a list whose first row is the default and the others choices: -1 when
// value is none of them.
template<class T, std::size_t N>
int choiceRow(const T (&choices)[N], T value)
{
    // Rows count from 1 because row 0 is the default: the third entry of choices gives row 3, and
    // a handler gets back to it with index - 1. Numbers are compared exactly, so a value close to
    // a choice still gives -1. Lists without a default row subtract 1 from the result.
    const auto found = std::find(std::begin(choices), std::end(choices), value);
    return found == std::end(choices) ? -1 : int(std::distance(std::begin(choices), found)) + 1;
}

QString themeName(const S &texts, ColorTheme theme)
{
    // There is no default label, so a compiler can warn when a theme is added without a name here.
    // Light leaves the switch and shares the return below with any value outside the enumeration.
    switch (theme) {
    case ColorTheme::dark:
        return texts.text_reading_theme_dark();
    case ColorTheme::cream:
        return texts.text_reading_theme_cream();
    case ColorTheme::contrastDark:
        return texts.text_reading_theme_contrast_dark();
    case ColorTheme::contrastLight:
        return texts.text_reading_theme_contrast_light();
    case ColorTheme::system:
        return texts.text_reading_theme_system();
    case ColorTheme::light:
        break;
    }
    return texts.text_reading_theme_light();
}

} // namespace

// The lists stay empty here, since their texts depend on the interface language and are filled by
// retranslate(). The handlers can be connected already: they do nothing while m_look is null.
ReadingPage::ReadingPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_sizeLabel(new QLabel(this))
    , m_size(new QComboBox(this))
    , m_fontLabel(new QLabel(this))
    , m_font(new QComboBox(this))
    , m_spacingLabel(new QLabel(this))
    , m_spacing(new QComboBox(this))
    , m_lineSpacingLabel(new QLabel(this))
    , m_lineSpacing(new QComboBox(this))
    , m_widthLabel(new QLabel(this))
    , m_width(new QComboBox(this))
    , m_themeLabel(new QLabel(this))
    , m_theme(new QComboBox(this))
    , m_lineFocus(new QCheckBox(this))
    , m_markLabel(new QLabel(this))
    , m_mark(new QComboBox(this))
    , m_previewLabel(new QLabel(this))
    , m_preview(new ScannedTextArea(this))
{
    setObjectName(u"readingPage"_s);
    setAutoFillBackground(true);
    m_size->setObjectName(u"readingTextSize"_s);
    m_font->setObjectName(u"readingFont"_s);
    m_spacing->setObjectName(u"readingLetterSpacing"_s);
    m_lineSpacing->setObjectName(u"readingLineSpacing"_s);
    m_lineSpacingLabel->setBuddy(m_lineSpacing);
    m_width->setObjectName(u"readingLineWidth"_s);
    m_theme->setObjectName(u"readingTheme"_s);
    m_themeLabel->setBuddy(m_theme);
    m_lineFocus->setObjectName(u"readingLineFocus"_s);
    m_mark->setObjectName(u"readingMark"_s);
    m_markLabel->setBuddy(m_mark);
    m_preview->setObjectName(u"readingPreview"_s);
    m_preview->setReadOnly(true);
    // Tab moves on to the next control, so that keyboard users are not held in the preview.
    m_preview->setTabChangesFocus(true);
    // The style sheet holds the band colour as a fixed value, so it has to be built anew from
    // appColors() when the theme changes.
    followTheme(m_preview,
                [this] { m_preview->setStyleSheet(textAreaStyle(u"readingPreview"_s, appColors().textBand)); });
    m_sizeLabel->setBuddy(m_size);
    m_fontLabel->setBuddy(m_font);
    m_spacingLabel->setBuddy(m_spacing);
    m_widthLabel->setBuddy(m_width);
    m_previewLabel->setBuddy(m_preview);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleBar);
    auto *choices = new QGridLayout;
    choices->setContentsMargins(16, 8, 16, 8);
    choices->addWidget(m_sizeLabel, 0, 0);
    choices->addWidget(m_size, 0, 1);
    choices->addWidget(m_fontLabel, 1, 0);
    choices->addWidget(m_font, 1, 1);
    choices->addWidget(m_spacingLabel, 2, 0);
    choices->addWidget(m_spacing, 2, 1);
    choices->addWidget(m_lineSpacingLabel, 3, 0);
    choices->addWidget(m_lineSpacing, 3, 1);
    choices->addWidget(m_widthLabel, 4, 0);
    choices->addWidget(m_width, 4, 1);
    choices->addWidget(m_themeLabel, 5, 0);
    choices->addWidget(m_theme, 5, 1);
    choices->addWidget(m_markLabel, 6, 0);
    choices->addWidget(m_mark, 6, 1);
    // The check box carries its own label and so spans both columns.
    choices->addWidget(m_lineFocus, 7, 0, 1, 2);
    choices->setColumnStretch(1, 1);
    layout->addLayout(choices);
    auto *preview = new QVBoxLayout;
    preview->setContentsMargins(16, 0, 16, 16);
    preview->addWidget(m_previewLabel);
    preview->addWidget(m_preview, 1);
    layout->addLayout(preview, 1);
    // Tab follows the order on the screen. A row added to or moved in the grid needs the same
    // change here.
    setFocusOrder({m_titleBar->backButton(), m_size, m_font, m_spacing, m_lineSpacing, m_width, m_theme, m_mark,
                   m_lineFocus, m_preview});

    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    // The handlers listen to activated, which Qt emits for a user's choice only. The
    // setCurrentIndex() calls in showLook() therefore never write a value back. Row 0 means no
    // size of its own, stored as nullopt, and row 1 is kSizes[0].
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        if (m_look)
            m_look->setTextSize(index == 0 ? std::nullopt : std::optional<double>(ReadingLook::kSizes[index - 1]));
    });
    // Row 0 holds a translated text, not a family, so it is stored as an empty name. The other
    // rows are family names as they stand.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        if (m_look)
            m_look->setFontFamily(index == 0 ? QString() : m_font->itemText(index));
    });
    connect(m_spacing, &QComboBox::activated, this, [this](int index) {
        if (m_look)
            m_look->setWideLetterSpacing(index == 1);
    });
    // This list has no default row: the row is the array index itself, unlike in the size and
    // width lists.
    connect(m_lineSpacing, &QComboBox::activated, this, [this](int index) {
        if (m_look && index >= 0 && index < int(std::size(ReadingLook::kLineSpacings)))
            m_look->setLineSpacing(ReadingLook::kLineSpacings[index]);
    });
    connect(m_theme, &QComboBox::activated, this, [this](int index) {
        if (m_look && index >= 0 && index < int(std::size(kColorThemes)))
            m_look->setColorTheme(kColorThemes[index]);
    });
    connect(m_mark, &QComboBox::activated, this, [this](int index) {
        if (m_look)
            m_look->setMarkSentence(index == 1);
    });
    // Clicked, unlike toggled, is not emitted by setChecked(), so showing the stored state does
    // not store it again.
    connect(m_lineFocus, &QCheckBox::clicked, this, [this](bool on) {
        if (m_look)
            m_look->setLineFocus(on);
    });
    // Width 0 stands for the full width, the list's first row.
    connect(m_width, &QComboBox::activated, this, [this](int index) {
        if (m_look)
            m_look->setLineWidth(index == 0 ? 0 : ReadingLook::kLineWidths[index - 1]);
    });
}

// The look is fetched before retranslate(), whose last step shows it. Without a ReadingLook the
// page still opens, with the defaults shown and choices without effect.
void ReadingPage::initState()
{
    m_look = provider<ReadingLook>();
    if (m_look)
        connect(m_look, &ReadingLook::changed, this, &ReadingPage::showLook);
    retranslate();
}

void ReadingPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

// Runs at the start and on each change of the interface language. Clearing a list also loses its
// chosen row, so every list is refilled first and showLook() comes last to choose the rows again.
void ReadingPage::retranslate()
{
    const S &texts = S::current();
    m_titleBar->setTitle(texts.title_reading());
    setAccessibleName(texts.title_reading());
    m_sizeLabel->setText(texts.text_reading_text_size());
    m_size->setAccessibleName(texts.text_reading_text_size());
    m_fontLabel->setText(texts.text_reading_font());
    m_font->setAccessibleName(texts.text_reading_font());
    m_spacingLabel->setText(texts.text_reading_letter_spacing());
    m_spacing->setAccessibleName(texts.text_reading_letter_spacing());
    m_lineSpacingLabel->setText(texts.text_reading_line_spacing());
    m_lineSpacing->setAccessibleName(texts.text_reading_line_spacing());
    m_lineSpacing->clear();
    // The number is written as the default locale writes it, 1.5 as "1,5" in German. The text is
    // never read back, as the handler goes by the row.
    for (const double factor : ReadingLook::kLineSpacings)
        m_lineSpacing->addItem(QLocale().toString(factor, 'f', 1));
    m_widthLabel->setText(texts.text_reading_line_width());
    m_width->setAccessibleName(texts.text_reading_line_width());
    m_themeLabel->setText(texts.text_reading_theme());
    m_theme->setAccessibleName(texts.text_reading_theme());
    m_theme->clear();
    for (const ColorTheme theme : kColorThemes)
        m_theme->addItem(themeName(texts, theme));
    m_markLabel->setText(texts.text_reading_mark());
    m_mark->setAccessibleName(texts.text_reading_mark());
    m_mark->clear();
    m_mark->addItems({texts.text_reading_mark_word(), texts.text_reading_mark_sentence()});
    m_lineFocus->setText(texts.text_reading_line_focus());
    m_previewLabel->setText(texts.text_reading_preview());
    m_preview->setAccessibleName(texts.text_reading_preview());
    m_preview->setPlainText(texts.text_reading_preview_text());

    m_size->clear();
    m_size->addItem(texts.text_reading_interface_size());
    // arg() writes a double without needless zeros: 12.0 becomes "12 pt" and 10.5 becomes "10.5
    // pt".
    for (const double size : ReadingLook::kSizes)
        m_size->addItem(u"%1 pt"_s.arg(size));
    m_font->clear();
    m_font->addItem(texts.text_reading_interface_font());
    m_font->addItems(offeredFamilies());
    m_spacing->clear();
    m_spacing->addItems({texts.text_reading_spacing_normal(), texts.text_reading_spacing_wide()});
    m_width->clear();
    m_width->addItem(texts.text_reading_full_width());
    for (const int characters : ReadingLook::kLineWidths)
        m_width->addItem(texts.text_reading_characters(characters));
    showLook();
}

// Reads everything from m_look and keeps no copy, so it can run at any time, also with m_look
// null. It needs filled lists, as a row can't be chosen in an empty one.
void ReadingPage::showLook()
{
    // A size or width between the choices (written into the settings file by hand) shows none.
    const std::optional<double> size = m_look ? m_look->textSize() : std::nullopt;
    m_size->setCurrentIndex(size ? choiceRow(ReadingLook::kSizes, *size) : 0);
    const QString family = m_look ? m_look->fontFamily() : QString();
    // findText() gives -1 for a stored family that is not offered, such as one uninstalled since,
    // and the list then shows no choice.
    m_font->setCurrentIndex(family.isEmpty() ? 0 : m_font->findText(family));
    m_spacing->setCurrentIndex(m_look && m_look->wideLetterSpacing() ? 1 : 0);
    const int width = m_look ? m_look->lineWidth() : 0;
    m_width->setCurrentIndex(width > 0 ? choiceRow(ReadingLook::kLineWidths, width) : 0);
    m_preview->setFont(m_look ? m_look->font() : font());
    // The preview gets the stored width itself, not the chosen row, so it also follows a width
    // that the list has no row for.
    m_preview->setLineWidth(width);
    const double lineSpacing = m_look ? m_look->lineSpacing() : 1.0;
    const int spacingRow = choiceRow(ReadingLook::kLineSpacings, lineSpacing);
    // choiceRow() counts from 1 and this list from 0: the first factor gives 1 and so row 0. A
    // factor that is not offered gives -1, which is passed on to show no choice.
    m_lineSpacing->setCurrentIndex(spacingRow > 0 ? spacingRow - 1 : -1);
    m_preview->setLineSpacing(lineSpacing);
    m_mark->setCurrentIndex(m_look && m_look->markSentence() ? 1 : 0);
    m_theme->setCurrentIndex(choiceRow(kColorThemes, m_look ? m_look->colorTheme() : ColorTheme::light) - 1);
    m_lineFocus->setChecked(m_look && m_look->lineFocus());
    m_preview->setLineFocus(m_look && m_look->lineFocus());
}

} // namespace scrivio
