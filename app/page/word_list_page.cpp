/*
 * Lists the words of a ScanLibrary and lets the user search, export, delete and restore them.
 * Edits to the search, deletion, undo and a language change end in showWords, which runs the query
 * and fills m_shown and the list widget together, row for row. That pairing is what lets chosen
 * turn selected rows back into entries for export and deletion. The library is looked up in
 * initState, and until then the list stays empty.
 */
#include "word_list_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/word_list_export.h"
#include "utils/checked_write.h"
#include "utils/file_utils.h"
#include "utils/log_format.h"
#include "utils/private_files.h"
#include "utils/ui_utils.h"
#include "widgets/action_button.h"
#include "widgets/title_bar.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// As many words as a glossary holds; the list shows them all at once.
constexpr int kMostWords = 5000;

} // namespace

WordListPage::WordListPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_status(new QLabel(this))
    , m_exportTxt(actionButton(u"wordsExportTxt"_s, this))
    , m_exportCsv(actionButton(u"wordsExportCsv"_s, this))
    , m_delete(actionButton(u"wordsDelete"_s, this))
    , m_undo(actionButton(u"wordsUndo"_s, this))
    , m_typing(new QTimer(this))
{
    setObjectName(u"wordListPage"_s);
    setAutoFillBackground(true);
    m_search->setObjectName(u"wordsSearch"_s);
    m_search->setClearButtonEnabled(true);
    m_list->setObjectName(u"wordsList"_s);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setWordWrap(true);
    m_list->setSpacing(4);
    m_list->setFrameShape(QFrame::NoFrame);
    m_status->setObjectName(u"wordsStatus"_s);
    m_undo->hide();
    // Each edit restarts this one-shot timer, so a query runs once typing has paused for 200 ms:
    // keys at 0, 150 and 300 ms give a single query at about 500 ms.
    m_typing->setSingleShot(true);
    m_typing->setInterval(200);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    auto *search = new QVBoxLayout;
    search->setContentsMargins(16, 8, 16, 8);
    search->addWidget(m_search);
    layout->addLayout(search);
    auto *list = new QVBoxLayout;
    list->setContentsMargins(16, 0, 16, 0);
    list->addWidget(m_list);
    layout->addLayout(list, 1);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 4, 16, 8);
    actions->setSpacing(8);
    actions->addWidget(m_status, 1);
    for (QWidget *action : {m_exportTxt, m_exportCsv, m_delete, m_undo})
        actions->addWidget(action);
    layout->addLayout(actions);
    setFocusOrder({m_titleBar->backButton(), m_search, m_list, m_exportTxt, m_exportCsv, m_delete, m_undo});

    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    connect(m_search, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    connect(m_typing, &QTimer::timeout, this, &WordListPage::showWords);
    connect(m_exportTxt, &QPushButton::clicked, this, [this] { exportWords(false); });
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportWords(true); });
    connect(m_delete, &QPushButton::clicked, this, &WordListPage::deleteChosen);
    // The restored words reappear through a new query, so one that doesn't match the current
    // search is back in the library but not in the list.
    connect(m_undo, &QPushButton::clicked, this, [this] {
        if (m_library && m_library->restoreWords(m_removed))
            m_removed.clear();
        m_undo->hide();
        showWords();
    });
}

void WordListPage::initState()
{
    // Must come before retranslate, which ends in showWords and would find no library to query.
    m_library = provider<ScanLibrary>();
    retranslate();
}

void WordListPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

void WordListPage::retranslate()
{
    const S &texts = S::current();
    m_titleBar->setTitle(texts.title_word_list());
    setAccessibleName(texts.title_word_list());
    m_search->setPlaceholderText(texts.text_search_words());
    m_search->setAccessibleName(texts.text_search_words());
    m_list->setAccessibleName(texts.title_word_list());
    m_exportTxt->setText(texts.text_word_list_export_txt());
    m_exportCsv->setText(texts.text_word_list_export_csv());
    m_delete->setText(texts.text_history_delete());
    m_undo->setText(texts.text_history_undo());
    // The status line holds translated text too, so the list is queried again; this also drops the
    // selection.
    showWords();
}

