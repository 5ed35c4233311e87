/*
 * Chooses English or Portuguese from the suite setting or, failing that, the system's preferred
 * languages. Every call decides anew, and isEnglish feeds locale, applyToToolkit and text alike. A
 * mutex-guarded test list can stand in for the system languages.
 */
#include "Lang.h"

#include "TarrowStrings.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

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
    // An empty list reads as "pt" and gives Portuguese. Only the first entry counts: ["en-GB",
    // "pt-BR"] gives English.
    const QString first = languages.isEmpty() ? QStringLiteral("pt") : languages.first();
    return !first.startsWith(QLatin1String("pt"));
}

QLocale locale()
{
    return QLocale(isEnglish() ? QStringLiteral("en_US") : QStringLiteral("pt_BR"));
}

void applyToToolkit()
{
    // Holds the translator now installed, so a later call removes and deletes it before loading
    // anew.
    static QTranslator* toolkitTexts = nullptr;
    const QLocale chosen = locale();
    QLocale::setDefault(chosen);
    if (toolkitTexts) {
        QCoreApplication::removeTranslator(toolkitTexts);
        delete toolkitTexts;
        toolkitTexts = nullptr;
    }
    // English is the toolkit's own language: there is nothing to load for it.
    if (isEnglish())
        return;
    auto* loaded = new QTranslator;
    if (loaded->load(chosen, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(loaded)) {
        toolkitTexts = loaded;
        return;
    }
    // Either the load or the install failed: the translator is freed and toolkitTexts stays null.
    delete loaded;
}

QString text(const QString& portuguese)
{
    if (!isEnglish())
        return portuguese;
    const auto& table = TarrowStrings::en();
    // The table is keyed by NFC text, so a literal in decomposed form still finds its entry.
    const auto found = table.constFind(Text::nfc(portuguese));
    return found == table.constEnd() ? portuguese : found.value();
}

void setPreferredLanguagesForTesting(std::optional<QStringList> languages)
{
    QMutexLocker lock(&g_seamMutex);
    g_preferredForTesting = std::move(languages);
}

} // namespace Lang
