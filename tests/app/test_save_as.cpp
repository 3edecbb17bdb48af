/*
 * Drives saveTextAs through Qt's own file dialog and checks the files it leaves, the toasts it
 * shows and the answer it gives. A call opens the dialog and hands back a task; the helpers find
 * the dialog, fill it in and press Save, and QCoro::waitFor turns the event loop until the task
 * ends. Each test starts with new temporary folders, a new parent window and an empty list of
 * toasts. PDFs are read back with the command line tools pdftotext, pdfinfo and pdffonts, and
 * failing writes are brought about by limiting the target folder.
 */
#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "page/home_bottom_nav_widget.h"
#include "page/save_as.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/qt_preference_store.h"
#include "small_disk.h"
#include "state/ble_result_provider.h"
#include "utils/file_utils.h"
#include "utils/rtf_document.h"
#include "utils/sentences.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace scrivio;

Q_DECLARE_METATYPE(scrivio::test::SmallDisk::Kind)

namespace {

// The order is that of the dialog's file types: choose() uses the value as an index into its list
// of filters.
enum class Format { Txt, Rtf, Pdf };
enum class Failure { FullTmpfs, FileSizeLimit, ReadOnly };

// A program that cannot start, takes over a minute or exits with an error gives a text in angle
// brackets instead of output, so the caller's comparison fails and shows the reason.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the PDF says, blanks folded: the text's sentences, each on a line of its own.
QString pdfWords(const QString &path)
{
    // The "-" sends the text to standard output. Folding turns line ends and page breaks into
    // single blanks, so the layout does not matter to a comparison.
    return run(u"pdftotext"_s, {path, u"-"_s}).simplified();
}

int pdfPages(const QString &path)
{
    const QString info = run(u"pdfinfo"_s, {path});
    // Where pdfinfo failed nothing is captured, and the count is 0.
    return QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt();
}

// Sentences "Line 0001." to "Line <count>.", each a line of the PDF, each found once.
QString numberedLines(int count)
{
    QStringList lines;
    for (int number = 1; number <= count; ++number)
        lines.append(u"Line %1."_s.arg(number, 4, 10, QChar(u'0')));
    return lines.join(u' ');
}

// About n A4 pages of text, more than a few kilobytes in every format.
QString pagesOfText(int pages)
{
    // The sentence has 51 characters with its blank, so a page is 3060 of them and three pages are
    // 9180.
    return u"Scanning pens read printed lines and send them on. "_s.repeated(qsizetype{60} * pages);
}

// A folder nobody may write to, root included where this process may mount: a tmpfs mounted
// on it and made read-only once the files put in before are there.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder)
        : m_folder(std::move(folder))
    {
        // Permission bits stop an ordinary user, so no mount is needed. They do not stop root, who
        // gets the tmpfs below.
        if (geteuid() != 0)
            return;
        // The mount hides what the folder held before, so files meant to be in it have to be
        // written after construction and before makeReadOnly().
        if (mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=1m") == 0)
            m_mounted = true;
        else
            m_unavailable = u"cannot mount a tmpfs: "_s + QString::fromLocal8Bit(strerror(errno));
    }
    // Undoes whichever way was taken, so that the temporary folder underneath can be removed.
    // MNT_DETACH takes the mount away even while a file on it is still open.
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy would undo the same mount or permissions a second time.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Empty when the folder can be used, otherwise the reason to skip the test.
    QString unavailable() const { return m_unavailable; }

    bool makeReadOnly()
    {
        if (!m_mounted)
            return QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        // A remount changes the flags of the mount already there and keeps its files, where a new
        // mount would cover them.
        return mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString m_folder;
    QString m_unavailable;
    bool m_mounted = false;
};

} // namespace

class TestSaveAs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt's own dialog, which a test can fill in; the platform's is another process.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        QVERIFY(m_target.emplace().isValid());
        QVERIFY(m_settings.emplace().isValid());
        // The services are registered before the window exists, with documents and settings in
        // temporary folders, so the user's own are not touched.
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_registry.add<platform::AssetBundle>(
            std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_settings->filePath(u"settings.ini"_s))));
        m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_toasts.clear();
        UIUtils::setToastReceiver([this](const QString &toast) { m_toasts.append(toast); });
        m_window.emplace();
    }
    void cleanup()
    {
        // The window goes first and takes its remaining dialogs and timers along. The toast
        // receiver points to this object, so it is taken back as well.
        m_window.reset();
        UIUtils::setToastReceiver({});
    }

    void anEmptyTextOpensNoDialog()
    {
        // Nobody answers a dialog here, so the wait ends only if saveTextAs finishes by itself.
        QVERIFY(!QCoro::waitFor(saveTextAs(&*m_window, QString(), u"en-US"_s)));
        QCOMPARE(m_toasts, QStringList{S::current().hint_copy_empty()});
        QVERIFY(m_window->findChildren<QFileDialog *>().isEmpty());
    }

    void theDialogOffersTheFormatsInTheExportsFolder()
    {
        // Made beforehand because canonicalPath() is empty for a folder that does not exist, and
        // two empty paths would compare equal.
        QVERIFY(QDir(m_documents->path()).mkpath(u"Scrivio"_s));
        auto saving = saveTextAs(&*m_window, u"text"_s, u"en-US"_s);
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        const S &texts = S::current();
        QCOMPARE(dialog->windowTitle(), texts.text_save_as_title());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{texts.text_file_txt(), texts.text_file_rtf(), texts.text_file_pdf()}));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_documents->filePath(u"Scrivio"_s)).canonicalPath());
        QVERIFY(fileNameEdit(dialog)->text().endsWith(u".txt"_s));
        dialog->reject();
        QVERIFY(!QCoro::waitFor(std::move(saving)));
    }

    void cancellingWritesNothing()
    {
        auto saving = saveTextAs(&*m_window, u"text"_s, u"en-US"_s);
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        // Folder and name are filled in before the dialog is rejected, so a save made in spite of
        // it would show up in the target folder.
        dialog->setDirectory(m_target->path());
        fileNameEdit(dialog)->setText(u"notes"_s);
        dialog->reject();
        QVERIFY(!QCoro::waitFor(std::move(saving)));
        QCOMPARE(targetFiles(), QStringList());
        QCOMPARE(m_toasts, QStringList());
    }

    void theFormatFollowsTheSuffixTypedOrTheFileType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Format>("fileType");
        QTest::addColumn<QString>("written");
        QTest::addColumn<Format>("format");
        // Each row gives the name typed and the file type picked, then the file name and format
        // expected from them.
        QTest::newRow("txt") << u"notes"_s << Format::Txt << u"notes.txt"_s << Format::Txt;
        QTest::newRow("rtf") << u"notes"_s << Format::Rtf << u"notes.rtf"_s << Format::Rtf;
        QTest::newRow("pdf") << u"notes"_s << Format::Pdf << u"notes.pdf"_s << Format::Pdf;
        QTest::newRow("suffix typed") << u"notes.rtf"_s << Format::Txt << u"notes.rtf"_s << Format::Rtf;
        // The suffix is recognised whatever its case, and the name is kept as typed.
        QTest::newRow("suffix in capitals") << u"Notes.PDF"_s << Format::Txt << u"Notes.PDF"_s << Format::Pdf;
        // "v2" is none of the three formats, so the file type decides and its suffix is added
        // after it.
        QTest::newRow("another suffix") << u"notes.v2"_s << Format::Rtf << u"notes.v2.rtf"_s << Format::Rtf;
    }
    void theFormatFollowsTheSuffixTypedOrTheFileType()
    {
        QFETCH(QString, typed);
        QFETCH(Format, fileType);
        QFETCH(QString, written);
        QFETCH(Format, format);
        // Holds characters outside Latin-1, a line break, and the braces and backslash that have a
        // meaning of their own in RTF.
        const QString text = u"Grüße aus Köln, 日本語. Zweiter Satz!\nLast line {braces} \\slash"_s;
        QVERIFY(save(text, typed, fileType));
        const QString path = m_target->filePath(written);
        QCOMPARE(targetFiles(), QStringList{written});
        QCOMPARE(m_toasts, QStringList{S::current().text_saved_to(QDir::toNativeSeparators(path))});
        switch (format) {
        case Format::Txt:
            QCOMPARE(contents(path), text.toUtf8());
            break;
        case Format::Rtf:
            QCOMPARE(contents(path), rtfDocument(text));
            break;
        case Format::Pdf:
            // The PDF sets each sentence on a line of its own, so the text is split the same way
            // before blanks are folded on both sides.
            QCOMPARE(pdfWords(path), splitSentences(text).join(u'\n').simplified());
            break;
        }
    }

    void aLongPdfHasEveryPageWhileTheScreenKeepsTurning()
    {
        // About 80 pages: four times what the PDF export takes.
        const int lineCount = 80 * 51;
        const QString text = numberedLines(lineCount);
        // textToPDF gives nothing for a text this long, so the save below cannot rest on its
        // result.
        QVERIFY(FileUtils::textToPDF(u"en-US"_s, text).isEmpty());

        auto saving = saveTextAs(&*m_window, text, u"en-US"_s);
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        choose(dialog, u"chapter"_s, Format::Pdf);
        // Ticks counted from the dialog's end to the save's: they come only while the PDF is
        // made elsewhere, not while this thread is busy with it.
        int ticks = 0;
        bool writing = false;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] { ticks += writing ? 1 : 0; });
        // Counting starts when the dialog finishes, so ticks while it is still open do not help
        // the test to pass.
        connect(dialog, &QDialog::finished, this, [&] { writing = true; });
        ticker.start();
        QVERIFY(pressSave(dialog));
        QVERIFY(QCoro::waitFor(std::move(saving)));
        writing = false;
        // At 5 ms apart, three ticks mean the event loop turned repeatedly during the save.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));

        const QString path = m_target->filePath(u"chapter.pdf"_s);
        const QString firstPage = run(u"pdftotext"_s, {u"-raw"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path, u"-"_s});
        // Lines per page are measured on the first page, not assumed, so the check does not depend
        // on the exact layout.
        const int linesPerPage = int(firstPage.trimmed().split(u'\n').size());
        QVERIFY2(linesPerPage > 30, qPrintable(firstPage));
        const int pages = pdfPages(path);
        // Divides rounding up, as a last page partly filled still counts: at 50 lines a page, 4080
        // lines give 4129 / 50 = 82 pages.
        QCOMPARE(pages, (lineCount + linesPerPage - 1) / linesPerPage);
        QVERIFY2(pages > 70, qPrintable(QString::number(pages)));
        // Compares the whole text, so a line lost, doubled or moved at a page break fails.
        QCOMPARE(pdfWords(path), text.simplified());
    }

    void anExistingFileIsReplacedOnceTheUserConfirms_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("txt") << Format::Txt;
        QTest::newRow("rtf") << Format::Rtf;
        QTest::newRow("pdf") << Format::Pdf;
    }
    void anExistingFileIsReplacedOnceTheUserConfirms()
    {
        QFETCH(Format, format);
        const QString name = u"notes"_s + suffix(format);
        const QString path = m_target->filePath(name);
        QVERIFY(writeOld(path));
        // Set up before saving, because the question comes up while Save is being pressed and
        // holds that call until it is answered.
        answerReplaceQuestion(QMessageBox::Yes);
        QVERIFY(save(u"New text."_s, name, format));
        QVERIFY(m_replaceAsked);
        QVERIFY(contents(path) != QByteArray("old contents"));
        QCOMPARE(targetFiles(), QStringList{name}); // no temporary file left
    }

    void aNameWhoseAddedSuffixIsTakenIsAskedForAgain()
    {
        const QString path = m_target->filePath(u"notes.v2.rtf"_s);
        QVERIFY(writeOld(path));
        auto saving = saveTextAs(&*m_window, u"New text."_s, u"en-US"_s);
        QFileDialog *first = openDialog();
        QVERIFY(first);
        choose(first, u"notes.v2"_s, Format::Rtf);
        // The dialog checks the name as typed, but with the file type's suffix the file would be
        // "notes.v2.rtf", which exists. So saveTextAs has to ask again, this time with the full
        // name.
        QVERIFY(pressSave(first)); // "notes.v2" is free: the dialog asks nothing
        QFileDialog *second = nullptr;
        // The second dialog may come only after the event loop has turned, and the first must not
        // be mistaken for it.
        QTRY_VERIFY((second = openDialog()) && second != first);
        // Nothing may be written while the user has not yet agreed to the replacement.
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(fileNameEdit(second)->text(), u"notes.v2.rtf"_s);
        QCOMPARE(second->selectedNameFilter(), S::current().text_file_rtf());
        // The watch starts only now, so the question noted in m_replaceAsked is the second
        // dialog's.
        answerReplaceQuestion(QMessageBox::Yes);
        QVERIFY(pressSave(second));
        QVERIFY(QCoro::waitFor(std::move(saving)));
        QVERIFY(m_replaceAsked);
        QCOMPARE(contents(path), rtfDocument(u"New text."_s));
    }

    void aFailedWriteIsToldAndKeepsTheFileItWouldReplace_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<Format>("format");
        const std::pair<Failure, const char *> failures[] = {{Failure::FullTmpfs, "full tmpfs"},
                                                             {Failure::FileSizeLimit, "file size limit"},
                                                             {Failure::ReadOnly, "read-only folder"}};
        // Crosses each failure with each format, nine rows in all.
        for (const auto &[failure, name] : failures) {
            QTest::addRow("txt, %s", name) << failure << Format::Txt;
            QTest::addRow("rtf, %s", name) << failure << Format::Rtf;
            QTest::addRow("pdf, %s", name) << failure << Format::Pdf;
        }
    }
    void aFailedWriteIsToldAndKeepsTheFileItWouldReplace()
    {
        QFETCH(Failure, failure);
        QFETCH(Format, format);
        const QString name = u"notes"_s + suffix(format);
        const QString path = m_target->filePath(name);
        // Both are local, so the limit on the folder is lifted however the test is left, before
        // the next init() replaces the temporary folder.
        std::optional<test::SmallDisk> disk;
        std::optional<ReadOnlyFolder> readOnly;
        if (failure == Failure::ReadOnly) {
            // Comes before the old file is written: as root this mounts over the folder and would
            // hide a file already there.
            readOnly.emplace(m_target->path());
            if (!readOnly->unavailable().isEmpty())
                QSKIP(qPrintable(readOnly->unavailable()));
            QVERIFY(writeOld(path));
            QVERIFY(readOnly->makeReadOnly());
        } else {
            // Files up to 4 KiB under the size limit: the log fits, no saved text does.
            const auto kind =
                failure == Failure::FullTmpfs ? test::SmallDisk::Kind::Tmpfs : test::SmallDisk::Kind::FileSizeLimit;
            disk.emplace(kind, m_target->path(), 4096);
            if (!disk->unavailable().isEmpty())
                QSKIP(qPrintable(disk->unavailable()));
            QVERIFY(writeOld(path));
            // The old file has to be in place first, while there is still room for it.
            QVERIFY(disk->fill());
        }
        answerReplaceQuestion(QMessageBox::Yes);
        // 9180 characters, well over the 4096 bytes given to the disk above.
        QVERIFY(!save(pagesOfText(3), name, format));
        QVERIFY(m_replaceAsked);
        QCOMPARE(m_toasts, QStringList{S::current().hint_write_failed()});
        // The old contents must survive, so the new text may not be written straight over the
        // file.
        QCOMPARE(contents(path), QByteArray("old contents"));
        QStringList files = targetFiles();
        // Apart from the filler only the old file may be left, so a temporary file that stays
        // behind fails the test.
        files.removeAll(u"filler"_s);
        QCOMPARE(files, QStringList{name});
        if (disk)
            disk->makeRoom();
        const QString log = test::todaysLogText(m_documents->path());
        // mid(1) drops the dot of the suffix: for ".txt" the log must hold "save as txt failed".
        QVERIFY2(log.contains(u"  save as "_s + suffix(format).mid(1) + u" failed: "_s), qPrintable(log));
    }

    void theExportBarSavesAsInTheScanLanguageAndKeepsItsSelection()
    {
        // Stored as JSON in the preferences, from where the export bar has to take the language,
        // as the test passes it none.
        SharedPreUtils::setScanLanguage(u"{\"langId\":\"ko-KR\",\"langName\":\"Korean\"}"_s);
        BLEResultProvider scanned;
        scanned.updateState(u"안녕하세요. 반갑습니다."_s);
        auto *bar = new HomeBottomNavWidget(&scanned, &*m_window);
        QWidget *before = new QToolButton(&*m_window);
        bar->placeInTabOrderAfter(before);
        auto *saveAs = bar->findChild<QToolButton *>(u"saveAsEntry"_s);
        QVERIFY(saveAs);
        // The Save as button has to follow the second export entry directly when tabbing.
        QCOMPARE(bar->findChild<QToolButton *>(u"exportEntry2"_s)->nextInFocusChain(), saveAs);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(saveAs);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), S::current().text_save_as());

        // Another entry is selected first, to see that saving leaves the selection alone. Toasts
        // it may have shown are cleared below.
        QCoro::waitFor(bar->_onTabTapped(1));
        QCOMPARE(bar->selectedIndex(), 1);
        m_toasts.clear();
        saveAs->click();
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        // The bar is the parent here, not the window. openDialog() still finds the dialog, as it
        // searches the window's children at every depth.
        QCOMPARE(dialog->parentWidget(), bar);
        choose(dialog, u"korean"_s, Format::Pdf);
        QVERIFY(pressSave(dialog));
        const QString path = m_target->filePath(u"korean.pdf"_s);
        // A click hands back no task to wait for, so the toast is what tells that the save has
        // ended.
        QTRY_COMPARE(m_toasts, QStringList{S::current().text_saved_to(QDir::toNativeSeparators(path))});
        QCOMPARE(bar->selectedIndex(), 1);
        // pdffonts lists the fonts a PDF uses, which shows whether the Korean text was set in the
        // expected one.
        const QString fonts = run(u"pdffonts"_s, {path});
        QVERIFY2(fonts.contains(u"ScrivioGothic"_s), qPrintable(fonts));
    }

