/*
 * Keeps a browser window's bottom row in step with its state: the count of visible items, a
 * summary of the selected ones, and two view-mode toggles. Each watched signal of the state only
 * restarts a zero-interval single-shot timer. showState therefore runs once per turn of the event
 * loop and refreshes the labels and the buttons' on flags together. Selections up to the threshold
 * are summed at once. Bigger ones are summed on the computing queue, and each answer carries the
 * generation of the pass that asked for it, so only the latest pass's answer is shown.
 */
#include "StatusBar.h"

#include "SymbolButton.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Queues.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTextPixels = 12;
// Larger selections are summed off the window's thread.
constexpr qsizetype kSummarisedOnTheSpot = 4096;

// Compact 24 × 20 toggles drawn in the secondary colour, with no hover fill and a 0.12 fill while
// on.
SymbolButton::Look modeLook()
{
    SymbolButton::Look look;
    look.frame = QSize(24, 20);
    look.symbolPixels = 12;
    look.cornerRadius = 4;
    look.hoverFill = 0;
    look.onFill = 0.12;
    look.secondary = true;
    return look;
}
} // namespace

StatusBar::StatusBar(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    // Both labels show plain 12 px text in the secondary colour.
    const auto label = [this] {
        auto* text = new QLabel(this);
        text->setTextFormat(Qt::PlainText);
        QFont font = text->font();
        font.setPixelSize(kTextPixels);
        text->setFont(font);
        QPalette colours = text->palette();
        colours.setColor(QPalette::WindowText, PlatformColours::secondary(colours));
        text->setPalette(colours);
        return text;
    };
    m_count = label();
    m_selection = label();
    // Captured as a QPointer, so a click after the state is gone does nothing.
    const QPointer<TarrowState> model = state;
    // A symbol-only button. Its click only asks the state to change mode; its on flag is set
    // later, by showState after viewModeChanged.
    const auto modeButton = [this, model](ViewMode mode) {
        auto* button = new SymbolButton(viewModeSymbol(mode), QString(), modeLook(), this);
        connect(button, &QToolButton::clicked, this, [model, mode] {
            if (model)
                model->setViewMode(mode);
        });
        return button;
    };
    m_details = modeButton(ViewMode::details);
    m_largeIcons = modeButton(ViewMode::largeIcons);

    auto* row = new QHBoxLayout(this);
    // The stretch pushes the two mode buttons to the right end, after the count and the selection.
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(14);
    row->addWidget(m_count);
    row->addWidget(m_selection);
    row->addStretch(1);
    row->addWidget(m_details);
    row->addWidget(m_largeIcons);

    // A listing publishes its items, selection and loading flag one after another, and a
    // select-all in a big folder is one change of 100,000 ids: the texts are counted once per
    // turn of the event loop, not once per signal.
    m_pending = new QTimer(this);
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &StatusBar::showState);
    // Each of these signals just restarts the pending timer; several in a row collapse into one
    // showState.
    for (auto signal : {&TarrowState::placeChanged, &TarrowState::itemsChanged, &TarrowState::selectionChanged,
                        &TarrowState::visibleItemsChanged, &TarrowState::viewModeChanged, &TarrowState::showHiddenChanged})
        connect(state, signal, this, &StatusBar::showSoon);
    // Called once here so the labels are correct before any signal arrives.
    showState();
}

// For example, 1 gives "1 item", and 0 or 2 take the plural.
QString StatusBar::countText(qsizetype count)
{
    return QString::number(count) + u' ' + Lang::text(count == 1 ? u"item"_s : u"itens"_s);
}

QString StatusBar::selectionText(qsizetype count, qint64 bytes)
{
    QString text = QString::number(count) + u' ' + Lang::text(count == 1 ? u"item"_s : u"itens"_s) + u' '
        + Lang::text(count == 1 ? u"selecionado"_s : u"selecionados"_s);
    // A selection whose sizes add up to 0 (only folders or empty files, for instance) shows its
    // count without a size.
    if (bytes >= 1)
        text += u"  "_s + Formatters::bytes(bytes);
    return text;
}

void StatusBar::showSoon()
{
    m_pending->start();
}

// Ids that are selected but not among the items are not counted, and items without a positive size
// are counted but add no bytes. For items a (10), b (−1) and c (5) and the selection {a, b, x},
// the result is count 2 and bytes 10. An empty selection returns zeros without a pass.
StatusBar::SelectionSummary StatusBar::summarise(const QList<FileItem>& items, const QSet<QString>& selection)
{
    // Only the selected items that are listed count.
    SelectionSummary summary;
    if (selection.isEmpty())
        return summary;
    for (const FileItem& item : items) {
        if (!selection.contains(item.id))
            continue;
        ++summary.count;
        if (item.size > 0)
            summary.bytes += item.size;
    }
    return summary;
}

void StatusBar::showSelection(const SelectionSummary& summary)
{
    // A zero count hides the label but keeps its old text, which is replaced when it shows again.
    if (summary.count > 0)
        m_selection->setText(selectionText(summary.count, summary.bytes));
    m_selection->setVisible(summary.count > 0);
}

void StatusBar::showState()
{
    // Stopped so that a direct call, such as the constructor's, leaves no pending second run.
    m_pending->stop();
    if (!m_state)
        return;
    const Place& place = m_state->place();
    // Counts are shown only for a folder or a search; elsewhere both labels are hidden.
    const bool counted = place.isFolder() || place.isSearch();
    m_count->setVisible(counted);
    // Raised on every pass, even an uncounted one. Any summary still being computed for an earlier
    // pass then fails the check below and is dropped.
    const quint64 generation = ++m_selectionGeneration;
    if (!counted) {
        m_selection->setVisible(false);
    } else {
        m_count->setText(countText(m_state->visibleItems().size()));
        const QSet<QString>& selection = m_state->selection();
        // The threshold is inclusive: exactly 4096 selected ids are still summed here.
        if (selection.size() <= kSummarisedOnTheSpot) {
            showSelection(summarise(m_state->items(), selection));
        } else {
            // Summing a selection of 100,000 items is a pass of as many hash lookups: a
            // select-all must not pay for it on the window's thread. The item list and the
            // selection are shared copies; a newer selection drops the older answer.
            const QPointer<QObject> bar = this;
            // Until the answer arrives, the selection label keeps whatever it showed before.
            Queues::computing().start([bar, generation, items = m_state->items(), selection] {
                const SelectionSummary summary = summarise(items, selection);
                Queues::onMain(bar, [bar, generation, summary] {
                    auto* self = static_cast<StatusBar*>(bar.data());
                    // Only the answer for the newest pass is shown.
                    if (self->m_selectionGeneration == generation)
                        self->showSelection(summary);
                });
            });
        }
    }
    // Each pass sets both buttons' tooltips and on flags; when the mode is neither of these two,
    // neither button is on.
    const ViewMode mode = m_state->viewMode();
    m_details->setToolTip(ViewMode(ViewMode::details).title());
    m_details->setOn(mode == ViewMode::details);
    m_largeIcons->setToolTip(ViewMode(ViewMode::largeIcons).title());
    m_largeIcons->setOn(mode == ViewMode::largeIcons);
}
