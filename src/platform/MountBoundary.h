#pragma once

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

// Tells whether an entry of a tree lies on another mount than the tree's top: a file system
// mounted inside it, or a bind mount, also of a folder of the same device, which shares the
// top's device number and differs only in its mount. Told by the kernel's mount id where it
// reports one, else by the device number and the mount-root attribute. Safe from any thread.
class MountBoundary {
public:
    // The mount of the folder open at `top`. When it cannot be read, every entry counts as
    // lying on another mount: a walk that cannot tell must not go on.
    explicit MountBoundary(int top);

    // Reads the status of the entry `name` of the open folder `folder` without following a
    // link, with its type, mode and mount; 0 or an errno value.
    static int read(int folder, const char* name, struct statx& info);

    // Whether the entry whose status read() gave as `info` is on another mount, or is the root
    // of one.
    bool isOther(const struct statx& info) const;

    // Whether the folder open at `folder` is itself the root of a mount, as a mount point
    // selected by its own name is.
    static bool isMountRoot(int folder);

private:
    bool m_known = false;
    bool m_hasMountId = false;
    std::uint64_t m_mountId = 0;
    dev_t m_device = 0;
};
