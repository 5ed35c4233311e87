#include "Lang.h"

#include "TarrowStrings.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QLocale>
#include <QMutex>

namespace Lang {

namespace {
QMutex g_seamMutex;
std::optional<QStringList> g_preferredForTesting;

QStringList preferredLanguages()
{
    {
        QMutexLocker lock(&g_seamMutex);
        if (g_preferredForTesting)
            return *g_preferredForTesting;
    }
    return QLocale::system().uiLanguages();
}
} // namespace

bool isEnglish()
{
    const QString setting = Settings::suiteText(QStringLiteral("Orvane.language")).value_or(QStringLiteral("auto"));
    if (setting == QLatin1String("en"))
        return true;
    if (setting == QLatin1String("pt"))
        return false;
    const QStringList languages = preferredLanguages();
    const QString first = languages.isEmpty() ? QStringLiteral("pt") : languages.first();
    return !first.startsWith(QLatin1String("pt"));
}

QString text(const QString& portuguese)
{
    if (!isEnglish())
        return portuguese;
    const auto& table = TarrowStrings::en();
    const auto found = table.constFind(Text::nfc(portuguese));
    return found == table.constEnd() ? portuguese : found.value();
}

void setPreferredLanguagesForTesting(std::optional<QStringList> languages)
{
    QMutexLocker lock(&g_seamMutex);
    g_preferredForTesting = std::move(languages);
}

} // namespace Lang
