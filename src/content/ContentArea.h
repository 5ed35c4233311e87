#pragma once

#include "model/Place.h"

#include <QPointer>
#include <QStackedWidget>

#include <optional>

class TarrowState;

// The middle of a browser window: the page for the window's current place. Folders and
// search results share one folder view, kept while the window goes from one to another; any
// other change of the kind of place makes a fresh page.
class ContentArea : public QStackedWidget {
    Q_OBJECT
public:
    explicit ContentArea(TarrowState* state, QWidget* parent = nullptr);

    QWidget* page() const { return currentWidget(); }
    // Gives the keyboard focus to the page, so that the arrow keys, Home, End and type-ahead
    // reach the listing; to the name field instead while a rename is under way there.
    void focusView();

Q_SIGNALS:
    // A page asks for `folder` in a new browser window.
    void openInNewWindowRequested(const QString& folder);

private:
    void showPlace();
    QWidget* makePage(Place::Kind kind);

    QPointer<TarrowState> m_state;
    std::optional<Place::Kind> m_pageKind;
};
