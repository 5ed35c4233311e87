#include "InPlaceRename.h"

#include "InputState.h"
#include "platform/DelayedWork.h"

#include <utility>

namespace {

// The first click selects; only a click on an item selected longer ago than this renames.
constexpr qint64 kSelectionSettleMs = 600;
// A rename waits this long past the double-click interval, so a double click (an open) wins.
constexpr int kDoubleClickMarginMs = 50;
// A click this soon after an open belongs to the open's double click, not to a rename.
constexpr qint64 kAfterOpenMs = 1000;
// Shift, Control, Alt and Meta make a click a selection gesture; Caps Lock and keypad do not.
constexpr Qt::KeyboardModifiers kGestureModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

InPlaceRename::InPlaceRename(QObject* parent)
    : QObject(parent)
    , m_clock(&QDateTime::currentDateTime)
    , m_selectedAt(m_clock())
    , m_lastOpenAt(FileItem::distantPast())
{
}

InPlaceRename::~InPlaceRename() = default;

void InPlaceRename::setRenaming(const std::optional<FileItem>& item)
{
    const auto idOf = [](const std::optional<FileItem>& i) { return i ? std::optional<QString>(i->id) : std::nullopt; };
    const bool otherItem = idOf(item) != idOf(m_renaming);
    m_renaming = item;
    if (otherItem)
        m_renameDraft.reset();
    Q_EMIT renamingChanged();
}

void InPlaceRename::start(const QList<FileItem>& chosen)
{
    if (chosen.isEmpty())
        return;
    m_renamingMany = chosen.size() >= 2 ? chosen : QList<FileItem>();
    setRenaming(chosen.first());
}

void InPlaceRename::nameClicked(const FileItem& item, int clickCount, const QSet<QString>& selection)
{
    cancelPending();
    if (m_renaming)
        return;
    if (clickCount > 1)
        return;
    if (selection != QSet<QString>{item.id})
        return;
    if (m_selectedAt.msecsTo(now()) <= kSelectionSettleMs)
        return;
    if (InputState::modifiers() & kGestureModifiers)
        return;
    // The timer belongs to this object, so a closed window's rename never fires. Every change
    // of the selection cancels it: when it runs, the clicked item is still the only one selected.
    m_pendingRename = DelayedWork::schedule(InputState::doubleClickIntervalMs() + kDoubleClickMarginMs, this, [this, item] {
        if (m_renaming)
            return;
        if (InputState::pressedButtons() != Qt::NoButton)
            return;
        if (m_lastOpenAt.msecsTo(now()) <= kAfterOpenMs)
            return;
        setRenaming(item);
    });
}

std::optional<QList<FileItem>> InPlaceRename::end(const FileItem& item)
{
    if (!m_renaming || m_renaming->id != item.id)
        return std::nullopt;
    setRenaming(std::nullopt);
    return std::exchange(m_renamingMany, {});
}

bool InPlaceRename::holdReload()
{
    if (m_renaming)
        m_reloadAfterRename = true;
    return m_renaming.has_value();
}

bool InPlaceRename::takeOwedReload()
{
    return std::exchange(m_reloadAfterRename, false);
}

void InPlaceRename::selectionChanged()
{
    m_selectedAt = now();
    cancelPending();
}

void InPlaceRename::opened()
{
    m_lastOpenAt = now();
    cancelPending();
}

void InPlaceRename::cancelPending()
{
    if (m_pendingRename)
        m_pendingRename->cancel();
}
