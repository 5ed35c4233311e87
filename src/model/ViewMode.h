#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a folder or search result is drawn. The raw values are what "Tarrow.viewMode" stores;
// the order of the cases is the zoom order, smallest first.
class ViewMode {
public:
    enum Value { details, list, mediumIcons, largeIcons, extraLargeIcons };

    constexpr ViewMode(Value value = details) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The case whose raw value equals `raw` exactly (case-sensitive).
    static std::optional<ViewMode> fromRawValue(const QString& raw);
    static QList<ViewMode> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

private:
    Value m_value;
};
