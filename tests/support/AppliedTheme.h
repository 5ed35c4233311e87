#pragma once

#include "TestEnvironment.h"
#include "model/TarrowTheme.h"

#include <QApplication>
#include <QPalette>

// Applies one appearance ("light", "dark") for as long as it lives, as the launch applies the
// family's setting, and gives the application back its palette and the setting its absence.
class AppliedTheme {
public:
    explicit AppliedTheme(const QString& theme)
        : m_before(QApplication::palette())
    {
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.theme"), theme);
        TarrowTheme::apply();
    }
    ~AppliedTheme()
    {
        QApplication::setPalette(m_before);
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.theme"), std::nullopt);
    }
    AppliedTheme(const AppliedTheme&) = delete;
    AppliedTheme& operator=(const AppliedTheme&) = delete;

private:
    QPalette m_before;
};
