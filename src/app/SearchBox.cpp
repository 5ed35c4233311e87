/*
 * Shows the model's search text in a frameless line edit with a magnifier and a clear button, and
 * writes the person's edits back. Typing sets the search, Return asks for the deep search and the
 * clear button empties it. The model's searchChanged and placeChanged run showState, which updates
 * the text, the placeholder naming the place, the tooltip and whether the clear button shows. The
 * box paints its own field frame, since the line edit has none and a transparent base.
 */
#include "SearchBox.h"

#include "SymbolButton.h"
#include "TextFieldFrame.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/Lang.h"
#include "model/TarrowState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHeight = 30;
constexpr int kSymbolPixels = 12;

// A 16-pixel frame around a 14-pixel glyph with hoverFill 0 and secondary set, smaller than the
// 30-pixel navigation buttons.
SymbolButton::Look clearLook()
{
    SymbolButton::Look look;
    look.frame = QSize(16, 16);
    look.symbolPixels = 14;
    look.hoverFill = 0;
    look.secondary = true;
    return look;
}
} // namespace

SearchBox::SearchBox(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setFixedSize(kWidth, kHeight);

    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(kSymbolPixels, kSymbolPixels);
    paintSymbol();

    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    // Taken by a click only: a window being activated must not hand its keys to the filter.
    m_field->setFocusPolicy(Qt::ClickFocus);
    QFont font = m_field->font();
    font.setPixelSize(13);
    m_field->setFont(font);
    QPalette fieldColours = m_field->palette();
    fieldColours.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldColours);

    m_clear = new SymbolButton(u"xmark.circle.fill"_s, QString(), clearLook(), this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(m_symbol);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);

    // textEdited, not textChanged: only the person's edits go to the model, so showing the
    // model's text never writes it back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The model is held weakly; once it is gone, edits, Return and clear do nothing.
        if (m_state)
            m_state->setSearch(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_state)
            m_state->deepSearch();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->setSearch(QString());
    });
    connect(state, &TarrowState::searchChanged, this, &SearchBox::showState);
    connect(state, &TarrowState::placeChanged, this, &SearchBox::showState);
    showState();
}

void SearchBox::showState()
{
    if (!m_state)
        return;
    const QString& search = m_state->search();
    // Set only when it differs: an edit echoed back through searchChanged already matches, so
    // setText does not reset the cursor while typing.
    if (m_field->text() != search)
        m_field->setText(search);
    m_field->setPlaceholderText(Lang::text(u"Pesquisar em"_s) + u' ' + m_state->place().title());
    m_field->setToolTip(Lang::text(u"Digite para filtrar esta pasta. Enter pesquisa também nas subpastas."_s));
    // Blanks count: the filter is on as soon as anything is typed.
    m_clear->setVisible(!search.isEmpty());
}

void SearchBox::paintSymbol()
{
    // The pixmap is made at the screen's pixel ratio so the 12-pixel glyph stays sharp; it is
    // redrawn on each palette change because its colour comes from the palette.
    const qreal scale = devicePixelRatioF();
    m_symbol->setPixmap(symbolImage(u"magnifyingglass"_s, PlatformColours::secondary(palette()))
                            .pixmap(QSize(kSymbolPixels, kSymbolPixels), scale));
}

void SearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The field itself has no frame and a transparent base, so this frame behind it is the only
    // outline the box shows.
    TextFieldFrame::paint(painter, rect(), palette(), TextFieldFrame::restingOutline(palette()));
}

void SearchBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
    QWidget::changeEvent(event);
}
