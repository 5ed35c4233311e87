/*
 * Lists the places a window can go to and the user's pinned folders, and lets pins be reordered or
 * added by dragging. Each row is a list item whose data roles carry its kind, place, pin offset,
 * indent and whether it is the shown place; SidebarRow draws them. Model, pin and mount signals
 * only start a zero-delay timer, so a burst of them ends in one rebuild that clears and refills
 * every row. Clicks on place and pinned rows navigate the model; drops move a pinned row among the
 * stored pins or pin dropped files.
 */
#include "Sidebar.h"

#include "SidebarRow.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/FileDropLoader.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowTheme.h"
#include "platform/MountWatch.h"
#include "platform/Notifications.h"
#include "platform/Volumes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
using Kind = SidebarRow::Kind;
constexpr int kVolumeIndent = 12;

// Every row rebuild makes sets KindRole, so each maps to a kind here.
Kind kindOf(const QListWidgetItem* item)
{
    return static_cast<Kind>(item->data(SidebarRow::KindRole).toInt());
}
} // namespace

Sidebar::Sidebar(TarrowState* state, QWidget* parent)
    : QListWidget(parent)
    , m_state(state)
{
    setItemDelegate(new SidebarRow(this));
    setFrameShape(QFrame::NoFrame);
    // No focus and no selection: the list never takes keys, and the shown place is marked through
    // SelectedRole instead.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drops land on the viewport, so it must accept them as well as the list.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The window's own background shows through the list.
    viewport()->setBackgroundRole(QPalette::Window);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    // The zero interval coalesces: start restarts the one pending shot, and rebuild stops it when
    // called directly.
    m_pending = new QTimer(this);
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &Sidebar::rebuild);
    connect(this, &QListWidget::itemClicked, this, &Sidebar::rowClicked);
    connect(&Notifications::shared(), &Notifications::pinsChanged, this, [this] {
        ++m_pinsVersion;
        rebuildSoon();
    });
    // The rows follow the shown place (its highlight), the pins and the mounted volumes; a
    // listing also rebuilds them, for a pinned folder that was removed. A selection never
    // does: selecting all in a big folder must not pay for the sidebar.
    connect(&MountWatch::shared(), &MountWatch::changed, this, &Sidebar::rebuildSoon);
    for (auto signal : {&TarrowState::placeChanged, &TarrowState::itemsChanged})
        connect(state, signal, this, &Sidebar::rebuildSoon);
    rebuild();
}

const QString& Sidebar::pinnedRowFormat()
{
    // The drag data type of a pinned row; its payload is the row's offset in the pinned list as
    // decimal text.
    static const QString format = u"application/x-pelmora-pinned-offset"_s;
    return format;
}

void Sidebar::rebuildSoon()
{
    m_pending->start();
}

QListWidgetItem* Sidebar::addRow(const QString& title, const QIcon& icon, const Place& place, int indent)
{
    auto* item = new QListWidgetItem(icon, title, this);
    item->setData(SidebarRow::KindRole, int(Kind::place));
    item->setData(SidebarRow::PlaceRole, QVariant::fromValue(place));
    // Marks the row of the place the model shows, which is why a place change rebuilds the list.
    item->setData(SidebarRow::SelectedRole, m_state && m_state->place() == place);
    item->setData(SidebarRow::IndentRole, indent);
    item->setToolTip(QString());
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void Sidebar::rebuild()
{
    m_pending->stop();
    if (!m_state)
        return;
    // The scroll position survives clear, so a rebuild does not jump to the top; setValue clamps
    // it if the list got shorter.
    const int scroll = verticalScrollBar()->value();
    clear();
    addRow(Lang::text(u"Início"_s), symbolImage(u"house.fill"_s, PlatformColours::orange()), Place::home());
    addRow(Lang::text(u"Galeria"_s), placeIcon(Place::gallery()), Place::gallery());
    if (const std::optional<QString> folder = Places::oneDrive())
        addRow(u"OneDrive"_s, Icons::folderIcon(*folder), Place::folder(*folder));
    if (const std::optional<QString> folder = Places::iCloud())
        addRow(u"iCloud Drive"_s, Icons::folderIcon(*folder), Place::folder(*folder));

    auto* header = new QListWidgetItem(Lang::text(u"Fixados"_s), this);
    header->setData(SidebarRow::KindRole, int(Kind::header));
    header->setFlags(Qt::ItemIsEnabled);
    const QStringList pinned = Places::quickAccess();
    // Each pinned row keeps its index in the stored list in PinOffsetRole, by which drag and drop
    // name it.
    for (int offset = 0; offset < pinned.size(); ++offset) {
        const QString& path = pinned.at(offset);
        QListWidgetItem* row = addRow(Places::displayName(path), Icons::folderIcon(path), Place::folder(path));
        row->setData(SidebarRow::KindRole, int(Kind::pinned));
        row->setData(SidebarRow::PinOffsetRole, offset);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    }

    auto* gap = new QListWidgetItem(this);
    gap->setData(SidebarRow::KindRole, int(Kind::gap));
    gap->setFlags(Qt::ItemIsEnabled);
    addRow(Lang::text(u"Este Computador"_s), symbolImage(u"desktopcomputer"_s, PlatformColours::blue()), Place::thisPC());
    // Mounted volumes are indented 12 pixels under the This PC row.
    for (const QString& volume : Volumes::mounted())
        addRow(Places::volumeName(volume), Icons::folderIcon(volume), Place::folder(volume), kVolumeIndent);
    verticalScrollBar()->setValue(scroll);
}

void Sidebar::rowClicked(QListWidgetItem* item)
{
    if (!m_state || !item)
        return;
    const Kind kind = kindOf(item);
    // Header and gap rows carry no place and ignore clicks.
    if (kind != Kind::place && kind != Kind::pinned)
        return;
    m_state->go(item->data(SidebarRow::PlaceRole).value<Place>());
}

std::optional<int> Sidebar::dropOffset(const QPoint& pos) const
{
    const QListWidgetItem* item = itemAt(pos);
    if (!item)
        return std::nullopt;
    switch (kindOf(item)) {
    case Kind::header:
        return 0;
    case Kind::pinned: {
        const int offset = item->data(SidebarRow::PinOffsetRole).toInt();
        // Over pinned row 2, the lower half gives 3, after it, and the upper half gives 2, before
        // it.
        return pos.y() > visualItemRect(item).center().y() ? offset + 1 : offset;
    }
    case Kind::gap: {
        // The gap follows the last pinned row.
        int pinnedRows = 0;
        for (int i = 0; i < count(); ++i)
            pinnedRows += kindOf(this->item(i)) == Kind::pinned ? 1 : 0;
        return pinnedRows;
    }
    // Ordinary place rows take no drop.
    case Kind::place:
        break;
    }
    return std::nullopt;
}

// The line sits at the top of the pinned row with that offset, or at the top of the gap when the
// offset is past the last pin, since the gap follows the pins. With three pins, offset 3 gives the
// gap's top; the header's bottom serves only when no gap row exists.
std::optional<int> Sidebar::dropLineY(int offset) const
{
    const QListWidgetItem* header = nullptr;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* row = item(i);
        if (kindOf(row) == Kind::header)
            header = row;
        if (kindOf(row) == Kind::pinned && row->data(SidebarRow::PinOffsetRole).toInt() == offset)
            return visualItemRect(row).top();
        if (kindOf(row) == Kind::gap)
            return visualItemRect(row).top();
    }
    return header ? std::optional<int>(visualItemRect(header).bottom()) : std::nullopt;
}

