/*
 * Hands a path to the user nobody and runs work as that user, both only when the process is root
 * and nobody exists.
 */
#include "OtherUser.h"

#include <QFile>

#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OtherUser {

namespace {

// The entry is copied because getpwnam returns storage that later lookups reuse.
std::optional<passwd> nobody()
{
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* entry = getpwnam("nobody");
    if (!entry)
        return std::nullopt;
    return *entry;
}

// The nftw callback takes no user data, so the target ids reach it through these.
uid_t g_uid = 0;
gid_t g_gid = 0;

int chownEntry(const char* path, const struct stat*, int, FTW*)
{
    return lchown(path, g_uid, g_gid);
}

} // namespace

bool giveToNobody(const QString& path)
{
    const std::optional<passwd> user = nobody();
    if (!user)
        return false;
    g_uid = user->pw_uid;
    g_gid = user->pw_gid;
    const QByteArray bytes = QFile::encodeName(path);
    // FTW_PHYS keeps the walk from following symbolic links, and lchown changes a link itself
    // rather than what it points to.
    if (nftw(bytes.constData(), chownEntry, 16, FTW_PHYS) != 0)
        return false;
    // Strips one component per pass: "/tmp/x/y" gives "/tmp/x", then "/tmp", then an empty string
    // ends the walk.
    for (QByteArray above = bytes.left(bytes.lastIndexOf('/')); !above.isEmpty(); above = above.left(above.lastIndexOf('/'))) {
        struct stat info {};
        if (stat(above.constData(), &info) != 0)
            return false;
        // Adds only the execute bit for others, keeps the other mode bits, and leaves alone
        // folders that already have it.
        if (!(info.st_mode & S_IXOTH) && chmod(above.constData(), (info.st_mode & 07777) | S_IXOTH) != 0)
            return false;
    }
    return true;
}

std::optional<bool> runAsNobody(const std::function<bool()>& work)
{
    const std::optional<passwd> user = nobody();
    if (!user)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // Groups are dropped before the uid changes, since once the process is nobody it can no
        // longer change them.
        const bool ok = setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 && setuid(user->pw_uid) == 0 && work();
        // _exit leaves the parent's copied state unflushed and skips its exit handlers in the
        // child.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace OtherUser
