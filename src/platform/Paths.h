#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The one form a file's location takes inside Pelmora: an absolute, cleaned path with no
// trailing slash (except "/" itself), symbolic links left as they are. QUrls are made only at
// the toolkit's edges (clipboard, drag and drop, launching), always through these helpers,
// because QUrl(path) breaks on "#" and "?" and fromLocalFile keeps a trailing slash.
namespace Paths {

// The canonical form of an absolute path; relative or empty input gives an empty text.
QString canonical(const QString& path);

// The folder holding `path`; "/" for "/" and for a top-level entry.
QString parent(const QString& path);

// The last path component; empty for "/".
QString fileName(const QString& path);

// `folder` + "/" + `name`, without doubling the slash of "/".
QString child(const QString& folder, const QString& name);

// Whether `path` is `folder` itself or lies below it (by components, not by text prefix).
bool isSameOrInside(const QString& path, const QString& folder);

// `path` as shown to people: "~" for `home` itself, "~/..." below it, anything else unchanged.
// Only whole leading components count, so /home/meg is not shortened for the home /home/me.
QString abbreviatedHome(const QString& path, const QString& home);

// The bytes handed to system calls, and back. Names that are not valid UTF-8 survive the round
// trip (their stray bytes travel as lone surrogates), which QFile::encodeName/decodeName do not.
QByteArray encoded(const QString& path);
QString decoded(const QByteArray& bytes);

// The shell's tilde rule for a typed path: a leading "~" or "~user" (alone or before a "/")
// becomes that home folder; anything else, and an unknown user, stays as typed.
QString expandingTilde(const QString& path, const QString& home);

// `path` with every symbolic link and "." or ".." resolved, as the kernel sees it; none when
// it does not exist or cannot be reached. Blocks: never on the main thread: it reads the disk.
std::optional<QString> resolved(const QString& path);

// Where the item at `path` really lies: its parent folder resolved, joined with its own last
// name, so a link stays the link. None when the parent cannot be resolved. Blocks: never on the main thread.
std::optional<QString> realLocation(const QString& path);

// A file URL of `path`, its bytes percent-encoded, so a name that is not UTF-8 reaches other
// programs as its own bytes.
QUrl toUrl(const QString& path);
// The canonical path of a local file URL (no host, or "localhost"), read back from its
// percent-encoded bytes; empty for anything else.
QString fromUrl(const QUrl& url);

} // namespace Paths
