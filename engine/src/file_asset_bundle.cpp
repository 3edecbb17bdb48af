#include "scrivio/file_asset_bundle.h"

#include <QDir>
#include <QFile>

namespace scrivio {

FileAssetBundle::FileAssetBundle(QString root)
    : m_root(std::move(root))
{
}

QString FileAssetBundle::filePath(const QString &key) const
{
    return QDir(m_root).filePath(key);
}

std::optional<QByteArray> FileAssetBundle::load(const QString &key) const
{
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace scrivio
