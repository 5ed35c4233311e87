#include "Settings.h"

#include <QSettings>

namespace Settings {

namespace {
const QString kOrganisation = QStringLiteral("Orvane");
const QString kApplication = QStringLiteral("Pelmora");
} // namespace

QVariant value(const QString& key, const QVariant& fallback)
{
    return QSettings(kOrganisation, kApplication).value(key, fallback);
}

bool contains(const QString& key)
{
    return QSettings(kOrganisation, kApplication).contains(key);
}

void setValue(const QString& key, const QVariant& value)
{
    QSettings(kOrganisation, kApplication).setValue(key, value);
}

void remove(const QString& key)
{
    QSettings(kOrganisation, kApplication).remove(key);
}

std::optional<QString> suiteText(const QString& key)
{
    QSettings suite(QSettings::NativeFormat, QSettings::UserScope, kOrganisation);
    suite.setFallbacksEnabled(false);
    if (suite.status() != QSettings::NoError)
        return std::nullopt;
    const QVariant stored = suite.value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

} // namespace Settings
