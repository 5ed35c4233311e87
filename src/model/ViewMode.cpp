/*
 * Maps each view mode to the text stored for it and to its shown title, and turns stored text back
 * into a mode by trying every case.
 */
#include "ViewMode.h"

#include "Lang.h"

std::optional<ViewMode> ViewMode::fromRawValue(const QString& raw)
{
    // A name that matches no case, including one that differs only in letter case, gives no mode.
    for (ViewMode mode : allCases()) {
        if (mode.rawValue() == raw)
            return mode;
    }
    return std::nullopt;
}

QList<ViewMode> ViewMode::allCases()
{
    // fromRawValue searches only this list, so a new case must be added here to be read back.
    return {details, list, mediumIcons, largeIcons, extraLargeIcons};
}

QString ViewMode::rawValue() const
{
    switch (m_value) {
    case details: return QStringLiteral("details");
    case list: return QStringLiteral("list");
    case mediumIcons: return QStringLiteral("mediumIcons");
    case largeIcons: return QStringLiteral("largeIcons");
    case extraLargeIcons: return QStringLiteral("extraLargeIcons");
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    return {};
}

QString ViewMode::title() const
{
    switch (m_value) {
    case details: return Lang::text(QStringLiteral("Detalhes"));
    case list: return Lang::text(QStringLiteral("Lista"));
    case mediumIcons: return Lang::text(QStringLiteral("Ícones médios"));
    case largeIcons: return Lang::text(QStringLiteral("Ícones grandes"));
    case extraLargeIcons: return Lang::text(QStringLiteral("Ícones extragrandes"));
    }
    return {};
}
