/*
 * Looks a word up in a dictionary service, shows what comes back and prepares it for reading
 * aloud. lookUp() is a coroutine: it puts up a waiting text, asks for definitions, for the list of
 * databases if that is still to be asked, and for a translation where a database fits, then hands
 * the answers to show(). show() builds the HTML, the list m_spoken of texts with their languages,
 * and the signals. m_request numbers the lookups: a newer one or close() raises it, and an older
 * coroutine that resumes then ends without touching the panel.
 */
#include "lookup_panel.h"

#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "state/dict_client.h"
#include "state/dict_languages.h"
#include "theme/app_theme.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// A link to look a suggestion up.
constexpr QLatin1StringView kSuggestionScheme = "lookup"_L1;

QString paragraph(const QString &text)
{
    // Escaped, so that a "<" in a dictionary's text stays a character; pre-wrap keeps the line
    // breaks and indents that HTML would fold.
    return u"<p style=\"white-space: pre-wrap\">"_s + text.toHtmlEscaped() + u"</p>"_s;
}

QString definitionsHtml(const DictAnswer &answer)
{
    QString html;
    for (const DictDefinition &definition : answer.definitions) {
        const QString from =
            definition.databaseDescription.isEmpty() ? definition.database : definition.databaseDescription;
        html += u"<p><b>"_s + S::current().text_dict_from(from).toHtmlEscaped() + u"</b></p>"_s
            + paragraph(definition.text.trimmed());
    }
    return html;
}

// A definition as it is said: without its first line where that only repeats the word
// (WordNet's "garden", FreeDict's "house /hˈaʊs/"), which has just been said.
QString spokenDefinition(const DictDefinition &definition, const QString &word)
{
    // For "house", a first line "house /hˈaʊs/" is dropped and the rest is kept. The slash or
    // bracket after the space is required, so a first line "house of cards" stays.
    const QString text = definition.text.trimmed();
    const QString first = text.section(u'\n', 0, 0).trimmed();
    const bool repeatsWord = first.compare(word, Qt::CaseInsensitive) == 0
        || first.startsWith(word + u" /"_s, Qt::CaseInsensitive)
        || first.startsWith(word + u" ["_s, Qt::CaseInsensitive);
    return repeatsWord ? text.section(u'\n', 1).trimmed() : text;
}

// The recognition language of the interface's, the language of what the panel says itself.
QString interfaceLanguageId()
{
    // A locale name such as "pt_BR" is cut to "pt" before it is mapped.
    return UIUtils::defaultLanguageId(UIUtils::getLocaleLanguage(S::lookupLocaleName().section(u'_', 0, 0)));
}

} // namespace

