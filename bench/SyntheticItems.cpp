/*
 * Builds fake file entries for the benchmarks without touching the disk: each tenth is a folder,
 * the rest text files whose size and time grow with their index.
 */
#include "SyntheticItems.h"

namespace SyntheticItems {

QList<FileItem> make(int count)
{
    QList<FileItem> items;
    items.reserve(count);
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        const bool folder = i % 10 == 0;
        FileItem item;
        item.name = folder ? QStringLiteral("Pasta %1").arg(i) : QStringLiteral("Relatório %1 versão.txt").arg(i);
        item.id = QStringLiteral("/bench/") + item.name;
        item.isFolder = folder;
        // Folders get size -1; file 7, for example, gets 7 × 37 = 259 bytes and a time 427 seconds
        // past the base.
        item.size = folder ? -1 : qint64(i) * 37;
        item.modified = base.addSecs(qint64(i) * 61);
        item.kind = folder ? QStringLiteral("Pasta de arquivos") : QStringLiteral("Documento de texto");
        items.append(item);
    }
    return items;
}

} // namespace SyntheticItems
