#include "MountBoundary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Older C library headers lack these; the values are the kernel's.
#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x1000U
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x2000
#endif

namespace {

constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_MNT_ID;

// The kernel puts the mount id right after the device's minor number, where older headers have
// padding; read by offset so that either header serves.
std::uint64_t mountIdOf(const struct statx& info)
{
    std::uint64_t id = 0;
    std::memcpy(&id, reinterpret_cast<const char*>(&info.stx_dev_minor) + sizeof info.stx_dev_minor, sizeof id);
    return id;
}

bool isRootOfMount(const struct statx& info)
{
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

} // namespace

MountBoundary::MountBoundary(int top)
{
    struct statx info {};
    if (statx(top, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, kWanted, &info) != 0)
        return;
    m_known = true;
    m_hasMountId = info.stx_mask & STATX_MNT_ID;
    m_mountId = mountIdOf(info);
    m_device = makedev(info.stx_dev_major, info.stx_dev_minor);
}

int MountBoundary::read(int folder, const char* name, struct statx& info)
{
    return statx(folder, name, AT_SYMLINK_NOFOLLOW, kWanted, &info) == 0 ? 0 : errno;
}

bool MountBoundary::isOther(const struct statx& info) const
{
    if (!m_known || isRootOfMount(info))
        return true;
    if (m_hasMountId && (info.stx_mask & STATX_MNT_ID))
        return mountIdOf(info) != m_mountId;
    return makedev(info.stx_dev_major, info.stx_dev_minor) != m_device;
}

bool MountBoundary::isMountRoot(int folder)
{
    struct statx info {};
    if (statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, kWanted, &info) != 0)
        return true;
    if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return info.stx_attributes & STATX_ATTR_MOUNT_ROOT;
    // Without the attribute: ".." of a mount's root is on the mount below.
    const int parent = openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return true;
    const bool other = MountBoundary(parent).isOther(info);
    close(parent);
    return other;
}
