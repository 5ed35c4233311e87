/*
 * Maps the few Portuguese texts the platform puts in a menu bar to English through a fixed table,
 * built once on first call and only read after that.
 */
#include "PlatformTexts.h"

#include <QHash>

namespace PlatformTexts {

QString english(const QString& portuguese)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Arquivo"), QStringLiteral("File")},
        {QStringLiteral("Editar"), QStringLiteral("Edit")},
        {QStringLiteral("Exibir"), QStringLiteral("View")},
        {QStringLiteral("Janela"), QStringLiteral("Window")},
        {QStringLiteral("Fechar janela"), QStringLiteral("Close Window")},
        {QStringLiteral("Fechar aba"), QStringLiteral("Close Tab")},
        {QStringLiteral("Sair"), QStringLiteral("Quit")},
        {QStringLiteral("Mover aba para nova janela"), QStringLiteral("Move Tab to New Window")},
        {QStringLiteral("Mesclar todas as janelas"), QStringLiteral("Merge All Windows")},
        {QStringLiteral("Imagens"), QStringLiteral("Images")},
    };
    // The text itself is the fallback, so "Arquivo" gives "File" while a text outside the table,
    // or one already in English, comes back as given.
    return table.value(portuguese, portuguese);
}

} // namespace PlatformTexts
