/*
 * Builds the gallery page: a grid of the model's photos, with a loading indicator and an
 * empty-page text stacked over it in one grid cell, above a bar holding the item count and the
 * tile-size slider. The model's signals feed the grid's months and, through updateOverlay, the
 * count and which overlay shows. A files-changed notification reloads the model, and the first
 * show asks for the first load. The slider and the shared tile size feed each other, and
 * applyTileSize keeps both in step. Clicks and the context menu act on the window state's
 * selection, which is guarded because it may already be gone.
 */
#include "GalleryView.h"

#include "GalleryGrid.h"
#include "GalleryModel.h"
#include "GalleryTileSize.h"
#include "look/PageText.h"
#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/FileClipboard.h"
#include "model/FileOps.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int kSliderWidth = 140;
constexpr qreal kCountSize = 11.5;

// Makes a label showing the "photo" symbol as a square pixmap `size` pixels wide, tinted with the
// palette's secondary colour and drawn at the parent's device pixel ratio so it stays sharp on
// dense screens; the parent must be non-null, since its palette and ratio are read.
QLabel* photoSymbol(int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolImage(QStringLiteral("photo"), PlatformColours::secondary(parent->palette()))
                         .pixmap(QSize(size, size), parent->devicePixelRatioF()));
    return label;
}
} // namespace

GalleryView::GalleryView(TarrowState* state, QWidget* parent)
    : QWidget(parent), m_state(state), m_model(new GalleryModel(this)), m_grid(new GalleryGrid(state, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // All three widgets share cell (0, 0), so the loading and empty overlays lie on top of the
    // grid; both pass mouse events through, so the grid under them still gets clicks.
    auto* stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_grid, 0, 0);
    m_loading = new QWidget(this);
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* spinner = new QProgressBar(m_loading);
    // A range of 0 to 0 turns the bar into an endless busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(PageText::label(Lang::text(QStringLiteral("Carregando…")), 13, QFont::Normal, false, m_loading),
                             0, Qt::AlignHCenter);
    stack->addWidget(m_loading, 0, 0, Qt::AlignCenter);
    m_emptyText = PageText::label(
        Lang::text(QStringLiteral("Nenhuma foto ou vídeo nas pastas Imagens, Mesa, Downloads, Documentos e iCloud Drive.")), 13,
        QFont::Normal, true, this);
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_emptyText, 0, 0, Qt::AlignCenter);
    column->addLayout(stack, 1);

    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 5, 18, 5);
    row->setSpacing(8);
    m_count = PageText::label(QString(), kCountSize, QFont::Normal, true, bar);
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(photoSymbol(9, bar));
    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setRange(GalleryTileSize::kSmallest, GalleryTileSize::kLargest);
    m_slider->setFixedWidth(kSliderWidth);
    m_slider->setToolTip(Lang::text(QStringLiteral("Tamanho das miniaturas")));
    row->addWidget(m_slider);
    row->addWidget(photoSymbol(14, bar));
    column->addWidget(bar);

    // The saved size is applied to the slider and the grid before the connections below exist, so
    // this first setValue does not echo back into the shared size.
    const qreal size = GalleryTileSize::saved();
    m_slider->setValue(qRound(size));
    m_grid->setTileSize(size);
    // The slider writes into the shared size, and its changed signal comes back through
    // applyTileSize; any other view connected to the shared size follows the same path.
    connect(m_slider, &QSlider::valueChanged, &GalleryTileSize::shared(), &GalleryTileSize::set);
    connect(&GalleryTileSize::shared(), &GalleryTileSize::changed, this, &GalleryView::applyTileSize);

    connect(m_model, &GalleryModel::monthsChanged, this, [this] { m_grid->setMonths(m_model->months()); });
    connect(m_model, &GalleryModel::countChanged, this, &GalleryView::updateOverlay);
    connect(m_model, &GalleryModel::loadingChanged, this, &GalleryView::updateOverlay);
    // Any file change reloads the whole model; the model's loadingChanged and countChanged then
    // refresh the overlays.
    connect(&Notifications::shared(), &Notifications::filesChanged, m_model, &GalleryModel::load);
    connect(m_grid, &GalleryGrid::photoClicked, this, &GalleryView::select);
    // A double-click opens the photo by its id and leaves the selection as it is.
    connect(m_grid, &GalleryGrid::photoDoubleClicked, this, [](const GalleryPhoto& photo) { Workspace::open(photo.id); });
    connect(m_grid, &GalleryGrid::emptySpaceClicked, this, [this] {
        if (m_state)
            m_state->setSelection({});
    });
    // The menu lives on the stack and exec blocks until it closes; the actions fillMenu adds
    // capture copies and guarded pointers, not `this`.
    connect(m_grid, &GalleryGrid::menuRequested, this, [this](const GalleryPhoto& photo, const QPoint& globalPos) {
        QMenu menu(this);
        fillMenu(menu, photo);
        menu.exec(globalPos);
    });
    // Sets the count and overlays once for the model's state before any load has been asked for.
    updateOverlay();
}

