#include "ProgressWindows.h"

#include "ProgressView.h"
#include "model/FileOperation.h"
#include "model/TarrowTheme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

ProgressWindows& ProgressWindows::shared()
{
    static ProgressWindows* windows = new ProgressWindows;
    return *windows;
}

void ProgressWindows::show(FileOperation* operation)
{
    // A utility window that stays above the browser windows and never takes the keyboard,
    // so typing goes on in the window the user works in. Its close box only hides it.
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                                           | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel is never the active window, where alone the toolkit shows tooltips.
    panel->setAttribute(Qt::WA_AlwaysShowToolTips);
    panel->setWindowTitle(operation->title());
    QPalette tinted = panel->palette();
    tinted.setColor(QPalette::Highlight, TarrowTheme::accent());
    panel->setPalette(tinted);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressView(operation, panel));
    panel->setFixedSize(ProgressView::kWidth, ProgressView::kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    panel->show();
    panel->raise();
    m_windows.insert(operation->id(), panel);
}

void ProgressWindows::close(FileOperation* operation)
{
    if (QPointer<QWidget> panel = m_windows.take(operation->id())) {
        panel->close();
        panel->deleteLater();
    }
}

QWidget* ProgressWindows::panel(const FileOperation* operation) const
{
    return m_windows.value(operation->id());
}
