#include "Places.h"

#include "Hooks.h"
#include "Icons.h"
#include "Lang.h"

#include "platform/Notifications.h"

#include <QImageReader>

namespace Places {

std::optional<QString> changeIcon(const QString& path)
{
    if (!Hooks::chooseIconImage)
        return std::nullopt;
    const std::optional<QString> chosen = Hooks::chooseIconImage(Lang::text(QStringLiteral("Escolha uma imagem para o ícone")));
    if (!chosen)
        return std::nullopt;
    QImageReader reader(*chosen);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Linux has no per-item icon that other programs show, so only our own store can hold it.
    if (!Icons::keep(image, path))
        return Lang::text(QStringLiteral("Não foi possível alterar o ícone deste item."));
    Notifications::shared().postFilesChanged();
    return std::nullopt;
}

void restoreIcon(const QString& path)
{
    Icons::discard(path);
    Notifications::shared().postFilesChanged();
}

} // namespace Places
