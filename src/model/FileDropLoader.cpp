#include "FileDropLoader.h"

#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace FileDropLoader {

void urls(const QMimeData* data, QObject* context, std::function<void(const QStringList& paths)> done)
{
    if (!data)
        return;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        const QString path = Paths::fromUrl(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    if (paths.isEmpty())
        return;
    // Handing back later lets the drop event return before the receiver starts its work.
    Queues::onMain(QPointer<QObject>(context), [paths, done = std::move(done)] { done(paths); });
}

} // namespace FileDropLoader
