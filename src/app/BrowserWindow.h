#pragma once

#include <QWidget>

class TarrowState;

// One browser window of the registry: one tab of a top-level window, showing one place
// through its own model. It owns the model; the model ends with it.
class BrowserWindow : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `state`.
    explicit BrowserWindow(TarrowState* state, QWidget* parent = nullptr);

    TarrowState* state() const { return m_state; }
    // The title of the place shown, kept current as the window navigates.
    QString title() const;

Q_SIGNALS:
    void titleChanged();
    // One of the window's alerts is about to show.
    void alertShowing();
    // The window asks for `folder` in a new browser window; the registry opens it.
    void openInNewWindowRequested(const QString& folder);

private:
    TarrowState* m_state = nullptr;
};
