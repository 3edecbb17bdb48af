/*
 * Shows the library's scans through a filtering model and acts on the rows selected in it. The
 * constructor builds and connects the widgets; the library and the model come with initState(), so
 * code that an event may reach earlier tests m_model or m_library first. A search sets a new
 * filter on the model and redoes the status line. A deletion, an undo and a change in the library
 * reload the model, refill the two filter lists and redo the status, in that order. The actions
 * take their scans from chosen(), which reads the selection afresh, so no copy of it has to be
 * kept in step.
 */
#include "history_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "page/save_as.h"
#include "state/history_model.h"
#include "theme/app_theme.h"
#include "utils/ui_utils.h"
#include "widgets/action_button.h"
#include "widgets/announcer.h"
#include "widgets/history_delegate.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// How long the keys in the search field are quiet before the history is searched.
constexpr int kSearchDelayMs = 200;

} // namespace

// The initialisers run in the order in which the header declares the members, and each child gets
// the page as its parent, which deletes it with the page.
HistoryPage::HistoryPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_search(new QLineEdit(this))
    , m_dayLabel(new QLabel(this))
    , m_day(new QComboBox(this))
    , m_languageLabel(new QLabel(this))
    , m_language(new QComboBox(this))
    , m_list(new QListView(this))
    , m_status(new QLabel(this))
    , m_insert(actionButton(u"historyInsert"_s, this))
    , m_copy(actionButton(u"historyCopy"_s, this))
    , m_read(actionButton(u"historyRead"_s, this))
    , m_delete(actionButton(u"historyDelete"_s, this))
    , m_export(actionButton(u"historyExport"_s, this))
    , m_deleted(new QLabel(this))
    , m_undo(actionButton(u"historyUndo"_s, this))
    , m_typing(new QTimer(this))
{
    setObjectName(u"historyPage"_s);
    setAutoFillBackground(true);
    m_search->setObjectName(u"historySearch"_s);
    m_search->setClearButtonEnabled(true);
    m_day->setObjectName(u"historyDay"_s);
    m_language->setObjectName(u"historyLanguage"_s);
    m_dayLabel->setBuddy(m_day);
    m_languageLabel->setBuddy(m_language);
    m_list->setObjectName(u"historyList"_s);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    // A view does not take ownership of its delegate; having the list as parent is what deletes
    // it.
    m_list->setItemDelegate(new HistoryDelegate(m_list));
    // The filter sees the list's keys before the list does. It is installed on the list alone, so
    // Copy, Delete, Undo and Return keep their usual meaning in the search field.
    m_list->installEventFilter(this);
    setThemeColor(m_list, QPalette::Base, &ThemeColors::window);
    m_status->setObjectName(u"historyStatus"_s);
    m_status->setWordWrap(true);
    m_deleted->setObjectName(u"historyDeleted"_s);
    m_deleted->hide();
    m_undo->hide();
    m_typing->setSingleShot(true);
    m_typing->setInterval(kSearchDelayMs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    auto *filters = new QGridLayout;
    filters->setContentsMargins(16, 8, 16, 8);
    // The search field spans the four columns; below it the two lists, in columns 1 and 3, share
    // the spare width equally.
    filters->addWidget(m_search, 0, 0, 1, 4);
    filters->addWidget(m_dayLabel, 1, 0);
    filters->addWidget(m_day, 1, 1);
    filters->addWidget(m_languageLabel, 1, 2);
    filters->addWidget(m_language, 1, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setHorizontalSpacing(12);
    filters->setVerticalSpacing(8);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    auto *status = new QVBoxLayout;
    status->setContentsMargins(16, 4, 16, 4);
    status->addWidget(m_status);
    layout->addLayout(status);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 4, 16, 8);
    actions->setSpacing(8);
    for (QWidget *action : {m_insert, m_copy, m_read, m_delete, m_export})
        actions->addWidget(action);
    // The stretch pushes the deletion's message and its Undo button to the far end of the row.
    actions->addStretch();
    actions->addWidget(m_deleted);
    actions->addWidget(m_undo);
    layout->addLayout(actions);
    // Undo has its place in the order although it starts hidden: Tab passes over hidden widgets.
    setFocusOrder({m_titleBar->backButton(), m_search, m_day, m_language, m_list, m_insert, m_copy, m_read, m_delete,
                   m_export, m_undo});

    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    // start() on a running timer begins the wait again, so a word typed with 100 ms between its
    // keys is searched once, 200 ms after the last key.
    connect(m_search, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    // Return does not wait for the timer; search() stops it, so the same text is not searched a
    // second time.
    connect(m_search, &QLineEdit::returnPressed, this, &HistoryPage::search);
    connect(m_typing, &QTimer::timeout, this, &HistoryPage::search);
    // activated comes from the user's choice and not from setCurrentIndex(), so fillFilters() can
    // rebuild both lists without starting a search.
    connect(m_day, &QComboBox::activated, this, &HistoryPage::search);
    connect(m_language, &QComboBox::activated, this, &HistoryPage::search);
    connect(m_insert, &QPushButton::clicked, this, [this] {
        if (const QString text = chosenText(); !text.isEmpty())
            emit insertRequested(text);
    });
    connect(m_copy, &QPushButton::clicked, this, &HistoryPage::copyChosen);
    connect(m_read, &QPushButton::clicked, this, [this] {
        if (const QString text = chosenText(); !text.isEmpty())
            emit readRequested(text);
    });
    connect(m_delete, &QPushButton::clicked, this, &HistoryPage::deleteChosen);
    connect(m_export, &QPushButton::clicked, this, [this] {
        // Under a name and in a format the user chooses; a PDF in the font of the first scan's language.
        const QList<LibraryScan> scans = chosen();
        if (!scans.isEmpty())
            saveTextAs(this, chosenText(),
                       scans.constFirst().languageId.isEmpty() ? u"en-US"_s : scans.constFirst().languageId);
    });
    connect(m_undo, &QPushButton::clicked, this, &HistoryPage::undoDelete);
}

// The model is made even when no library is provided; the functions that need the library test
// m_library themselves.
void HistoryPage::initState()
{
    m_library = provider<ScanLibrary>();
    m_model = new HistoryModel(m_library, this);
    // setModel() gives the view a new selection model, so the connection to selectionModel() below
    // has to come after it.
    m_list->setModel(m_model);
    const auto chosenChanged = [this] {
        const bool any = !chosen().isEmpty();
        for (QWidget *action : {m_insert, m_copy, m_read, m_delete, m_export})
            action->setEnabled(any);
    };
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, chosenChanged);
    // A reset empties the selection without a selectionChanged signal. Without this connection the
    // action buttons would stay enabled with nothing chosen.
    connect(m_model, &QAbstractItemModel::modelReset, this, chosenChanged);
    chosenChanged();
    if (m_library) {
        // A scan that comes while the screen is open shows at once, unless the user has chosen
        // scans to act on.
        connect(m_library, &ScanLibrary::changed, this, [this] {
            // With rows chosen the signal is passed over, not remembered: the list stays as it is
            // until something else reloads it.
            if (chosen().isEmpty()) {
                m_model->reload();
                fillFilters();
                showStatus();
            }
        });
    }
    // Comes last because it also fills the filter lists and the status, which read the library and
    // the model set above.
    retranslate();
}

void HistoryPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

bool HistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the list's own handling; the keys not named here go on to
    // it.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyChosen();
            return true;
        }
        if (key->matches(QKeySequence::Delete)) {
            deleteChosen();
            return true;
        }
        if (key->matches(QKeySequence::Undo)) {
            undoDelete();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // click() does nothing on a disabled button, so Return has no effect while no scan is
            // chosen.
            m_insert->click();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void HistoryPage::retranslate()
{
    const S &texts = S::current();
    m_titleBar->setTitle(texts.title_history());
    setAccessibleName(texts.title_history());
    m_search->setPlaceholderText(texts.text_search_scans());
    m_search->setAccessibleName(texts.text_search_scans());
    m_dayLabel->setText(texts.text_history_day());
    m_day->setAccessibleName(texts.text_history_day());
    m_languageLabel->setText(texts.text_history_language());
    m_language->setAccessibleName(texts.text_history_language());
    m_list->setAccessibleName(texts.title_history());
    m_insert->setText(texts.text_history_insert());
    m_copy->setText(texts.text_history_copy());
    m_read->setText(texts.text_read_aloud());
    m_delete->setText(texts.text_history_delete());
    m_export->setText(texts.text_history_export());
    m_undo->setText(texts.text_history_undo());
    fillFilters();
    showStatus();
}

void HistoryPage::fillFilters()
{
    const S &texts = S::current();
    // Both choices have to be read before clear(), which drops them with the items. The first
    // entry of each list carries no data, which is how search() recognises "any".
    const QVariant day = m_day->currentData();
    const QVariant language = m_language->currentData();
    m_day->clear();
    m_day->addItem(texts.text_history_any_day());
    m_language->clear();
    m_language->addItem(texts.text_history_any_language());
    if (m_library) {
        const QDate today = QDate::currentDate();
        for (const QDate &each : m_library->days())
            m_day->addItem(HistoryModel::dayName(each, today), each);
        for (const QString &each : m_library->languages())
            m_language->addItem(each, each);
    }
    // findData() gives -1 for a value that is not in the new list; qMax turns that into 0, the
    // entry without a filter.
    m_day->setCurrentIndex(qMax(0, m_day->findData(day)));
    m_language->setCurrentIndex(qMax(0, m_language->findData(language)));
}

void HistoryPage::search()
{
    m_typing->stop();
    if (!m_model)
        return;
    ScanFilter filter;
    filter.query = m_search->text().trimmed();
    // The "any day" entry has no data and converts to an invalid date, so filter.day stays unset.
    // In the same way "any language" becomes an empty languageId.
    if (const QDate day = m_day->currentData().toDate(); day.isValid())
        filter.day = day;
    filter.languageId = m_language->currentData().toString();
    m_model->setFilter(filter);
    // Counting all the scans found takes longer than their first page: the list shows first,
    // then the count, which is also heard.
    QTimer::singleShot(0, this, [this, filter] {
        // The filter was captured by value, so it can be compared with the one the model holds by
        // now. The page is the timer's context object: if it is gone, the call is dropped.
        if (!m_model || m_model->filter().query != filter.query)
            return; // another search came meanwhile
        showStatus();
        if (auto *announcer = provider<Announcer>())
            announcer->announce(m_status->text());
    });
}

void HistoryPage::showStatus()
{
    const S &texts = S::current();
    if (!m_model || !m_library) {
        m_status->setText(texts.text_history_empty());
        return;
    }
    // Counts with the model's filter, not with what the widgets show, so the number belongs to the
    // rows on screen even while the user is still typing.
    const ScanFilter &filter = m_model->filter();
    const bool filtered = !filter.query.isEmpty() || filter.day || !filter.languageId.isEmpty();
    const int found = m_library->count(filter);
    // Four cases: none found with a filter gives "no results", none without one "empty"; 12 found
    // with a filter gives the count of 12, and without one the text is empty and the label is
    // hidden.
    if (found == 0)
        m_status->setText(filtered ? texts.text_history_no_results() : texts.text_history_empty());
    else
        m_status->setText(filtered ? texts.text_history_results(found) : QString());
    m_status->setVisible(!m_status->text().isEmpty());
}

// Empty before initState() has set a model. The order of the scans, and so of the joined text, is
// the one scansAt() returns.
QList<LibraryScan> HistoryPage::chosen() const
{
    return m_model && m_list->selectionModel() ? m_model->scansAt(m_list->selectionModel()->selectedIndexes())
                                               : QList<LibraryScan>();
}

QString HistoryPage::chosenText() const
{
    // Joined as the text area joins scans: each ends in its own space or line break.
    QString text;
    for (const LibraryScan &scan : chosen())
        text += scan.text;
    return text;
}

void HistoryPage::copyChosen()
{
    const QString text = chosenText();
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    UIUtils::showToast(S::current().hint_copy_success());
}

void HistoryPage::deleteChosen()
{
    const QList<LibraryScan> scans = chosen();
    if (!m_library || scans.isEmpty())
        return;
    QList<qint64> ids;
    for (const LibraryScan &scan : scans)
        ids.append(scan.id);
    // Holds what remove() returned, not what was selected, and replaces the deletion before it:
    // one step can be undone.
    m_removed = m_library->remove(ids);
    m_list->clearSelection();
    m_model->reload();
    fillFilters();
    showStatus();
    m_deleted->setText(S::current().text_history_deleted(int(m_removed.size())));
    m_deleted->setVisible(!m_removed.isEmpty());
    m_undo->setVisible(!m_removed.isEmpty());
    if (auto *announcer = provider<Announcer>())
        announcer->announce(m_deleted->text());
    // Clearing the selection disabled the action buttons, possibly the one just clicked, so the
    // focus is put back on the list.
    m_list->setFocus();
}

void HistoryPage::undoDelete()
{
    if (!m_library || m_removed.isEmpty())
        return;
    // When restore() returns false the scans stay in m_removed. The button is hidden all the same,
    // but the Undo key in the list calls this function directly and can try again.
    if (m_library->restore(m_removed))
        m_removed.clear();
    m_deleted->hide();
    m_undo->hide();
    m_model->reload();
    fillFilters();
    showStatus();
    m_list->setFocus();
}

} // namespace scrivio
