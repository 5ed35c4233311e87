/*
 * Builds a small tree at root and, when a tmpfs can be mounted, fills that volume and a folder
 * outside the tree, then places three mounts inside the tree. The checks read each file both
 * through its mount point and at its source, so a removal that went through a mount or unmounted
 * it shows.
 */
#include "MountsInTree.h"

#include "TestFiles.h"
#include "platform/FileSystem.h"

#include <QDir>

#include <cerrno>

namespace {

QStringList entries(const QString& folder)
{
    // Hidden and system entries count too, so nothing left over escapes the check; sorting by name
    // lets the result be compared with fixed lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

MountsInTree::MountsInTree(const QString& root)
    : m_root(root)
    , m_volume(QStringLiteral("1m"))
{
    TestFiles::createFiles(root, {{QStringLiteral("a.txt")}, {QStringLiteral("sub/b.txt")}, {QStringLiteral("sub/deeper/c.txt")},
                                  {QStringLiteral("sub/scratch/")}, {QStringLiteral("bound/")}, {QStringLiteral("sub/note.txt")},
                                  {QStringLiteral("sub/deeper/more/")}});
    // Without the tmpfs, which needs root, nothing is mounted and m_mounted stays false.
    if (!m_volume.mounted())
        return;
    TestFiles::write(m_volume.path() + QStringLiteral("/inside.txt"), "inside");
    TestFiles::write(m_outside.filePath(QStringLiteral("kept.txt")), "kept");
    TestFiles::write(m_outside.filePath(QStringLiteral("note.txt")), "note");
    m_scratch = std::make_unique<BindMount>(m_volume.path(), root + QStringLiteral("/sub/scratch"));
    m_bound = std::make_unique<BindMount>(m_outside.path(), root + QStringLiteral("/bound"));
    m_note = std::make_unique<BindMount>(m_outside.filePath(QStringLiteral("note.txt")), root + QStringLiteral("/sub/note.txt"));
    // True only when all three bind mounts took.
    m_mounted = m_scratch->mounted() && m_bound->mounted() && m_note->mounted();
}

// Members go in reverse order, so the three bind mounts are detached before the tmpfs and the
// outside folder they show are unmounted and removed.
MountsInTree::~MountsInTree() = default;

QStringList MountsInTree::mountPoints() const
{
    // Listed in sorted order: "bound" sorts before "sub/note.txt", which sorts before
    // "sub/scratch".
    return {m_root + QStringLiteral("/bound"), m_root + QStringLiteral("/sub/note.txt"), m_root + QStringLiteral("/sub/scratch")};
}

QStringList MountsInTree::lines(const QString& busy) const
{
    const QString reason = QStringLiteral(": ") + busy;
    // Each line is the last part of a mount point and the reason, e.g. busy "busy" gives "bound:
    // busy".
    return {QStringLiteral("bound") + reason, QStringLiteral("note.txt") + reason, QStringLiteral("scratch") + reason};
}

bool MountsInTree::mountsIntact() const
{
    return TestFiles::read(m_root + QStringLiteral("/sub/scratch/inside.txt")) == "inside"
        && TestFiles::read(m_root + QStringLiteral("/bound/kept.txt")) == "kept"
        && TestFiles::read(m_root + QStringLiteral("/sub/note.txt")) == "note"
        && TestFiles::read(m_volume.path() + QStringLiteral("/inside.txt")) == "inside"
        && entries(m_outside.path()) == QStringList({QStringLiteral("kept.txt"), QStringLiteral("note.txt")});
}

bool MountsInTree::onlyMountsLeft() const
{
    // Everything else is gone: a.txt, sub/b.txt and sub/deeper are absent, and only the folders
    // leading to the mounts remain.
    return mountsIntact() && entries(m_root) == QStringList({QStringLiteral("bound"), QStringLiteral("sub")})
        && entries(m_root + QStringLiteral("/sub")) == QStringList({QStringLiteral("note.txt"), QStringLiteral("scratch")});
}
