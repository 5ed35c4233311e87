// A file system that stops answering, as a network share or a USB disk can: every request
// waits until the program's standard input reaches its end (the test closes it, or the test
// process ends, which closes it as well) or HOLD_MS have passed, and then fails with EIO. The
// program then unmounts and ends, so nothing of it outlives the test, even one that crashed
// or hung on it. With AFTER "fail" the program stays mounted once HOLD_MS have passed and fails
// every request at once, held or new, until its input ends: a volume that answers again, with
// errors, while the caller still looks at it.
//
// A request whose caller is interrupted fails at once with EINTR, as on a share mounted to let
// its callers go: the kernel asks that of a process that is ending, whose thread waiting here
// would otherwise hold the whole process (unreaped) until the release.
//
// usage: pelmora-stalledfs MOUNTPOINT HOLD_MS [SOURCE [AFTER]]   (SOURCE: the device the mount table
// names; AFTER: "unmount", the default, or "fail")

#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

fuse_session* g_session = nullptr;
timespec g_until{};

// The requests held until the release. Answered under the lock, so that each is answered once.
std::mutex g_lock;
std::set<fuse_req_t> g_held;
// Set once the hold is over in the "fail" mode: requests fail as they come.
bool g_failing = false;
bool g_failAfterHold = false;

int msUntilRelease()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ms = (g_until.tv_sec - now.tv_sec) * 1000LL + (g_until.tv_nsec - now.tv_nsec) / 1000000;
    return ms > 0 ? int(ms) : 0;
}

void waitForRelease()
{
    char buffer[64];
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (::poll(&input, 1, msUntilRelease()) > 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

// Once released, every held request fails and the program unmounts and ends at once rather
// than going back to the loop, which would wait for a next request: ending closes the
// connection, and every request still queued in the kernel fails.
void releaseAll()
{
    waitForRelease();
    {
        const std::lock_guard lock(g_lock);
        for (fuse_req_t request : g_held)
            fuse_reply_err(request, EIO);
        g_held.clear();
        g_failing = g_failAfterHold;
    }
    if (g_failAfterHold) {
        char buffer[64];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }
    fuse_session_unmount(g_session);
    std::_Exit(0);
}

// Called on the loop's thread when the kernel forwards an interrupt.
void interrupted(fuse_req_t request, void*)
{
    const std::lock_guard lock(g_lock);
    if (g_held.erase(request) > 0)
        fuse_reply_err(request, EINTR);
}

// The request is held, unanswered, and the loop goes on reading: that is how later requests
// and the kernel's interrupts reach the program. Interrupts are handled on the loop's thread
// too, so one that came before the registration is seen here, and the registration never
// calls back. Each held request is told on the standard output ("held opendir"), so a test
// knows what of its program is waiting.
void stall(fuse_req_t request, const char* operation)
{
    if (fuse_req_interrupted(request)) {
        fuse_reply_err(request, EINTR);
        return;
    }
    {
        const std::lock_guard lock(g_lock);
        if (g_failing) {
            fuse_reply_err(request, EIO);
            return;
        }
        g_held.insert(request);
        fuse_req_interrupt_func(request, interrupted, nullptr);
    }
    std::printf("held %s\n", operation);
    std::fflush(stdout);
}

void lookup(fuse_req_t request, fuse_ino_t, const char*) { stall(request, "lookup"); }
void getattr(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request, "getattr"); }
void readlink(fuse_req_t request, fuse_ino_t) { stall(request, "readlink"); }
void open(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request, "open"); }
void opendir(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request, "opendir"); }
void statfs(fuse_req_t request, fuse_ino_t) { stall(request, "statfs"); }
void access(fuse_req_t request, fuse_ino_t, int) { stall(request, "access"); }
void getxattr(fuse_req_t request, fuse_ino_t, const char*, size_t) { stall(request, "getxattr"); }
void listxattr(fuse_req_t request, fuse_ino_t, size_t) { stall(request, "listxattr"); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT HOLD_MS [SOURCE [AFTER]]\n", argv[0]);
        return 2;
    }
    g_failAfterHold = argc == 5 && std::string(argv[4]) == "fail";
    const long hold = std::strtol(argv[2], nullptr, 10);
    ::clock_gettime(CLOCK_MONOTONIC, &g_until);
    g_until.tv_sec += hold / 1000;
    g_until.tv_nsec += (hold % 1000) * 1000000;
    if (g_until.tv_nsec >= 1000000000) {
        g_until.tv_sec += 1;
        g_until.tv_nsec -= 1000000000;
    }
    fuse_lowlevel_ops operations{};
    operations.lookup = lookup;
    operations.getattr = getattr;
    operations.readlink = readlink;
    operations.open = open;
    operations.opendir = opendir;
    operations.statfs = statfs;
    operations.access = access;
    operations.getxattr = getxattr;
    operations.listxattr = listxattr;

    std::string options = std::string("subtype=stalled,fsname=") + (argc >= 4 ? argv[3] : "pelmora-stalled");
    char* arguments[] = {argv[0], const_cast<char*>("-o"), options.data()};
    fuse_args args = FUSE_ARGS_INIT(3, arguments);
    g_session = fuse_session_new(&args, &operations, sizeof operations, nullptr);
    if (!g_session)
        return 1;
    if (fuse_session_mount(g_session, argv[1]) != 0) {
        fuse_session_destroy(g_session);
        return 1;
    }
    // The mount is in the table now; the test waits for that line.
    std::printf("mounted\n");
    std::fflush(stdout);
    std::thread(releaseAll).detach();
    fuse_session_loop(g_session);
    fuse_session_unmount(g_session);
    fuse_session_destroy(g_session);
    return 0;
}
