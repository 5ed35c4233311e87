/*
 * Opens files with the default or a chosen application through GIO desktop entries, and lists the
 * applications that handle one file's type or the types of several files. Every launch goes
 * through launchLater into a reads job of its own, so GIO calls that may touch a path never run on
 * the caller's thread. Listed applications carry the desktop-file id that open(paths, application)
 * takes back. Two test seams replace the launcher and the lister.
 */
#include "Workspace.h"

#include "LongJob.h"
#include "Paths.h"

#include <QMimeDatabase>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace Workspace {

namespace {
// When set, every open() calls it once per path instead of launching; the default-application open
// passes an empty application.
std::optional<Launcher> g_forTesting;
// When set, applicationsFor returns its answer and never asks GIO.
std::optional<ApplicationLister> g_applicationsForTesting;

// A desktop-file id, or the absolute path of a .desktop file.
GDesktopAppInfo* desktopEntry(const QString& application)
{
    // A leading slash marks a .desktop file path; anything else is looked up as an id. Either
    // lookup may give null, and open() then launches nothing.
    if (application.startsWith(QLatin1Char('/')))
        return g_desktop_app_info_new_from_filename(Paths::encoded(application).constData());
    return g_desktop_app_info_new(application.toUtf8().constData());
}
// GIO asks the file for its type, and an application's launch may stat its arguments: on a
// volume that stopped answering either waits for ever. So every launch runs in a job of its
// own, which changes no file and is left at the quit.
void launchLater(std::function<void()> launch)
{
    // The job always reports true, so a failed launch is never told to the caller.
    LongJob::create(LongJob::Kind::reads)->start([launch = std::move(launch)](const LongJob&) {
        launch();
        return true;
    });
}

void launch(GDesktopAppInfo* info, const QStringList& paths)
{
    // Prepending and then reversing builds the list in linear time while keeping the paths' order
    // for the application.
    GList* files = nullptr;
    for (const QString& path : paths)
        files = g_list_prepend(files, g_file_new_for_path(Paths::encoded(path).constData()));
    files = g_list_reverse(files);
    // Launch errors are dropped: no error pointer and no launch context are passed.
    g_app_info_launch(G_APP_INFO(info), files, nullptr, nullptr);
    g_list_free_full(files, g_object_unref);
    // Takes over the caller's reference to info, so the caller must not unref it again.
    g_object_unref(info);
}

} // namespace

void open(const QString& path)
{
    if (g_forTesting) {
        (*g_forTesting)(path, QString());
        return;
    }
    // The URI is encoded on the calling thread, so the job captures only bytes.
    launchLater([uri = Paths::toUrl(path).toEncoded()] {
        g_app_info_launch_default_for_uri(uri.constData(), nullptr, nullptr);
    });
}

void open(const QString& path, const QString& application)
{
    // One path takes the same route as many, the test seam included.
    open(QStringList{path}, application);
}

// The icon an application gives itself: the first of its theme names the theme has, or its
// image file; empty when it has neither.
static QIcon iconOf(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info);
    if (icon && G_IS_THEMED_ICON(icon)) {
        // Theme names are tried in order, and the first the current Qt icon theme has wins.
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name) {
            if (QIcon::hasThemeIcon(QString::fromUtf8(*name)))
                return QIcon::fromTheme(QString::fromUtf8(*name));
        }
    } else if (icon && G_IS_FILE_ICON(icon)) {
        // g_file_get_path gives null for a file with no local path, and the result is then an
        // empty icon.
        if (char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
            QIcon result(Paths::decoded(QByteArray(path)));
            g_free(path);
            return result;
        }
    }
    return {};
}

std::optional<Application> defaultApplication(const QString& mimeType)
{
    // FALSE asks for any default handler, not only one that accepts URIs.
    GAppInfo* info = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!info)
        return std::nullopt;
    const char* id = g_app_info_get_id(info);
    Application application{id ? QString::fromUtf8(id) : QString(), QString::fromUtf8(g_app_info_get_display_name(info)),
                            iconOf(info)};
    g_object_unref(info);
    return application;
}

QList<Application> applicationsFor(const QString& path)
{
    if (g_applicationsForTesting)
        return (*g_applicationsForTesting)(path);
    // The type comes from the name's extension only, so the file's content is never read.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QList<Application> applications;
    GList* infos = g_app_info_get_all_for_type(type.toUtf8().constData());
    for (GList* node = infos; node; node = node->next) {
        auto* info = G_APP_INFO(node->data);
        // Only desktop entries can be launched again by their id.
        if (const char* id = g_app_info_get_id(info))
            applications.append({QString::fromUtf8(id), QString::fromUtf8(g_app_info_get_display_name(info)), QIcon()});
    }
    g_list_free_full(infos, g_object_unref);
    return applications;
}

void setApplicationsForTesting(std::optional<ApplicationLister> lister)
{
    g_applicationsForTesting = std::move(lister);
}

void open(const QStringList& paths, const QString& application)
{
    if (g_forTesting) {
        for (const QString& path : paths)
            (*g_forTesting)(path, application);
        return;
    }
    if (paths.isEmpty())
        return;
    launchLater([paths, application] {
        if (GDesktopAppInfo* info = desktopEntry(application))
            launch(info, paths);
    });
}

QString contentType(const QString& fileName, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("inode/directory");
    gboolean uncertain = false;
    // Guesses from the name alone, with no data; the uncertainty flag is ignored.
    gchar* type = g_content_type_guess(Paths::encoded(fileName).constData(), nullptr, 0, &uncertain);
    const QString result = QString::fromUtf8(type);
    g_free(type);
    return result;
}

QList<Application> applicationsForAll(const QStringList& contentTypes)
{
    QList<Application> result;
    if (contentTypes.isEmpty())
        return result;
    const auto idsFor = [](const QString& type) {
        QStringList ids;
        GList* all = g_app_info_get_all_for_type(type.toUtf8().constData());
        for (GList* entry = all; entry; entry = entry->next) {
            const char* id = g_app_info_get_id(G_APP_INFO(entry->data));
            if (id)
                ids.append(QString::fromUtf8(id));
        }
        g_list_free_full(all, g_object_unref);
        return ids;
    };
    // Intersects the handlers of each distinct type: for [text/plain, image/png, text/plain], the
    // ids for text/plain keep only those that also handle image/png. The loop stops as soon as
    // none is left.
    QStringList types = contentTypes;
    types.removeDuplicates();
    QStringList accepted = idsFor(types.first());
    for (qsizetype i = 1; i < types.size() && !accepted.isEmpty(); ++i) {
        const QStringList others = idsFor(types.at(i));
        accepted.removeIf([&others](const QString& id) { return !others.contains(id); });
    }
    for (const QString& id : accepted) {
        // An id that no longer resolves to a desktop entry is skipped.
        GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData());
        if (!info)
            continue;
        const Application application{id, QString::fromUtf8(g_app_info_get_display_name(G_APP_INFO(info))),
                                      iconOf(G_APP_INFO(info))};
        g_object_unref(info);
        result.append(application);
    }
    return result;
}

void setLauncherForTesting(std::optional<Launcher> launcher)
{
    g_forTesting = std::move(launcher);
}

} // namespace Workspace