LookupPanel::LookupPanel(QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
    , m_server(new QLabel(this))
    , m_targetLabel(new QLabel(this))
    , m_target(new QComboBox(this))
    , m_text(new QTextBrowser(this))
    , m_read(new QPushButton(this))
    , m_wordList(new QPushButton(this))
    , m_close(new QPushButton(this))
{
    setObjectName(u"lookupPanel"_s);
    m_heading->setObjectName(u"lookupWord"_s);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_server->setObjectName(u"lookupServer"_s);
    setThemeColor(m_server, QPalette::WindowText, &ThemeColors::secondaryText);
    m_target->setObjectName(u"lookupTarget"_s);
    m_targetLabel->setBuddy(m_target);
    m_text->setObjectName(u"lookupText"_s);
    // The browser would otherwise try to open a clicked link itself; here anchorClicked is enough,
    // and the panel handles it.
    m_text->setOpenLinks(false);
    m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 6);
    m_read->setObjectName(u"lookupRead"_s);
    m_wordList->setObjectName(u"lookupWordList"_s);
    m_close->setObjectName(u"lookupClose"_s);
    for (QPushButton *button : {m_read, m_wordList, m_close})
        button->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_heading);
    top->addSpacing(12);
    top->addWidget(m_server, 1);
    top->addWidget(m_targetLabel);
    top->addWidget(m_target);
    layout->addLayout(top, 0, 0);
    layout->addWidget(m_text, 1, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_read);
    buttons->addWidget(m_wordList);
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons, 2, 0);

    // Key events go to the focused control first, so the filter for Escape sits on each of them.
    for (QWidget *control : controls())
        control->installEventFilter(this);
    connect(m_close, &QPushButton::clicked, this, &LookupPanel::close);
    // m_spoken is read at the moment of the click, so the button reads what the panel holds then,
    // the waiting text included.
    connect(m_read, &QPushButton::clicked, this, [this] { emit readRequested(m_spoken); });
    connect(m_wordList, &QPushButton::clicked, this, &LookupPanel::wordListRequested);
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // path() gives the suggestion back decoded. It is looked up with the sentence and language
        // of the word it replaces.
        if (link.scheme() == kSuggestionScheme)
            lookUp(link.path(), m_sentence, m_languageId);
    });
    // activated comes from the user's choice, not from setCurrentIndex(), so refilling the box
    // neither stores a preference nor starts a lookup.
    connect(m_target, &QComboBox::activated, this, [this] {
        SharedPreUtils::setDictTranslateTo(m_target->currentData().toString());
        if (!m_word.isEmpty())
            lookUp(m_word, m_sentence, m_languageId);
    });
    retranslate();
}

void LookupPanel::retranslate()
{
    const S &texts = S::current();
    setAccessibleName(texts.text_dict_title());
    m_targetLabel->setText(texts.text_dict_translate_to());
    m_target->setAccessibleName(texts.text_dict_translate_to());
    m_text->setAccessibleName(texts.text_dict_title());
    m_read->setText(texts.text_read_aloud());
    m_wordList->setText(texts.title_word_list());
    m_close->setText(texts.text_dict_close());
    // Taken before clear() empties the box. An empty box means the first filling, when the stored
    // preference is used instead.
    const QString chosen = m_target->count() ? m_target->currentData().toString()
                                             : SharedPreUtils::getDictTranslateTo().value_or(QString());
    m_target->clear();
    m_target->addItem(u"—"_s, QString()); // no translation
    for (const InterfaceLanguage &language : interfaceLanguages())
        m_target->addItem(language.name, language.defaultLanguageId);
    // findData() gives -1 for a choice that is not listed; qMax() turns that into row 0, no
    // translation.
    m_target->setCurrentIndex(qMax(0, m_target->findData(chosen)));
}

void LookupPanel::offerTargets(const QList<DictDatabase> &databases)
{
    QStringList codes;
    for (const DictDatabase &database : databases) {
        // "fd-eng-pol": from English into Polish.
        const QStringList parts = database.name.split(u'-');
        // Names of another form, such as "wn", are passed over. "fd-eng-pol" and "fd-deu-pol" both
        // give "pol", which is kept once.
        if (parts.size() == 3 && parts.at(0) == u"fd"_s && !codes.contains(parts.at(2)))
            codes.append(parts.at(2));
    }
    for (const QString &code : codes) {
        const bool offered = [&] {
            for (int row = 0; row < m_target->count(); ++row) {
                if (freeDictLanguage(m_target->itemData(row).toString()) == code)
                    return true;
            }
            return false;
        }();
        const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::ISO639Part2);
        // A code QLocale does not know has no name to show, so it is left out.
        if (offered || language == QLocale::AnyLanguage)
            continue;
        QString name = QLocale(language).nativeLanguageName();
        m_target->addItem(name.isEmpty() ? QLocale::languageToString(language) : name, code);
    }
    // The stored choice may be one of the languages just added, which retranslate() could not find
    // and replaced by row 0.
    m_target->setCurrentIndex(
        qMax(0, m_target->findData(SharedPreUtils::getDictTranslateTo().value_or(m_target->currentData().toString()))));
}

void LookupPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool LookupPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Escape closes the panel from any of its controls, before the screen's own Escape (which
    // stops the reading) can take it.
    const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (key && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // For ShortcutOverride, accepting makes Qt send the key on as a key press instead of
        // firing a shortcut. That press comes through here next and does the closing, so the panel
        // closes once.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LookupPanel::close()
{
    ++m_request; // an answer still coming is not shown
    hide();
    emit closed();
}

void LookupPanel::setReadingFont(const QFont &font)
{
    m_text->setFont(font);
    m_heading->setFont([&] {
        QFont bold = font;
        bold.setBold(true);
        return bold;
    }());
}

QList<QWidget *> LookupPanel::controls() const
{
    return {m_target, m_text, m_read, m_wordList, m_close};
}

QString LookupPanel::shownText() const
{
    return m_text->toPlainText();
}

// The arguments are taken by value because the coroutine goes on after its caller has: a reference
// to the caller's string could be gone after the first co_await.
QCoro::Task<> LookupPanel::lookUp(QString word, QString sentence, QString languageId)
{
    const int request = ++m_request;
    // The panel may be destroyed during a wait. Each check tests self before m_request, which
    // belongs to the panel.
    QPointer<LookupPanel> self(this);
    m_word = word;
    m_sentence = sentence;
    m_languageId = languageId;
    setVisible(true);
    m_heading->setText(word);
    m_server->clear();
    m_text->setPlainText(S::current().text_dict_looking_up(word));
    // Lets the waiting text be read aloud already; shownText() needs the text set just above.
    m_spoken = {{word, languageId}, {shownText(), interfaceLanguageId()}};
    m_text->setFocus(Qt::OtherFocusReason);

    DictClient client(SharedPreUtils::getDictServer().value_or(QString()));
    const DictAnswer definitions = co_await client.lookUp(word);
    // If lookup 2 starts while lookup 1 waits, m_request is 2 when the first answer arrives, and
    // lookup 1 ends here.
    if (!self || request != m_request)
        co_return;
    // Without a server the flag stays false, so a later lookup that reaches one still asks.
    if (!m_askedDatabases && definitions.status != DictAnswer::Status::noServer) {
        m_askedDatabases = true;
        const QList<DictDatabase> databases = co_await client.databases();
        if (!self || request != m_request)
            co_return;
        offerTargets(databases);
    }
    // Read after offerTargets(), which may just have made the stored target selectable.
    const QString target = m_target->currentData().toString();
    const QString database = translationDatabase(languageId, target);
    std::optional<DictAnswer> translation;
    if (!database.isEmpty() && definitions.status != DictAnswer::Status::noServer) {
        translation = co_await client.define(word, database);
        if (!self || request != m_request)
            co_return;
    }
    // Wanted, but none can be had: another language than the scan's, with no database for it.
    const bool translationWanted = !target.isEmpty() && !freeDictLanguage(target).isEmpty()
        && freeDictLanguage(target) != freeDictLanguage(languageId);
    // A null translation means that none was asked for: no database fits the two languages, or
    // there is no server.
    show(definitions, translation ? &*translation : nullptr, translationWanted);
}

// Fills the text before m_spoken, since shownText() reads the text back, and sends the signals
// when both are up to date. The translation goes above the definitions. The text for no
// translation also covers a request for one that failed, not just one that could not be made.
void LookupPanel::show(const DictAnswer &definitions, const DictAnswer *translation, bool translationWanted)
{
    const S &texts = S::current();
    QString html;
    const QString translationHeading = u"<h3>"_s + texts.text_dict_translation().toHtmlEscaped() + u"</h3>"_s;
    // The translating dictionary is there but has no entry: said under the heading where the word
    // has definitions, and left to the "no entry" below where it has none either.
    const bool noEntryToTranslate = translation && translation->status == DictAnswer::Status::noMatch;
    if (translation && translation->status == DictAnswer::Status::found)
        html += translationHeading + definitionsHtml(*translation);
    else if (noEntryToTranslate && definitions.status == DictAnswer::Status::found)
        html += translationHeading + paragraph(texts.text_dict_no_match(m_word));
    else if (translationWanted && !noEntryToTranslate && definitions.status != DictAnswer::Status::noServer)
        html += paragraph(texts.text_dict_no_translation());
    switch (definitions.status) {
    case DictAnswer::Status::found:
        html += definitionsHtml(definitions);
        break;
    case DictAnswer::Status::noMatch: {
        html += paragraph(texts.text_dict_no_match(m_word));
        if (!definitions.suggestions.isEmpty()) {
            html += u"<p>"_s + texts.text_dict_suggestions().toHtmlEscaped() + u"</p><ul>"_s;
            for (const QString &suggestion : definitions.suggestions) {
                QUrl link;
                link.setScheme(kSuggestionScheme);
                link.setPath(suggestion);
                // Encoded for the URL, then escaped for the attribute: "ice cream" becomes
                // "lookup:ice%20cream".
                html += u"<li><a href=\""_s + link.toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">"_s
                    + suggestion.toHtmlEscaped() + u"</a></li>"_s;
            }
            html += u"</ul>"_s;
        }
        break;
    }
    case DictAnswer::Status::noServer:
        html += paragraph(texts.text_dict_no_server(definitions.server));
        break;
    case DictAnswer::Status::failed:
        html += paragraph(texts.text_dict_failed(definitions.message));
        break;
    }
    m_text->setHtml(html);
    // Each entry pairs a text with the language to speak it in, in the order shown: the word, the
    // translation, the definitions.
    m_spoken = {{m_word, m_languageId}};
    if (definitions.status == DictAnswer::Status::found) {
        if (translation && translation->status == DictAnswer::Status::found) {
            for (const DictDefinition &definition : translation->definitions)
                m_spoken.append({spokenDefinition(definition, m_word), m_target->currentData().toString()});
        } else if (noEntryToTranslate) {
            m_spoken.append({texts.text_dict_no_match(m_word), interfaceLanguageId()});
        } else if (translationWanted) {
            m_spoken.append({texts.text_dict_no_translation(), interfaceLanguageId()});
        }
        for (const DictDefinition &definition : definitions.definitions)
            m_spoken.append(
                {spokenDefinition(definition, m_word), definitionLanguage(definition.database, m_languageId)});
    } else {
        // Messages are in the interface's language, whatever the word's own. Suggestions listed in
        // the text are read with them.
        m_spoken.append({shownText(), interfaceLanguageId()});
    }
    // The label stays empty, as lookUp() left it, when no server answered or its name is not
    // known.
    if (definitions.status != DictAnswer::Status::noServer && !definitions.server.isEmpty())
        m_server->setText(texts.text_dict_answered_by(definitions.server));
    // Sent for a word with definitions, not for one with a translation alone. The status found has
    // to mean at least one definition, as constFirst() may not be called on an empty list.
    if (definitions.status == DictAnswer::Status::found) {
        QStringList said;
        for (const DictDefinition &definition : definitions.definitions)
            said.append(definition.text.trimmed());
        if (translation && translation->status == DictAnswer::Status::found) {
            for (const DictDefinition &definition : translation->definitions)
                said.prepend(definition.text.trimmed());
        }
        emit lookedUp(m_word, m_languageId, said.join(u"\n\n"_s), definitions.definitions.constFirst().database,
                      m_sentence);
    }
    QStringList heard;
    // simplified() folds the line breaks inside a text into spaces, so that a newline in the
    // message marks the step to the next text. The message goes out whatever the status, failures
    // included.
    for (const SpokenText &text : std::as_const(m_spoken))
        heard.append(text.text.simplified());
    emit answered(heard.join(u'\n'));
}

} // namespace scrivio
