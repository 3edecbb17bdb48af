/*
 * Offers three quick exports and a "save as", both working on the text the provider holds at the
 * moment of the click. The index 0, 1, 2 ties together the icons, m_entries, the texts, the keys
 * and the branches of _onTabTapped(), so a change of order has to be made in all of them. Both
 * ways take the PDF's language from pdfLanguageId() but differ when it has none: the quick PDF
 * reports a failed write, while "save as" goes on with "en-US".
 */
#include "home_bottom_nav_widget.h"

#include "home_keys.h"

#include "l10n/s.h"
#include "save_as.h"
#include "state/ble_result_provider.h"
#include "state/language_choice.h"
#include "utils/file_utils.h"
#include "utils/logger_utils.h"
#include "utils/pdf_document.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/asset_images.h"
#include "widgets/highlight_tool_button.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

const char *const kIcons[] = {"assets/images/ic_list_txt_n.png", "assets/images/ic_list_word_n.png",
                              "assets/images/ic_list_pdf_n.png"};

// The recognition language the PDF is set for: the stored scan language, "en-US" when none
// is stored; nothing when the stored record cannot be read.
std::optional<QString> pdfLanguageId()
{
    // No value and an empty string are different answers: the first ends the function without a
    // language, the second means that no choice is stored and gives the default.
    const auto stored = SharedPreUtils::getScanLanguage();
    if (!stored)
        return std::nullopt;
    if (stored->isEmpty())
        return u"en-US"_s;
    const auto choice = LanguageChoice::fromJson(*stored);
    if (!choice) {
        LoggerUtils::d(u"read scan language failed: "_s + *stored);
        return std::nullopt;
    }
    return choice->id;
}

} // namespace

HomeBottomNavWidget::HomeBottomNavWidget(BLEResultProvider *text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(u"exportBar"_s);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    const auto addEntry = [this, layout](const QString &name, const char *icon) {
        auto *entry = new HighlightToolButton(this);
        entry->setObjectName(name);
        entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        entry->setIcon(QIcon(assetPixmap(QString::fromLatin1(icon), QSize(24, 24))));
        entry->setIconSize(QSize(24, 24));
        entry->setAutoRaise(true);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(entry);
        return entry;
    };
    for (int index = 0; index < 3; ++index) {
        auto *entry = addEntry(u"exportEntry%1"_s.arg(index), kIcons[index]);
        // The task returned is dropped on purpose of use: a QCoro coroutine starts at once and
        // runs on without its Task object.
        connect(entry, &QToolButton::clicked, this, [this, index] { _onTabTapped(index); });
        m_entries.append(entry);
    }
    m_saveAs = addEntry(u"saveAsEntry"_s, "assets/images/ic_list_save_n.png");
    connect(m_saveAs, &QToolButton::clicked, this, [this] { _onSaveAsTapped(); });
    // Has to follow the creation of the buttons, since it writes to m_entries[0] to [2] and to
    // m_saveAs.
    retranslate();
    // m_selectedIndex starts at 0, so the first entry is highlighted before anything has been
    // exported.
    showSelection();
}

void HomeBottomNavWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HomeBottomNavWidget::retranslate()
{
    const S &texts = S::current();
    m_entries[0]->setText(texts.text_txt());
    m_entries[1]->setText(texts.text_word());
    m_entries[2]->setText(texts.text_pdf());
    // Each entry's key (the home screen's) shown on hover and heard after the hint.
    using namespace home_keys;
    const QKeySequence keys[] = {kExportTxt, kExportWord, kExportPdf};
    for (int index = 0; index < m_entries.size(); ++index) {
        m_entries[index]->setToolTip(withKey(m_entries[index]->text(), keys[index]));
        m_entries[index]->setAccessibleDescription(texts.text_export_hint() + u' '
                                                   + texts.text_shortcut(keyText(keys[index])));
    }
    m_saveAs->setText(texts.text_save_as());
    m_saveAs->setToolTip(withKey(texts.text_save_as(), kSaveAs));
    m_saveAs->setAccessibleDescription(texts.text_shortcut(keyText(kSaveAs)));
}

void HomeBottomNavWidget::placeInTabOrderAfter(QWidget *previous)
{
    // Each call puts its second widget right after its first, so previous moves along and builds
    // the chain: previous, the three entries, then "save as".
    for (HighlightToolButton *entry : std::as_const(m_entries)) {
        QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
    QWidget::setTabOrder(previous, m_saveAs);
}

void HomeBottomNavWidget::showSelection()
{
    for (int index = 0; index < m_entries.size(); ++index)
        m_entries[index]->setHighlighted(index == m_selectedIndex);
}

QCoro::Task<> HomeBottomNavWidget::_onTabTapped(int index)
{
    const QString content = m_text->text();
    if (content.isEmpty()) {
        UIUtils::showToast(S::current().hint_copy_empty());
        co_return;
    }
    // The highlight moves before the file is written, so it stays on this entry even if the
    // writing fails. With no text it does not move, as the function has returned by then.
    m_selectedIndex = index;
    showSelection();

    QString path;
    // Only the PDF branch can change this. It is still 0 after a failed TXT or RTF, or when no PDF
    // language could be read, and the general message is shown then.
    int tooLongPages = 0;
    if (index == 0) {
        path = FileUtils::textToTXT(content);
    } else if (index == 1) {
        path = FileUtils::textToRTF(content);
    } else if (const auto languageId = pdfLanguageId()) {
        path = FileUtils::textToPDF(*languageId, content, &tooLongPages);
    }
    if (path.isEmpty()) {
        // A text too long for a PDF is told why: shortening it helps, trying again does not.
        UIUtils::showToast(tooLongPages > 0 ? S::current().text_pdf_too_long(tooLongPages, PdfLayout::kMaxPages)
                                            : S::current().hint_write_failed());
        co_return;
    }
    LoggerUtils::d(u"isAndroid:false, isIOS:false, isMacOS:false, isWindows:true"_s);
    // After this wait only the local path and static functions are used, no member, because the
    // bar may have gone while the file was being opened.
    const bool opened = co_await FileUtils::openFile(path);
    if (!opened)
        UIUtils::showToast(S::current().hint_write_success(QDir::toNativeSeparators(path)));
}

QCoro::Task<bool> HomeBottomNavWidget::_onSaveAsTapped()
{
    // The dialog is the bar's child: it goes when the screen goes.
    co_return co_await saveTextAs(this, m_text->text(), pdfLanguageId().value_or(u"en-US"_s));
}

} // namespace scrivio
