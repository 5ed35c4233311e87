#pragma once

#include "BindMount.h"
#include "ScratchVolume.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A folder tree with three mounts inside, as a user's tree may hold them: a tmpfs at
// "sub/scratch", a bind mount of a folder outside the tree (on the tree's own device) at
// "bound", and a bind mount of a single file at "sub/note.txt"; beside them ordinary files and
// folders. Mounting needs root; elsewhere mounted() is false and the test skips. Unmounted again
// on destruction, so declare it after the temporary folder that holds `root`.
class MountsInTree {
public:
    explicit MountsInTree(const QString& root);
    ~MountsInTree();
    MountsInTree(const MountsInTree&) = delete;
    MountsInTree& operator=(const MountsInTree&) = delete;

    bool mounted() const { return m_mounted; }
    // The mount points, sorted.
    QStringList mountPoints() const;
    // The lines a removal of the tree gives: one per mount point, naming it, with `busy`, the
    // window's words for EBUSY.
    QStringList lines(const QString& busy) const;
    // Every mount point still stands with what lies behind it, and the tree holds nothing else
    // but the folders that lead to them.
    bool onlyMountsLeft() const;
    // Every mount point still stands with what lies behind it.
    bool mountsIntact() const;

private:
    QString m_root;
    QTemporaryDir m_outside;
    ScratchVolume m_volume;
    std::unique_ptr<BindMount> m_scratch;
    std::unique_ptr<BindMount> m_bound;
    std::unique_ptr<BindMount> m_note;
    bool m_mounted = false;
};
