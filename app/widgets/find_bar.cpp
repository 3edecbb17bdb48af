/*
 * Runs a search over a text area while the user types and reports the result. An edit of the field
 * or the match case box goes through search(), which starts from a remembered origin; Enter, F3
 * and the two step buttons go through step(), which starts from the area's present selection. Both
 * select a find with selectMatch() and leave the counting to the counter, whose answer comes back
 * later in counted(). open() comes first: it ties the bar to the area's present document and sets
 * the origin.
 */
#include "find_bar.h"

#include "l10n/s.h"
#include "state/match_counter.h"
#include "state/scanned_text_document.h"
#include "state/text_find.h"
#include "theme/app_theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// Tells the mark of the match from the area's other extra selections.
constexpr int kFoundMatchProperty = QTextFormat::UserProperty + 3;

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Keys the bar takes before a shortcut of the screen can: Escape closes the bar, F3 finds.
bool isBarKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape || event->key() == Qt::Key_F3;
}

} // namespace

FindBar::FindBar(QPlainTextEdit *area, QWidget *parent)
    : QWidget(parent)
    , m_area(area)
    , m_field(new QLineEdit(this))
    , m_status(new QLabel(this))
    , m_previous(new QPushButton(this))
    , m_next(new QPushButton(this))
    , m_matchCase(new QCheckBox(this))
    , m_close(new QPushButton(this))
    , m_counter(new MatchCounter(this))
{
    setObjectName(u"findBar"_s);
    setAutoFillBackground(true);
    setThemeColor(this, QPalette::Window, &ThemeColors::window);
    m_field->setObjectName(u"findField"_s);
    m_status->setObjectName(u"findStatus"_s);
    m_status->setBuddy(m_field);
    m_previous->setObjectName(u"findPrevious"_s);
    m_next->setObjectName(u"findNext"_s);
    m_matchCase->setObjectName(u"findMatchCase"_s);
    m_close->setObjectName(u"findClose"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter on another
    // control, such as the check box, could then press one of them.
    for (QPushButton *button : {m_previous, m_next, m_close})
        button->setAutoDefault(false);
    m_field->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_close);
    setTabOrder(m_field, m_previous);
    setTabOrder(m_previous, m_next);
    setTabOrder(m_next, m_matchCase);
    setTabOrder(m_matchCase, m_close);

    // textEdited, unlike textChanged, stays silent when open() fills the field with setText(), so
    // that text is searched once, not twice.
    connect(m_field, &QLineEdit::textEdited, this, &FindBar::search);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::search);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QPushButton::clicked, this, &FindBar::close);
    connect(m_counter, &MatchCounter::counted, this, &FindBar::counted);
    retranslate();
    hide();
}

void FindBar::open()
{
    watchDocument();
    const QTextCursor selected = m_area->textCursor();
    m_origin = QTextCursor(m_area->document());
    // The selection's start, not its end: with "cat" selected at 10 to 13, the search from 10
    // finds that same "cat", not the next one.
    m_origin.setPosition(selected.selectionStart());
    m_shown = selected;
    if (selected.hasSelection()) {
        // As the user reads it: a soft join inside is no character.
        const QString text = scanned_text::text(m_area->document(), selected.selectionStart(), selected.selectionEnd());
        if (!text.contains(u'\n'))
            m_field->setText(text);
    }
    show();
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Needed also when the field keeps its text from last time: the match, its mark and the count
    // are made anew.
    search();
}

