#include "Places.h"

#include "platform/Paths.h"

#include <QDir>

namespace Places {

const QString& home()
{
    static const QString path = Paths::canonical(QDir::homePath());
    return path;
}

QString displayName(const QString& path)
{
    const QString name = Paths::fileName(path);
    return name.isEmpty() ? QStringLiteral("/") : name;
}

} // namespace Places