QMimeData* Sidebar::mimeData(const QList<QListWidgetItem*>& items) const
{
    // Only a single pinned row can be dragged; any other row gives no drag data.
    if (items.size() != 1 || kindOf(items.first()) != Kind::pinned)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(pinnedRowFormat(), QByteArray::number(items.first()->data(SidebarRow::PinOffsetRole).toInt()));
    return data;
}

void Sidebar::mousePressEvent(QMouseEvent* event)
{
    // Reset at every press so a right or middle press cannot start a drag left over from an
    // earlier left press.
    m_pressPos.reset();
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void Sidebar::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    // The list keeps no selection, and the toolkit drags only selected rows: the drag of a
    // pinned row starts here.
    if (!m_pressPos || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    QListWidgetItem* row = itemAt(*m_pressPos);
    // Cleared before the drag so one press starts at most one drag.
    m_pressPos.reset();
    QMimeData* data = row ? mimeData({row}) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void Sidebar::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is judged like a move so the indicator shows at once.
    dragMoveEvent(event);
}

void Sidebar::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    // A pinned row of any window: the pinned list is the same in all of them.
    const bool ownRow = data->hasFormat(pinnedRowFormat());
    const std::optional<int> offset = dropOffset(event->position().toPoint());
    if (!offset || (!ownRow && !data->hasUrls())) {
        m_dropIndicator.reset();
        viewport()->update();
        event->ignore();
        return;
    }
    // A pinned row is moved; dropped URLs are offered as a link, since they are only pinned.
    event->setDropAction(ownRow ? Qt::MoveAction : Qt::LinkAction);
    event->accept();
    // Kept as a y in viewport coordinates, which paintEvent draws after the rows.
    m_dropIndicator = dropLineY(*offset);
    viewport()->update();
}

void Sidebar::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropIndicator.reset();
    viewport()->update();
    QListWidget::dragLeaveEvent(event);
}

void Sidebar::dropEvent(QDropEvent* event)
{
    m_dropIndicator.reset();
    viewport()->update();
    const QMimeData* data = event->mimeData();
    const std::optional<int> offset = dropOffset(event->position().toPoint());
    if (!offset) {
        event->ignore();
        return;
    }
    if (data->hasFormat(pinnedRowFormat())) {
        bool ok = false;
        const int from = data->data(pinnedRowFormat()).toInt(&ok);
        // A payload that is not a number moves nothing, but the drop is still accepted.
        if (ok)
            Places::moveQuick(QSet<int>{from}, *offset);
        // The list moves through the stored pins; the toolkit must not move a row itself.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    const int at = *offset;
    // The offset is copied into the callback, which pins the paths only when some were found.
    FileDropLoader::urls(data, this, [at](const QStringList& paths) {
        if (!paths.isEmpty())
            Places::pin(paths, at);
    });
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void Sidebar::contextMenuEvent(QContextMenuEvent* event)
{
    const QListWidgetItem* item = itemAt(event->pos());
    // Only pinned rows have a context menu.
    if (!item || kindOf(item) != Kind::pinned)
        return;
    const QString path = item->data(SidebarRow::PlaceRole).value<Place>().url();
    QMenu menu(this);
    connect(menu.addAction(Lang::text(u"Abrir em nova janela"_s)), &QAction::triggered, this,
            [this, path] { Q_EMIT openInNewWindowRequested(path); });
    connect(menu.addAction(Lang::text(u"Desafixar do Acesso rápido"_s)), &QAction::triggered, this,
            [path] { Places::togglePin(path); });
    menu.exec(event->globalPos());
}

void Sidebar::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (!m_dropIndicator)
        return;
    QPainter painter(viewport());
    // A 2-pixel line centred on the indicator's y, narrowed by SidebarRow::contentRect to the row
    // content.
    const QRect line = SidebarRow::contentRect(QRect(0, *m_dropIndicator - 1, viewport()->width(), 2), 0);
    painter.fillRect(line, TarrowTheme::accent());
}
