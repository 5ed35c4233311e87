#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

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

QUrl toUrl(const QString& path);
// A local file URL's canonical path; empty for anything else.
QString fromUrl(const QUrl& url);

} // namespace Paths
