#include "Paths.h"

#include "OffMainThread.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Paths {

namespace {
// File names are bytes, not text: a byte that is not part of valid UTF-8 is carried as the
// lone low surrogate U+DC00 + byte, which valid UTF-8 never decodes to, so every name maps back
// to exactly the bytes it came from.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence starting at `at`, or 0 when there is none.
qsizetype validSequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const auto inRange = [&](qsizetype i, unsigned char low, unsigned char high) {
        return i < bytes.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return inRange(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(at + 1, low, high) && inRange(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(at + 1, low, high) && inRange(at + 2, 0x80, 0xBF) && inRange(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

QString decodedWithEscapes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, at);
        if (length == 0) {
            text.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes.at(at)))));
            ++at;
        } else {
            text.append(QString::fromUtf8(bytes.constData() + at, length));
            at += length;
        }
    }
    return text;
}

bool isEscape(QChar c)
{
    return c.unicode() >= kFirstEscape && c.unicode() <= kLastEscape;
}
} // namespace

QString canonical(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    return QDir::cleanPath(path);
}

QString parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString fileName(const QString& path)
{
    if (path == QLatin1String("/"))
        return {};
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString child(const QString& folder, const QString& name)
{
    // Built at its exact size: listings keep one such path per entry, and appending would
    // leave each with spare capacity.
    const bool slash = !folder.endsWith(QLatin1Char('/'));
    QString path;
    path.reserve(folder.size() + (slash ? 1 : 0) + name.size());
    path.append(folder);
    if (slash)
        path.append(QLatin1Char('/'));
    path.append(name);
    return path;
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    if (path == folder || folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.startsWith(folder) && path.size() > folder.size()
        && path.at(folder.size()) == QLatin1Char('/');
}

QString abbreviatedHome(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == QLatin1String("/") || !isSameOrInside(path, home))
        return path;
    return QLatin1Char('~') + path.mid(home.size());
}

QByteArray encoded(const QString& path)
{
    if (std::none_of(path.cbegin(), path.cend(), isEscape))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            bytes.append(path.mid(i, 2).toUtf8());
            ++i;
        } else if (isEscape(c)) {
            bytes.append(char(c.unicode() - kEscapeBase));
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    return bytes;
}

QString decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodedWithEscapes(bytes) : text;
}

std::optional<QString> resolved(const QString& path)
{
    OffMainThread::check("Paths::resolved");
    char* real = realpath(encoded(path).constData(), nullptr);
    if (!real)
        return std::nullopt;
    const QString result = decoded(QByteArray(real));
    std::free(real);
    return result;
}

std::optional<QString> realLocation(const QString& path)
{
    const std::optional<QString> folder = resolved(parent(path));
    if (!folder)
        return std::nullopt;
    return child(*folder, fileName(path));
}

QString expandingTilde(const QString& path, const QString& home)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString folder = home;
    if (!user.isEmpty()) {
        // getpwnam_r: the reentrant form, with a buffer as large as the system advises.
        long advised = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        QByteArray buffer(advised > 0 ? advised : 16384, Qt::Uninitialized);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwnam_r(encoded(user).constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return path;
        folder = decoded(QByteArray(found->pw_dir));
    }
    return slash < 0 ? folder : folder + path.mid(slash);
}

QUrl toUrl(const QString& path)
{
    // Built from the path's own bytes: fromLocalFile would take the text for UTF-8 and turn a
    // byte that is not into U+FFFD, naming another file.
    return QUrl::fromEncoded(QByteArray("file://") + encoded(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString fromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host is not a local path, whatever its text.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return {};
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // An encoded NUL would cut the path short at the system call, naming another file.
    if (bytes.contains('\0'))
        return {};
    return canonical(decoded(bytes));
}

} // namespace Paths
