#pragma once

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace scrivio::test {

// A connection of the test's own to a library file, beside the library's.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~RawDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    bool exec(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (query.exec(sql))
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    }
    // The first column of the first row; invalid when there is none.
    QVariant value(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (query.exec(sql) && query.next())
            return query.value(0);
        qWarning() << sql << query.lastError().text();
        return {};
    }

private:
    QString m_name = QStringLiteral("test-raw-%1").arg(quintptr(this));
    QSqlDatabase m_db;
};

// Removes everything in folder, files and folders alike; false when something stays.
inline bool emptyFolder(const QString &folder)
{
    bool removed = true;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        removed = (QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path)) && removed;
    }
    return removed;
}

} // namespace scrivio::test