void WordListPage::showWords()
{
    // A direct call, such as after a deletion, may come while an edit is still waiting. Stopping
    // the timer avoids a second query that would clear a selection made in between.
    m_typing->stop();
    m_list->clear();
    m_shown = m_library ? m_library->words(m_search->text().trimmed(), std::nullopt, kMostWords) : QList<WordEntry>();
    for (const WordEntry &entry : m_shown) {
        // The word, then the first line of what the dictionary says; all of it for the screen reader.
        const QString first = entry.definition.section(u'\n', 0, 0).trimmed();
        // Passing the list as parent appends the item and gives the list ownership, so the clear()
        // above deletes it on the next run. For the word "apple" defined as "a fruit", then
        // "round" on a second line, the row reads "apple — a fruit".
        auto *item = new QListWidgetItem(entry.word + u" — "_s + first, m_list);
        item->setData(Qt::AccessibleTextRole, QString(entry.word + u": "_s + entry.definition));
        item->setToolTip(entry.sentence);
    }
    // Trimmed like the query, so a search of spaces alone counts as none and an empty result then
    // reads as an empty glossary, not as a failed search.
    const bool searched = !m_search->text().trimmed().isEmpty();
    m_status->setText(m_shown.isEmpty()
                          ? (searched ? S::current().text_history_no_results() : S::current().text_word_list_empty())
                          : QString());
}

// Walks the rows in order instead of asking for the selected items, whose order Qt doesn't
// promise, so an export follows the list. The row number is the index into m_shown.
QList<WordEntry> WordListPage::chosen() const
{
    QList<WordEntry> entries;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected() && row < m_shown.size())
            entries.append(m_shown.at(row));
    }
    return entries;
}

// With 40 words shown and 3 selected it writes 3; with none selected it writes the 40, which are
// those matching the last query.
void WordListPage::exportWords(bool csv)
{
    // The chosen words, or all of them shown.
    const QList<WordEntry> entries = chosen().isEmpty() ? m_shown : chosen();
    if (entries.isEmpty()) {
        UIUtils::showToast(S::current().hint_copy_empty());
        return;
    }
    const QString documents = FileUtils::getFileDir();
    // The name is made of the translated title and the day, so a second export of the same format
    // on that day, in the same language, goes to the same path.
    const QString name = S::current().title_word_list() + u' ' + QDate::currentDate().toString(Qt::ISODate)
        + (csv ? u".csv"_s : u".txt"_s);
    // Without a documents folder the path stays empty, and both the folder and the write are
    // skipped.
    const QString path = documents.isEmpty() ? QString() : QDir(log_format::programFolder(documents)).filePath(name);
    if (!path.isEmpty())
        makePrivateFolder(QFileInfo(path).absolutePath());
    const CheckedWrite written =
        path.isEmpty() ? CheckedWrite{} : writeChecked(path, csv ? wordsAsCsv(entries) : wordsAsText(entries));
    UIUtils::showToast(written.written ? S::current().text_saved_to(QDir::toNativeSeparators(path))
                                       : S::current().hint_write_failed());
}

// Unlike an export, an empty selection means nothing here, not everything shown.
void WordListPage::deleteChosen()
{
    const QList<WordEntry> entries = chosen();
    if (!m_library || entries.isEmpty())
        return;
    QList<qint64> ids;
    for (const WordEntry &entry : entries)
        ids.append(entry.id);
    // Replaces what an earlier deletion left, so undo reaches back one step: after deleting 3
    // words and then 2, it offers only the 2. The ids were collected from copies of the entries,
    // so the refresh below can safely replace m_shown.
    m_removed = m_library->removeWords(ids);
    m_undo->setVisible(!m_removed.isEmpty());
    showWords();
}

} // namespace scrivio