private:
    static QString suffix(Format format)
    {
        return format == Format::Txt ? u".txt"_s : format == Format::Rtf ? u".rtf"_s : u".pdf"_s;
    }

    // The names looked up here, in pressSave() and in choose() belong to the widgets of Qt's own
    // dialog; a native dialog has none of them.
    static QLineEdit *fileNameEdit(QFileDialog *dialog) { return dialog->findChild<QLineEdit *>(u"fileNameEdit"_s); }

    // The save dialog now shown over the window.
    QFileDialog *openDialog() const
    {
        // A closed dialog can still be a child of the window until it is deleted, so only a
        // visible one counts.
        for (QFileDialog *dialog : m_window->findChildren<QFileDialog *>(u"saveAsDialog"_s)) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // The dialog's Save button pressed; false when it cannot be.
    [[nodiscard]] static bool pressSave(QFileDialog *dialog)
    {
        auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!save || !save->isEnabled())
            return false;
        // Returns only after a question about replacing a file has been answered, as the dialog
        // asks it within the click.
        save->click();
        return true;
    }

    // Goes to the target folder, picks the file type and types the name, as the user does.
    void choose(QFileDialog *dialog, const QString &name, Format fileType)
    {
        dialog->setDirectory(m_target->path());
        const S &texts = S::current();
        const QString filters[] = {texts.text_file_txt(), texts.text_file_rtf(), texts.text_file_pdf()};
        auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
        QVERIFY(types);
        // Chosen with the arrow keys, as the dialog hears of a choice the user makes.
        while (types->currentIndex() > 0)
            QTest::keyClick(types, Qt::Key_Up);
        // Stops at the last entry even if the text is not found. From the first entry, Pdf takes
        // two presses of the Down key.
        while (types->currentText() != filters[int(fileType)] && types->currentIndex() + 1 < types->count())
            QTest::keyClick(types, Qt::Key_Down);
        // Typed last, so that changing the folder or the file type cannot alter the name.
        fileNameEdit(dialog)->setText(name);
    }

    // Saves text through the dialog under the name typed; what saveTextAs answered.
    bool save(const QString &text, const QString &typed, Format fileType)
    {
        // False stands for a dialog that did not open, a Save button that could not be pressed, or
        // a save that saveTextAs itself answered with false.
        auto saving = saveTextAs(&*m_window, text, u"en-US"_s);
        QFileDialog *dialog = openDialog();
        if (!dialog)
            return false;
        choose(dialog, typed, fileType);
        if (!pressSave(dialog)) {
            // The task is still waiting for the dialog, so the dialog is closed and the task run
            // to its end before returning.
            dialog->reject();
            QCoro::waitFor(std::move(saving));
            return false;
        }
        return QCoro::waitFor(std::move(saving));
    }

    // The dialog's question whether to replace a file, answered when it comes.
    void answerReplaceQuestion(QMessageBox::StandardButton answer)
    {
        m_replaceAsked = false;
        // Looks every 10 ms, also inside the question's own event loop. As a child of the window
        // the timer goes with it in cleanup() if no question ever comes.
        auto *watch = new QTimer(&*m_window);
        watch->setInterval(10);
        connect(watch, &QTimer::timeout, this, [this, watch, answer] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *question = qobject_cast<QMessageBox *>(widget);
                if (question && question->isVisible()) {
                    m_replaceAsked = true;
                    question->button(answer)->click();
                    // One question is answered per call; a further one would stay open.
                    watch->stop();
                    return;
                }
            }
        });
        watch->start();
    }

    static bool writeOld(const QString &path)
    {
        QFile file(path);
        // "old contents" is 12 bytes long, so a write cut short counts as a failure too.
        return file.open(QIODevice::WriteOnly) && file.write("old contents") == 12;
    }

    QStringList targetFiles() const
    {
        // Hidden and system entries are listed too, so that a temporary file with a leading dot
        // does not go unseen.
        return QDir(m_target->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Declared first and so destroyed last, after the folders and the window.
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
    std::optional<QTemporaryDir> m_target;
    std::optional<QTemporaryDir> m_settings;
    std::optional<QWidget> m_window;
    QStringList m_toasts;
    // Cleared by answerReplaceQuestion() and set once a question was seen, so it tells whether the
    // user was asked at all.
    bool m_replaceAsked = false;
};

QTEST_MAIN(TestSaveAs)
#include "test_save_as.moc"
