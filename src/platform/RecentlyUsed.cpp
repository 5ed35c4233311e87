/*
 * Reads the desktop's recently-used bookmark file as a stream of XML tokens. Each bookmark element
 * whose href gives a local path becomes one entry, stamped with the latest of its times. A
 * mime-type element inside that bookmark fills in the entry's type. A bookmark that gives no path
 * is skipped, and so are the elements inside it.
 */
#include "RecentlyUsed.h"

#include "Paths.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

QDateTime stamp(const QXmlStreamAttributes& attributes, const char* name)
{
    // A missing or malformed attribute gives an invalid QDateTime, which read passes over.
    return QDateTime::fromString(attributes.value(QLatin1String(name)).toString(), Qt::ISODateWithMs);
}

} // namespace

namespace RecentlyUsed {

QString file()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/recently-used.xbel");
}

QList<Entry> read(const QString& xbelPath)
{
    QList<Entry> entries;
    QFile input(xbelPath);
    if (!input.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&input);
    bool inBookmark = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("bookmark")) {
            inBookmark = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("bookmark")) {
            const QString path = Paths::fromUrl(QUrl(attributes.value(QLatin1String("href")).toString()));
            // inBookmark stays false for a bookmark that gave no path, so its mime-type never
            // lands on the entry before it through entries.last().
            inBookmark = !path.isEmpty();
            if (!inBookmark)
                continue;
            QDateTime latest;
            for (const char* name : {"added", "modified", "visited"}) {
                const QDateTime when = stamp(attributes, name);
                // Keeps the latest valid stamp: added at 10:00 and visited at 12:00 give 12:00;
                // with no valid stamp, lastUsed stays invalid.
                if (when.isValid() && (!latest.isValid() || when > latest))
                    latest = when;
            }
            entries.append({path, latest, {}});
        } else if (inBookmark && xml.name() == QLatin1String("mime-type")) {
            entries.last().mimeType = attributes.value(QLatin1String("type")).toString();
        }
    }
    return entries;
}

} // namespace RecentlyUsed
