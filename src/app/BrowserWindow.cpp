#include "BrowserWindow.h"

#include "TarrowRoot.h"
#include "model/TarrowState.h"
#include "model/TarrowTheme.h"

#include <QVBoxLayout>

BrowserWindow::BrowserWindow(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    // The accent is read once per window: a later change of the setting reaches new windows.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, TarrowTheme::accent());
    setPalette(tinted);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new TarrowRoot(state, this);
    connect(m_root, &TarrowRoot::alertShowing, this, &BrowserWindow::alertShowing);
    connect(m_root, &TarrowRoot::openInNewWindowRequested, this, &BrowserWindow::openInNewWindowRequested);
    layout->addWidget(m_root);
    // Children go in the order they were added: the views end before the model they show.
    state->setParent(this);
    connect(state, &TarrowState::placeChanged, this, &BrowserWindow::titleChanged);
}

QString BrowserWindow::title() const
{
    return m_state->place().title();
}

void BrowserWindow::focusContent()
{
    m_root->focusContent();
}

bool BrowserWindow::hasAlert() const
{
    return m_root->hasAlert();
}

void BrowserWindow::reopenAlerts()
{
    m_root->reopenAlerts();
}
