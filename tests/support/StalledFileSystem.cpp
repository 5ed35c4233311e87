// A file system that stops answering, as a network share or a USB disk can: every request
// waits until the program's standard input reaches its end (the test closes it, or the test
// process ends, which closes it as well), and then fails with EIO. The program then unmounts
// and ends, so nothing of it outlives the test, even one that crashed.
//
// usage: pelmora-stalledfs MOUNTPOINT [SOURCE]   (SOURCE: what the mount table names as its device)

#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// However the test goes, nothing stays stuck for longer than this.
constexpr int kLongestHoldMs = 10 * 60 * 1000;

fuse_session* g_session = nullptr;
bool g_released = false;

void waitForRelease()
{
    char buffer[64];
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (::poll(&input, 1, kLongestHoldMs) > 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    g_released = true;
    fuse_session_exit(g_session);
}

// The loop runs on one thread: while the first request waits here, every later one queues in
// the kernel behind it.
void stall(fuse_req_t request)
{
    if (!g_released)
        waitForRelease();
    fuse_reply_err(request, EIO);
}

void lookup(fuse_req_t request, fuse_ino_t, const char*) { stall(request); }
void getattr(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request); }
void readlink(fuse_req_t request, fuse_ino_t) { stall(request); }
void open(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request); }
void opendir(fuse_req_t request, fuse_ino_t, fuse_file_info*) { stall(request); }
void statfs(fuse_req_t request, fuse_ino_t) { stall(request); }
void access(fuse_req_t request, fuse_ino_t, int) { stall(request); }
void getxattr(fuse_req_t request, fuse_ino_t, const char*, size_t) { stall(request); }
void listxattr(fuse_req_t request, fuse_ino_t, size_t) { stall(request); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT [SOURCE]\n", argv[0]);
        return 2;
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

    std::string options = std::string("subtype=stalled,fsname=") + (argc == 3 ? argv[2] : "pelmora-stalled");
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
    fuse_session_loop(g_session);
    fuse_session_unmount(g_session);
    fuse_session_destroy(g_session);
    return 0;
}
