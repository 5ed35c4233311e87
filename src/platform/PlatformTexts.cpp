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
        {QStringLiteral("Sair"), QStringLiteral("Quit")},
    };
    return table.value(portuguese, portuguese);
}

} // namespace PlatformTexts
