#pragma once

#include <QWidget>

class TarrowRoot;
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
    // Gives the keyboard focus to the window's content view.
    void focusContent();
    // Whether one of the window's alerts is open.
    bool hasAlert() const;
    // Opens its open alerts again over the top-level window it now stands in, after it moved.
    void reopenAlerts();

Q_SIGNALS:
    void titleChanged();
    // One of the window's alerts is about to show.
    void alertShowing();
    // The window asks for `folder` in a new browser window; the registry opens it.
    void openInNewWindowRequested(const QString& folder);

private:
    TarrowState* m_state = nullptr;
    TarrowRoot* m_root = nullptr;
};
