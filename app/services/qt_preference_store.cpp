#include "qt_preference_store.h"

#include "utils/logger_utils.h"
#include "utils/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Why what stands at path is not a regular file: "a folder", "not a regular file" (a FIFO, a
// device, a socket), or "" when it is one or nothing is there.
QString notARegularFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return info.isDir() ? u"a folder"_s : u"not a regular file"_s;
}

// Renames path to an unused name beside it without opening it. Answers the new path or "".
QString keepAside(const QString &path)
{
    const QString keptAs = path + u".corrupt-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    // QDir::rename only renames: QFile::rename falls back to copying, which would read a FIFO.
    return !QFileInfo::exists(keptAs) && QDir().rename(path, keptAs) ? keptAs : QString();
}

// QSettings makes the INI file's folder and the file itself as the umask has it, and a rewrite keeps
// the permissions of the file it replaces: the user's alone, both, before it writes. A folder that
// was there already is not the program's to change.
void makeIniFilePrivate(const QString &path)
{
    if (path.isEmpty())
        return;
    if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo::exists(folder))
        makePrivateFolder(folder);
    makePrivateFile(path);
}

} // namespace

std::unique_ptr<QtPreferenceStore> QtPreferenceStore::openUserStore()
{
#ifdef Q_OS_WIN
    static constexpr auto format = QSettings::NativeFormat;
    const QString path;
#else
    static constexpr auto format = QSettings::IniFormat;
    // Where QSettings keeps a user's INI file: known before it is made, since it reads it then.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                             .absoluteFilePath(u"Scrivio/Scrivio.ini"_s);
#endif
    return std::unique_ptr<QtPreferenceStore>(new QtPreferenceStore(
        path, [] { return std::make_unique<QSettings>(format, QSettings::UserScope, u"Scrivio"_s, u"Scrivio"_s); }));
}

std::unique_ptr<QtPreferenceStore> QtPreferenceStore::openFile(const QString &path)
{
    return std::unique_ptr<QtPreferenceStore>(
        new QtPreferenceStore(path, [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); }));
}

QtPreferenceStore::QtPreferenceStore(QString path, const SettingsFactory &open)
    : m_path(std::move(path))
{
    // QSettings reads its file as soon as it is made: it would wait for ever on a FIFO and read a
    // device without end.
    if (const QString what = notARegularFile(m_path); !what.isEmpty()) {
        const QString keptAs = what == u"a folder"_s ? QString() : keepAside(m_path);
        if (keptAs.isEmpty()) {
            m_unavailableReason = u"settings file is "_s + what + u": "_s + QDir::toNativeSeparators(m_path);
            LoggerUtils::d(m_unavailableReason);
            return;
        }
        LoggerUtils::d(u"settings file is "_s + what + u", kept as: "_s + QDir::toNativeSeparators(keptAs));
    }
    m_settings = open();
    m_settings->allKeys(); // loads the file, which sets the status
    if (m_settings->status() == QSettings::FormatError) {
        // QSettings would rewrite a file it could not parse from the little it understood,
        // losing the rest: keep the file as it is, beside a fresh store.
        const QString fileName = m_settings->fileName();
        m_settings.reset();
        if (const QString keptAs = keepAside(fileName); !keptAs.isEmpty()) {
            LoggerUtils::d(u"settings file unreadable, kept as: "_s + keptAs);
            m_settings = open();
        } else {
            m_unavailableReason = u"settings file unreadable: "_s + fileName;
        }
    } else if (m_settings->status() == QSettings::AccessError) {
        m_unavailableReason = u"settings file cannot be read: "_s + m_settings->fileName();
    }
    if (!m_unavailableReason.isEmpty())
        LoggerUtils::d(m_unavailableReason);
}

platform::StoredValue<QString> QtPreferenceStore::readText(const QString &key) const
{
    using Result = platform::StoredValue<QString>;
    if (!m_unavailableReason.isEmpty())
        return Result::failed(m_unavailableReason);
    if (!m_settings->contains(key))
        return Result::absent();
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return Result::failed(key + u" is not a text"_s);
    return Result::present(value.toString());
}

platform::StoredValue<double> QtPreferenceStore::readReal(const QString &key) const
{
    using Result = platform::StoredValue<double>;
    if (!m_unavailableReason.isEmpty())
        return Result::failed(m_unavailableReason);
    if (!m_settings->contains(key))
        return Result::absent();
    const QVariant value = m_settings->value(key);
    // An INI file keeps numbers as text: a text that reads as a number is one.
    bool ok = value.typeId() == QMetaType::QString || isNumber(value);
    const double number = ok ? value.toString().toDouble(&ok) : 0.0;
    if (!ok)
        return Result::failed(key + u" is not a number"_s);
    return Result::present(number);
}

bool QtPreferenceStore::writeText(const QString &key, const QString &value)
{
    return write(key, value);
}

bool QtPreferenceStore::writeReal(const QString &key, double value)
{
    return write(key, value);
}

bool QtPreferenceStore::write(const QString &key, const QVariant &value)
{
    QString failure = m_unavailableReason;
    // sync() reads the file again first: not when something else has taken its place meanwhile.
    if (const QString what = notARegularFile(m_path); failure.isEmpty() && !what.isEmpty())
        failure = u"settings file is "_s + what + u": "_s + QDir::toNativeSeparators(m_path);
    if (failure.isEmpty()) {
        makeIniFilePrivate(m_path);
        m_settings->setValue(key, value);
        // Saved now, so that the answer is about the disk and not only about memory.
        m_settings->sync();
        if (m_settings->status() == QSettings::NoError)
            return true;
        failure = u"settings file cannot be written: "_s + QDir::toNativeSeparators(m_settings->fileName());
    }
    LoggerUtils::d(u"write setting failed: "_s + key + u": "_s + failure);
    return false;
}

} // namespace scrivio
