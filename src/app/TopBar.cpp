/*
 * Builds the top row of a browser window and keeps its navigation buttons in step with the model.
 * The buttons call the model through a QPointer, so a press after the model is gone does nothing.
 * On every placeChanged, showState refreshes the tooltips and enables each button from the history
 * and canGoUp.
 */
#include "TopBar.h"

#include "AddressBar.h"
#include "NavButton.h"
#include "SearchBox.h"

#include "model/Lang.h"
#include "model/TarrowState.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

TopBar::TopBar(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    const QPointer<TarrowState> model = state;
    // Turns a TarrowState member function into a no-argument callback. For example,
    // call(&TarrowState::goBack) yields a lambda that calls goBack only while the model still
    // exists.
    const auto call = [model](void (TarrowState::*operation)()) {
        return [model, operation] {
            if (model)
                (model.data()->*operation)();
        };
    };
    m_back = new NavButton(u"arrow.left"_s, QString(), call(&TarrowState::goBack), this);
    m_forward = new NavButton(u"arrow.right"_s, QString(), call(&TarrowState::goForward), this);
    m_up = new NavButton(u"arrow.up"_s, QString(), call(&TarrowState::goUp), this);
    m_refresh = new NavButton(u"arrow.clockwise"_s, QString(), call(&TarrowState::reload), this);
    m_address = new AddressBar(state, this);
    m_search = new SearchBox(state, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    for (QWidget* button : {m_back, m_forward, m_up, m_refresh})
        row->addWidget(button);
    row->addWidget(m_address, 1);
    row->addWidget(m_search);

    // The history lists are plain fields; every navigation also announces the place.
    connect(state, &TarrowState::placeChanged, this, &TopBar::showState);
    showState();
}

void TopBar::showState()
{
    // m_state is a QPointer and reads null once the model is deleted.
    if (!m_state)
        return;
    m_back->setToolTip(Lang::text(u"Voltar"_s));
    m_forward->setToolTip(Lang::text(u"Avançar"_s));
    m_up->setToolTip(Lang::text(u"Subir um nível"_s));
    m_refresh->setToolTip(Lang::text(u"Atualizar"_s));
    // Back and forward are enabled only while their history lists hold at least one place.
    m_back->setEnabled(!m_state->back().isEmpty());
    m_forward->setEnabled(!m_state->forward().isEmpty());
    m_up->setEnabled(m_state->canGoUp());
}
