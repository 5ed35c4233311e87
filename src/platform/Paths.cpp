#include "Paths.h"

#include <QDir>
#include <QFile>

namespace Paths {

QString canonical(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    return QDir::cleanPath(path);
}

QString parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString fileName(const QString& path)
{
    if (path == QLatin1String("/"))
        return {};
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString child(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    if (path == folder || folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.startsWith(folder) && path.size() > folder.size()
        && path.at(folder.size()) == QLatin1Char('/');
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString decoded(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

QUrl toUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

QString fromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    return canonical(url.toLocalFile());
}

} // namespace Paths
