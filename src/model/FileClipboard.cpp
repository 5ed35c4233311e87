#include "FileClipboard.h"

#include "platform/Paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QUuid>

namespace FileClipboard {

namespace {

// Private to this program: it carries the token of a cut, so a paste can tell our own cut
// from anything written later, whether or not the toolkit reports that change in time.
const QString kCutMarker = QStringLiteral("application/x-pelmora-cut-token");
// What other file managers write and read: GTK's "copy" or "cut" above the URIs, and Qt-based
// ones' flag beside the URI list. Both are written, so that either kind moves our cut.
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");

struct Tracker {
    int changes = 0;
    int cutChangeCount = -1;
    QByteArray cutToken;
};

Tracker& tracker()
{
    static Tracker* state = [] {
        auto* made = new Tracker;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(),
                         [made] { ++made->changes; });
        return made;
    }();
    return *state;
}

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        const QString path = Paths::fromUrl(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// "copy" or "cut" on the first line, then one URI per line.
QStringList gnomePaths(const QByteArray& data)
{
    QList<QUrl> urls;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line));
    }
    return localPaths(urls);
}

QByteArray gnomeFiles(const QList<QUrl>& urls, bool cut)
{
    QByteArray data = cut ? "cut" : "copy";
    for (const QUrl& url : urls)
        data += '\n' + url.toEncoded();
    return data;
}

// Another program's cut, in either of the conventions file managers share.
bool markedCut(const QMimeData& data)
{
    if (data.data(kKdeCut) == "1")
        return true;
    const QByteArray gnome = data.data(kGnomeFiles);
    return gnome.left(gnome.indexOf('\n')).trimmed() == "cut";
}

void replaceContents(QMimeData* data, const QByteArray& cutToken)
{
    Tracker& state = tracker();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    state.cutToken = cutToken;
    state.cutChangeCount = -1;
    if (data)
        clipboard->setMimeData(data);
    if (!cutToken.isEmpty())
        state.cutChangeCount = state.changes;
}

} // namespace

Contents contents()
{
    const Tracker& state = tracker();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    Contents result;
    if (data->hasUrls())
        result.urls = localPaths(data->urls());
    if (result.urls.isEmpty() && data->hasFormat(kGnomeFiles))
        result.urls = gnomePaths(data->data(kGnomeFiles));
    // Our own token decides, not the count: X11 and Wayland may report our own write late.
    // Another program's cut is read from the contents themselves.
    result.cut = (!state.cutToken.isEmpty() && data->data(kCutMarker) == state.cutToken) || markedCut(*data);
    return result;
}

int changeCount()
{
    return tracker().changes;
}

int cutChangeCount()
{
    return tracker().cutChangeCount;
}

void writeItems(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(Paths::toUrl(path));
    data->setUrls(urls);
    // Plain text for editors and terminals: the paths themselves, not URIs.
    data->setText(paths.join(QLatin1Char('\n')));
    data->setData(kGnomeFiles, gnomeFiles(urls, cut));
    QByteArray token;
    if (cut) {
        token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        data->setData(kCutMarker, token);
        data->setData(kKdeCut, "1");
    }
    replaceContents(data, token);
}

void writeText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    replaceContents(data, {});
}

void clear()
{
    replaceContents(nullptr, {});
}

} // namespace FileClipboard