void FindBar::close()
{
    m_counter->cancel();
    showMatch(QTextCursor());
    hide();
    m_area->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext()
{
    step(true);
}

void FindBar::findPrevious()
{
    step(false);
}

QString FindBar::status() const
{
    return m_status->text();
}

Qt::CaseSensitivity FindBar::caseSensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Keeps the search anchored while the user types. With the origin at 10, "c" may select a match at
// 14 to 15; "ca" is then searched from 10 again, since the caret is still where the bar put it. A
// caret elsewhere means the user moved it, and the start of the present selection becomes the new
// origin.
int FindBar::origin()
{
    const QTextCursor caret = m_area->textCursor();
    if (m_shown.isNull() || caret.position() != m_shown.position()) {
        m_origin = QTextCursor(m_area->document());
        m_origin.setPosition(caret.selectionStart());
    }
    return m_origin.position();
}

void FindBar::search()
{
    m_counter->cancel();
    const QString needle = m_field->text();
    const int from = origin();
    // An empty field puts the caret back at the origin with nothing selected, which also takes the
    // mark away.
    if (needle.isEmpty()) {
        m_match = QTextCursor();
        QTextCursor caret(m_area->document());
        caret.setPosition(from);
        selectMatch(caret);
        setFound(Found::nothingToFind, false);
        return;
    }
    // Nothing matched a beginning of this text anywhere, so nothing matches the whole of it.
    const bool extendsNotFound = !m_notFoundText.isEmpty() && needle.startsWith(m_notFoundText)
        && (caseSensitivity() == Qt::CaseSensitive || m_notFoundCase == Qt::CaseInsensitive);
    // The case of the failed search matters: a text not found with case ignored is not there in
    // exact case either, but one missing in exact case may turn up once case is ignored, so that
    // is searched again.
    const QTextCursor match =
        extendsNotFound ? QTextCursor() : scanned_text::findNext(m_area->document(), needle, from, caseSensitivity());
    if (match.isNull()) {
        showNotFound(needle);
        setFound(Found::notFound, true);
        return;
    }
    selectMatch(match);
    m_tellCount = true;
    recount();
}

// Starts from the area's own selection, so a caret the user has moved counts here too. Forward
// starts at the selection's end and backward at its start, or the current match would be found
// again at once: with "cat" at 10 to 13, next looks from 13 and previous back from 10.
void FindBar::step(bool forward)
{
    const QString needle = m_field->text();
    if (needle.isEmpty())
        return;
    m_counter->cancel();
    const QTextCursor caret = m_area->textCursor();
    const QTextCursor match = forward
        ? scanned_text::findNext(m_area->document(), needle, caret.selectionEnd(), caseSensitivity())
        : scanned_text::findPrevious(m_area->document(), needle, caret.selectionStart(), caseSensitivity());
    if (match.isNull()) {
        showNotFound(needle);
        m_told.clear(); // told again: the user asked
        setFound(Found::notFound, true);
        return;
    }
    m_origin = QTextCursor(m_area->document());
    m_origin.setPosition(match.selectionStart());
    selectMatch(match);
    // Forgets the last announcement so that the same status is told again: with a single match,
    // each step ends in the same count.
    m_told.clear();
    m_tellCount = true;
    recount();
}

void FindBar::selectMatch(const QTextCursor &match)
{
    if (!match.hasSelection()) {
        m_match = QTextCursor();
    } else {
        m_match = match;
        m_notFoundText.clear();
    }
    m_area->setTextCursor(match);
    m_area->ensureCursorVisible();
    m_shown = m_area->textCursor();
    showMatch(m_match);
}

void FindBar::showMatch(const QTextCursor &match)
{
    // The area draws its selection only while it has the focus, which stays in the bar: the
    // match is also marked as an extra selection, in the selection's colours, until the bar closes.
    QList<QTextEdit::ExtraSelection> selections = m_area->extraSelections();
    selections.removeIf(
        [](const QTextEdit::ExtraSelection &selection) { return selection.format.hasProperty(kFoundMatchProperty); });
    if (!match.isNull() && match.hasSelection()) {
        QTextEdit::ExtraSelection found;
        found.cursor = match;
        found.format.setBackground(appColors().selection);
        found.format.setForeground(appColors().selectionText);
        found.format.setProperty(kFoundMatchProperty, true);
        selections.append(found);
    }
    m_area->setExtraSelections(selections);
}

// Remembers the text and its case, which lets search() skip a longer text, and puts the caret back
// at the origin. m_origin is still null where a step fails before open() or a search has set it;
// the start of the area's selection serves then.
void FindBar::showNotFound(const QString &needle)
{
    m_notFoundText = needle;
    m_notFoundCase = caseSensitivity();
    m_match = QTextCursor();
    QTextCursor caret(m_area->document());
    caret.setPosition(m_origin.isNull() ? m_area->textCursor().selectionStart() : m_origin.position());
    m_area->setTextCursor(caret);
    m_shown = m_area->textCursor();
}

void FindBar::recount()
{
    if (m_match.isNull())
        return;
    setFound(Found::counting, false);
    m_counter->start(m_area->document(), m_field->text(), caseSensitivity(), m_match.selectionStart());
}

// Leaves m_tellCount as it is, so a recount caused by an edit is shown without being announced,
// unless a count still to be announced was under way.
void FindBar::documentChanged()
{
    // The text may now hold what was not found, and the count may be another: counted anew,
    // the count shown meanwhile.
    m_notFoundText.clear();
    if (isVisible() && !m_match.isNull() && (m_found == Found::counted || m_found == Found::counting))
        m_counter->start(m_area->document(), m_field->text(), caseSensitivity(), m_match.selectionStart());
}

// The numbers are stored first, as setFound() builds the status from them. m_tellCount is used up
// here, so a recount after a later edit stays silent.
void FindBar::counted(int current, int total)
{
    m_current = current;
    m_total = total;
    setFound(total > 0 ? Found::counted : Found::notFound, m_tellCount);
    m_tellCount = false;
}

// Announces a status only when asked to and when it differs from the one announced last: after
// "xq" is not found, typing on to "xqz" says nothing new. Counting and nothingToFind leave the
// status empty, which is not announced.
void FindBar::setFound(Found found, bool tell)
{
    m_found = found;
    const S &texts = S::current();
    QString status;
    if (found == Found::counted)
        status = texts.text_find_count(m_current, m_total);
    else if (found == Found::notFound)
        status = texts.text_find_not_found();
    m_status->setText(status);
    // Not found also in what a screen reader says of the field, not only in the label beside it.
    m_field->setAccessibleDescription(found == Found::notFound ? status : QString());
    if (tell && !status.isEmpty() && status != m_told) {
        m_told = status;
        emit announce(status);
    }
}

// The area may have been given another document since the bar was last opened; the remembered
// failed text says nothing about that one.
void FindBar::watchDocument()
{
    if (m_watched == m_area->document())
        return;
    disconnect(m_watch);
    m_watched = m_area->document();
    m_watch = connect(m_watched, &QTextDocument::contentsChanged, this, &FindBar::documentChanged);
    m_notFoundText.clear();
}

// Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press instead of firing a
// shortcut; keyPressEvent() then acts on it.
bool FindBar::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isBarKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Enter is caught at the field alone, so on the buttons it keeps its usual meaning. Returning true
// keeps the press from the line edit.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        step(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FindBar::retranslate()
{
    const S &texts = S::current();
    m_field->setAccessibleName(texts.text_find());
    m_field->setPlaceholderText(texts.text_find());
    m_previous->setText(texts.text_find_previous());
    m_previous->setAccessibleName(texts.text_find_previous());
    m_next->setText(texts.text_find_next());
    m_next->setAccessibleName(texts.text_find_next());
    m_matchCase->setText(texts.text_find_match_case());
    m_matchCase->setAccessibleName(texts.text_find_match_case());
    m_close->setText(texts.text_find_close());
    m_close->setAccessibleName(texts.text_find_close());
    setFound(m_found, false);
}

} // namespace scrivio
