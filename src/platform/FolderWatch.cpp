#include "FolderWatch.h"

#include "PathProbe.h"
#include "Paths.h"

#include <QCoreApplication>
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
constexpr int kReadPauseMs = 20;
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

std::unique_ptr<FolderWatch> FolderWatch::start(const QString& folder, std::function<void(const Changes&)> changed)
{
    if (!ensureDescriptor())
        return nullptr;
    // Adding a watch looks the folder up, which waits on a volume that stopped answering; such
    // a folder stays unwatched, as one beyond the watch limit does.
    const QByteArray path = Paths::encoded(folder);
    const int inotify = s_inotify;
    const int descriptor =
        PathProbe::answer<int>(folder, [inotify, path] { return inotify_add_watch(inotify, path.constData(), kEvents); })
            .value_or(-1);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<FolderWatch> watch(new FolderWatch(descriptor, std::move(changed)));
    s_watches.insert(descriptor, watch.get());
    return watch;
}

FolderWatch::FolderWatch(int descriptor, std::function<void(const Changes&)> changed)
    : m_descriptor(descriptor)
    , m_changed(std::move(changed))
{
    s_alive.insert(this);
}

FolderWatch::~FolderWatch()
{
    s_alive.remove(this);
    if (m_descriptor < 0)
        return;
    s_watches.remove(m_descriptor, this);
    if (!s_watches.contains(m_descriptor))
        inotify_rm_watch(s_inotify, m_descriptor);
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[kReadBuffer];
    QList<std::pair<FolderWatch*, Changes>> toCall;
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
        for (FolderWatch* watch : s_watches.values(descriptor)) {
            auto call = std::find_if(toCall.begin(), toCall.end(), [watch](const auto& c) { return c.first == watch; });
            if (call == toCall.end())
                call = toCall.insert(toCall.end(), {watch, Changes{}});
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
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (int descriptor : s_watches.uniqueKeys())
                    callLater(descriptor, nullptr);
            } else if (event->mask & IN_IGNORED) {
                // The kernel dropped this watch (folder deleted or unmounted) after reporting
                // why; its number may be handed out again, so its watches must not remove it.
                for (FolderWatch* watch : s_watches.values(event->wd))
                    watch->m_descriptor = -1;
                s_watches.remove(event->wd);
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
    for (const auto& [watch, changes] : toCall) {
        if (s_alive.contains(watch))
            watch->m_changed(changes);
    }
}

void FolderWatch::pauseReading()
{
    s_notifier->setEnabled(false);
    QTimer::singleShot(kReadPauseMs, s_notifier, [] { s_notifier->setEnabled(true); });
}
