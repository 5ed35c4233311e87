#pragma once

#include <QString>

// Shows the folder `source` a second time at the existing folder `target` (mount --bind), as a
// user's bind mount of /proc or /sys under a home folder does. Mounting needs root; elsewhere
// mounted() is false and the test skips. Unmounted again on destruction.
class BindMount {
public:
    BindMount(const QString& source, const QString& target);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_target;
    bool m_mounted = false;
};
