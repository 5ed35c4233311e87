#include "PlatformTexts.h"

#include <QHash>

namespace PlatformTexts {

QString english(const QString& portuguese)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Arquivo"), QStringLiteral("File")},
        {QStringLiteral("Editar"), QStringLiteral("Edit")},
        {QStringLiteral("Exibir"), QStringLiteral("View")},
        {QStringLiteral("Fechar janela"), QStringLiteral("Close Window")},
        {QStringLiteral("Fechar aba"), QStringLiteral("Close Tab")},
        {QStringLiteral("Sair"), QStringLiteral("Quit")},
        {QStringLiteral("Imagens"), QStringLiteral("Images")},
    };
    return table.value(portuguese, portuguese);
}

} // namespace PlatformTexts