// Reached from the shared size's changed signal. The blocker keeps the slider from emitting
// valueChanged, which would write the same size back into the shared object; when the change came
// from this slider, the equality check skips the slider entirely.
void GalleryView::applyTileSize(int size)
{
    if (m_slider->value() != size) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(size);
    }
    m_grid->setTileSize(size);
}

// Examples: (false, 3) gives "3 " and the plural word, (false, 1) the singular, (false, 0) the
// plural, and (true, 5) an empty string, so the bar shows no count while loading.
QString GalleryView::countText(bool loading, int count)
{
    if (loading)
        return {};
    return QString::number(count) + QLatin1Char(' ')
        + Lang::text(count == 1 ? QStringLiteral("item") : QStringLiteral("itens"));
}

QString GalleryView::shownCount() const
{
    return m_count->text();
}

bool GalleryView::showsLoading() const
{
    // isVisibleTo checks visibility relative to this view, so the answer holds even while the page
    // itself is off screen.
    return m_loading->isVisibleTo(this);
}

bool GalleryView::showsEmptyText() const
{
    return m_emptyText->isVisibleTo(this);
}

// While loading, the empty text stays hidden even if months is empty, so an empty page is shown
// only once a load has finished.
void GalleryView::updateOverlay()
{
    const bool loading = m_model->loading();
    m_count->setText(countText(loading, m_model->count()));
    m_loading->setVisible(loading);
    m_emptyText->setVisible(!loading && m_model->months().isEmpty());
}

// Only the first show starts a load; m_loadAsked never goes back to false, and later reloads come
// from the file-change notification.
void GalleryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadAsked) {
        m_loadAsked = true;
        m_model->load();
    }
}

void GalleryView::select(const GalleryPhoto& photo, Qt::KeyboardModifiers modifiers)
{
    if (!m_state)
        return;
    // Ctrl toggles the photo: remove returns false when the id was absent, and then it is
    // inserted. Example: with {a, b}, Ctrl-click b gives {a}; Ctrl-click c gives {a, b, c}.
    if (modifiers & Qt::ControlModifier) {
        QSet<QString> selection = m_state->selection();
        if (!selection.remove(photo.id))
            selection.insert(photo.id);
        m_state->setSelection(selection);
        return;
    }
    m_state->setSelection({photo.id});
}

// A right-click on a photo outside the selection targets that photo alone and leaves the selection
// unchanged; inside it, the whole selection is targeted, sorted so the order does not follow the
// set's hash order.
QStringList GalleryView::menuTargets(const GalleryPhoto& photo) const
{
    if (!m_state || !m_state->selection().contains(photo.id))
        return {photo.id};
    QStringList targets(m_state->selection().cbegin(), m_state->selection().cend());
    targets.sort();
    return targets;
}

void GalleryView::fillMenu(QMenu& menu, const GalleryPhoto& photo)
{
    const QStringList targets = menuTargets(photo);
    // Guarded copies let each action, and the trash callback whenever it runs, check that the
    // state or model still exists before using it.
    const QPointer<TarrowState> state = m_state;
    const QPointer<GalleryModel> model = m_model;
    const QString clicked = photo.id;
    menu.addAction(Lang::text(QStringLiteral("Abrir")), [targets] {
        for (const QString& target : targets)
            Workspace::open(target);
    });
    // Only the clicked photo's folder is opened, even when several photos are targeted, and the
    // clicked photo is passed along with it.
    menu.addAction(Lang::text(QStringLiteral("Abrir local do arquivo")), [state, clicked] {
        if (state)
            state->go(Place::folder(Paths::parent(clicked)), clicked);
    });
    menu.addSeparator();
    // A copy, never a cut: a later paste copies them.
    menu.addAction(Lang::text(QStringLiteral("Copiar")), [targets] { FileClipboard::writeItems(targets, false); });
    menu.addAction(Lang::text(QStringLiteral("Copiar caminho")),
                   [targets] { FileClipboard::writeText(targets.join(QLatin1Char('\n'))); });
    // After trashing, the selection is cleared, any lines the trash reports become the state's
    // message joined by newlines, and the model reloads.
    menu.addAction(Lang::text(QStringLiteral("Excluir")), [targets, state, model] {
        FileOps::trash(targets, [state, model](const QStringList& lines) {
            if (state) {
                state->setSelection({});
                if (!lines.isEmpty())
                    state->setMessage(lines.join(QLatin1Char('\n')));
            }
            if (model)
                model->load();
        });
    });
    menu.addSeparator();
    // The targets become a set again for the properties call, so duplicates in the list collapse.
    menu.addAction(Lang::text(QStringLiteral("Propriedades")), [state, targets] {
        if (state)
            state->showProperties(QSet<QString>(targets.cbegin(), targets.cend()));
    });
}
