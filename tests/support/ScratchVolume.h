#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own: a second volume, and one that fills up. Mounting needs root;
// elsewhere mounted() is false and the test skips.
class ScratchVolume {
public:
    explicit ScratchVolume(const QString& sizeOption);
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
