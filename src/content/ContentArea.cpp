/*
 * Shows one page for the window's place and swaps it when the place changes kind. showPlace runs
 * once from the constructor and then on each placeChanged; folder and search count as one kind, so
 * moving between them keeps the same FolderView. The new page is added and shown before the old
 * one leaves the stack, and the old one is deleted later, after the events already queued for it.
 */
#include "ContentArea.h"

#include "FolderView.h"
#include "GalleryView.h"
#include "HomeView.h"
#include "InlineNameField.h"
#include "ThisPCView.h"
#include "model/TarrowState.h"

ContentArea::ContentArea(TarrowState* state, QWidget* parent) : QStackedWidget(parent), m_state(state)
{
    connect(state, &TarrowState::placeChanged, this, &ContentArea::showPlace);
    showPlace();
}

QWidget* ContentArea::makePage(Place::Kind kind)
{
    switch (kind) {
    case Place::Kind::folder:
    case Place::Kind::search: {
        auto* page = new FolderView(m_state, this);
        connect(page, &FolderView::openInNewWindowRequested, this, &ContentArea::openInNewWindowRequested);
        return page;
    }
    case Place::Kind::home: {
        auto* page = new HomeView(m_state, this);
        connect(page, &HomeView::openInNewWindowRequested, this, &ContentArea::openInNewWindowRequested);
        return page;
    }
    case Place::Kind::thisPC:
        return new ThisPCView(m_state, this);
    case Place::Kind::gallery:
        return new GalleryView(m_state, this);
    }
    Q_UNREACHABLE();
}

void ContentArea::focusView()
{
    QWidget* shown = currentWidget();
    if (!shown)
        return;
    // A visible inline name field takes the focus first, so an open rename keeps receiving the
    // keys.
    auto* field = shown->findChild<InlineNameField*>();
    if (field && field->isVisibleTo(shown))
        field->setFocus(Qt::OtherFocusReason);
    else
        shown->setFocus(Qt::OtherFocusReason);
}

void ContentArea::showPlace()
{
    if (!m_state)
        return;
    const Place::Kind kind = m_state->place().kind();
    const auto group = [](Place::Kind k) { return k == Place::Kind::search ? Place::Kind::folder : k; };
    // m_pageKind is empty only before the first page, which is therefore always built.
    if (m_pageKind && group(*m_pageKind) == group(kind))
        return;
    m_pageKind = kind;
    QWidget* old = currentWidget();
    QWidget* page = makePage(kind);
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}
