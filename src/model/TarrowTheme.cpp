#include "TarrowTheme.h"

#include "Hooks.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace TarrowTheme {

namespace {
std::optional<QColor> g_systemAccent;

struct NamedAccent {
    const char* name;
    float red;
    float green;
    float blue;
};
constexpr std::array<NamedAccent, 7> kAccents{{
    {"teal", 0.00f, 0.60f, 0.74f},
    {"green", 0.06f, 0.54f, 0.24f},
    {"purple", 0.53f, 0.39f, 0.72f},
    {"pink", 0.89f, 0.00f, 0.55f},
    {"red", 0.82f, 0.20f, 0.22f},
    {"orange", 0.79f, 0.31f, 0.06f},
    {"graphite", 0.41f, 0.47f, 0.49f},
}};
// "orvane", and whatever the suite holds that is not a known accent.
constexpr NamedAccent kFamilyAccent{"orvane", 0.12f, 0.53f, 0.90f};

QColor colour(const NamedAccent& accent)
{
    return QColor::fromRgbF(accent.red, accent.green, accent.blue);
}

// Fusion's own light colours, spelled out so that the palette does not depend on the widget
// style being loaded first.
QPalette lightPalette()
{
    QPalette palette(QColor(0xef, 0xef, 0xef), QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0xbe, 0xbe, 0xbe));
    return palette;
}

QPalette darkPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x55, 0x55));
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    // A stripe as faint as the light one (about 1.1:1 against the rows between), so that the
    // secondary texts of the tables read on it as well as on those rows.
    palette.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xf0));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x8c));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return palette;
}

void useFusionWith(const QPalette& palette)
{
    // The style first: a style change may reset the palette to the style's own.
    if (Hooks::useFusionStyle)
        Hooks::useFusionStyle();
    QGuiApplication::setPalette(palette);
}
} // namespace

QColor accent()
{
    const QString value = Settings::suiteText(QStringLiteral("Orvane.accent")).value_or(QLatin1String(kFamilyAccent.name));
    if (value == QLatin1String("system"))
        return g_systemAccent.value_or(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    for (const NamedAccent& named : kAccents) {
        if (value == QLatin1String(named.name))
            return colour(named);
    }
    return colour(kFamilyAccent);
}

void captureSystemAccent()
{
    g_systemAccent = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void apply()
{
    const QString theme = Settings::suiteText(QStringLiteral("Orvane.theme")).value_or(QStringLiteral("auto"));
    if (theme == QLatin1String("light"))
        useFusionWith(lightPalette());
    else if (theme == QLatin1String("dark"))
        useFusionWith(darkPalette());
}

} // namespace TarrowTheme
