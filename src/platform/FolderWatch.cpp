#include "FolderWatch.h"

#include "PathProbe.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Writes and attribute changes count as well as entries coming and going: a log appended to,
// a file truncated or touched shows new values.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
// Room for many events per read, so a burst costs few wake-ups.
constexpr size_t kReadBuffer = 64 * 1024;
// After a batch the descriptor rests this long: a writer's repeated events merge in the
// kernel's queue meanwhile, and the folders' reloads wait far longer for a burst to end anyway.
constexpr int kReadPauseMs = 50;

// Guards what the adding threads share with the main thread: the slots' descriptors and
// lives, the table of watches, the removals and the adds under way.
QMutex g_watchesMutex;

QMutex g_hookMutex;
std::optional<std::function<void(const QString&)>> g_addHook;

void runAddHook(const QString& folder)
{
    std::optional<std::function<void(const QString&)>> hook;
    {
        const QMutexLocker lock(&g_hookMutex);
        hook = g_addHook;
    }
    if (hook)
        (*hook)(folder);
}
} // namespace

bool FolderWatch::ensureDescriptor()
{
    if (s_inotify >= 0)
        return true;
    s_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s_inotify < 0)
        return false;
    s_notifier = new QSocketNotifier(s_inotify, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s_notifier, &QSocketNotifier::activated, s_notifier, [] { readEvents(); });
    return true;
}

std::unique_ptr<FolderWatch> FolderWatch::start(const QString& folder, std::function<void(const Changes&)> changed,
                                                std::function<void(bool watched)> added)
{
    auto slot = std::make_shared<Slot>();
    slot->changed = std::move(changed);
    std::unique_ptr<FolderWatch> watch(new FolderWatch(slot));
    const auto report = [&added](bool watched) {
        if (added)
            added(watched);
    };
    if (!ensureDescriptor()) {
        report(false);
        return watch;
    }
    {
        const QMutexLocker lock(&g_watchesMutex);
        ++s_adding;
    }
    const bool started = PathProbe::start(folder, [folder, slot, added] {
        const bool watched = add(folder, slot);
        {
            const QMutexLocker lock(&g_watchesMutex);
            if (--s_adding == 0)
                s_removedAt.clear();
        }
        if (added)
            added(watched);
    });
    if (!started) {
        {
            const QMutexLocker lock(&g_watchesMutex);
            if (--s_adding == 0)
                s_removedAt.clear();
        }
        report(false);
    }
    return watch;
}

bool FolderWatch::add(const QString& folder, const std::shared_ptr<Slot>& slot)
{
    const QByteArray path = Paths::encoded(folder);
    for (;;) {
        quint64 since = 0;
        {
            const QMutexLocker lock(&g_watchesMutex);
            since = s_removals;
        }
        const int descriptor = inotify_add_watch(s_inotify, path.constData(), kEvents);
        runAddHook(folder);
        const QMutexLocker lock(&g_watchesMutex);
        if (descriptor < 0)
            return false;
        // A watch of the same folder, handed to this add too, was removed meanwhile: this add
        // holds nothing, and adds again.
        if (s_removedAt.value(descriptor, 0) > since)
            continue;
        // Nobody wants the watch any more: the window moved on or closed meanwhile.
        if (!slot->alive) {
            release(descriptor);
            return false;
        }
        slot->descriptor = descriptor;
        s_watches.insert(descriptor, slot);
        return true;
    }
}

void FolderWatch::release(int descriptor)
{
    if (s_watches.contains(descriptor))
        return;
    inotify_rm_watch(s_inotify, descriptor);
    if (s_adding > 0)
        s_removedAt.insert(descriptor, ++s_removals);
}

FolderWatch::FolderWatch(std::shared_ptr<Slot> slot)
    : m_slot(std::move(slot))
{
}

FolderWatch::~FolderWatch()
{
    const QMutexLocker lock(&g_watchesMutex);
    m_slot->alive = false;
    if (m_slot->descriptor < 0)
        return;
    s_watches.remove(m_slot->descriptor, m_slot);
    release(m_slot->descriptor);
}

void FolderWatch::setAddHookForTesting(std::optional<std::function<void(const QString& folder)>> hook)
{
    const QMutexLocker lock(&g_hookMutex);
    g_addHook = std::move(hook);
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[kReadBuffer];
    QList<std::pair<std::shared_ptr<Slot>, Changes>> toCall;
    // A writer's events that the kernel did not merge mostly repeat the one before.
    int lastDescriptor = -1;
    QByteArray lastName;
    const auto callLater = [&](int descriptor, const char* name) {
        if (name) {
            if (descriptor == lastDescriptor && lastName == name)
                return;
            lastDescriptor = descriptor;
            lastName = name;
        }
        for (const std::shared_ptr<Slot>& slot : s_watches.values(descriptor)) {
            auto call = std::find_if(toCall.begin(), toCall.end(), [&slot](const auto& c) { return c.first == slot; });
            if (call == toCall.end())
                call = toCall.insert(toCall.end(), {slot, Changes{}});
            if (name && *name)
                call->second.names.insert(Paths::decoded(QByteArray(name)));
            else
                call->second.wholeFolder = true;
        }
    };
    for (;;) {
        const ssize_t length = ::read(s_inotify, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        const QMutexLocker lock(&g_watchesMutex);
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (int descriptor : s_watches.uniqueKeys())
                    callLater(descriptor, nullptr);
            } else if (event->mask & IN_IGNORED) {
                // The kernel dropped this watch (folder deleted or unmounted) after reporting
                // why; its number may be handed out again, so its watches must not remove it.
                for (const std::shared_ptr<Slot>& slot : s_watches.values(event->wd))
                    slot->descriptor = -1;
                s_watches.remove(event->wd);
                if (s_adding > 0)
                    s_removedAt.insert(event->wd, ++s_removals);
            } else if (event->len > 0) {
                callLater(event->wd, event->name);
            } else if (!(event->mask & IN_ATTRIB)) {
                // Events about the folder itself carry no name. A change of its own mode or
                // times changes none of its entries.
                callLater(event->wd, nullptr);
            }
        }
    }
    if (!toCall.isEmpty())
        pauseReading();
    // A callback may destroy other watches (a reload replaces its watch).
    for (const auto& [slot, changes] : toCall) {
        if (slot->alive)
            slot->changed(changes);
    }
}

void FolderWatch::pauseReading()
{
    s_notifier->setEnabled(false);
    QTimer::singleShot(kReadPauseMs, s_notifier, [] { s_notifier->setEnabled(true); });
}
