#include "save_as.h"

#include "l10n/s.h"
#include "utils/file_utils.h"
#include "utils/log_format.h"
#include "utils/logger_utils.h"
#include "utils/save_text_file.h"
#include "utils/text_fingerprint.h"
#include "utils/ui_utils.h"

#include <QCoro/QCoroSignal>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr SaveFormat kFormats[] = {SaveFormat::Txt, SaveFormat::Rtf, SaveFormat::Pdf};

// The dialog's file types, in the order of kFormats.
QStringList nameFilters()
{
    const S &texts = S::current();
    return {texts.text_file_txt(), texts.text_file_rtf(), texts.text_file_pdf()};
}

// Where the dialog starts: the exports' folder once there is one, else Documents.
QString startFolder()
{
    const QString documents = FileUtils::getFileDir();
    if (documents.isEmpty())
        return QDir::homePath();
    const QString exports = log_format::programFolder(documents);
    return QFileInfo(exports).isDir() ? exports : documents;
}

struct SaveTarget {
    QString path;
    SaveFormat format;
};

// The file the text goes to: a known suffix typed decides the format, else the file type does
// and its suffix is added.
SaveTarget saveTarget(const QString &chosen, SaveFormat chosenType)
{
    const QString suffix = u'.' + QFileInfo(chosen).suffix().toLower();
    for (const SaveFormat format : kFormats) {
        if (suffix == saveFormatSuffix(format))
            return {chosen, format};
    }
    return {chosen + saveFormatSuffix(chosenType), chosenType};
}

QString formatWord(SaveFormat format)
{
    return saveFormatSuffix(format).mid(1);
}

// Asks for the file; nothing when the user cancels or parent, and with it the dialog, goes away
// meanwhile. The dialog asks before an existing file is replaced: a name whose suffix is added
// afterwards and that is taken is offered once more, so that the user confirms that name too.
QCoro::Task<std::optional<SaveTarget>> askForTarget(QPointer<QWidget> parent)
{
    const QStringList filters = nameFilters();
    QString name = u"Scrivio %1"_s.arg(QDate::currentDate().toString(Qt::ISODate)) + saveFormatSuffix(kFormats[0]);
    QString filter = filters.first();
    QString folder = startFolder();
    const bool hadParent = !parent.isNull();
    for (;;) {
        if (hadParent && !parent)
            co_return std::nullopt;
        QPointer<QFileDialog> dialog = new QFileDialog(parent, S::current().text_save_as_title(), folder);
        dialog->setObjectName(u"saveAsDialog"_s);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filter);
        dialog->setDefaultSuffix(saveFormatSuffix(kFormats[qMax(filters.indexOf(filter), qsizetype{0})]).mid(1));
        // A name typed without a suffix gets the one of the file type chosen.
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, filters](const QString &selected) {
            if (const qsizetype index = filters.indexOf(selected); index >= 0)
                dialog->setDefaultSuffix(saveFormatSuffix(kFormats[index]).mid(1));
        });
        dialog->selectFile(name);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog)
            co_return std::nullopt;
        dialog->deleteLater();
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        const QString chosen = dialog->selectedFiles().first();
        filter = dialog->selectedNameFilter();
        const qsizetype type = qMax(filters.indexOf(filter), qsizetype{0});
        const SaveTarget target = saveTarget(chosen, kFormats[type]);
        if (target.path == chosen || !QFileInfo::exists(target.path))
            co_return target;
        name = QFileInfo(target.path).fileName();
        folder = QFileInfo(target.path).absolutePath();
    }
}

} // namespace

QCoro::Task<bool> saveTextAs(QWidget *parent, QString text, QString languageId)
{
    if (text.isEmpty()) {
        UIUtils::showToast(S::current().hint_copy_empty());
        co_return false;
    }
    const auto target = co_await askForTarget(parent);
    if (!target)
        co_return false;
    const QString path = QDir::toNativeSeparators(target->path);
    const QString word = formatWord(target->format);
    TextFingerprint line(u"'"_s);
    line += text;
    line += u"' save as "_s + word + u':' + path;
    if (target->format == SaveFormat::Pdf)
        line += u", lang:"_s + languageId;
    LoggerUtils::d(line);
    const QString error = co_await saveTextFile(target->path, target->format, text, languageId);
    if (!error.isEmpty()) {
        LoggerUtils::d(u"save as "_s + word + u" failed: "_s + error);
        UIUtils::showToast(S::current().hint_write_failed());
        co_return false;
    }
    LoggerUtils::d(u"save as "_s + word + u" success:"_s + path);
    UIUtils::showToast(S::current().text_saved_to(path));
    co_return true;
}

} // namespace scrivio
