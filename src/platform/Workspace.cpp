#include "Workspace.h"

#include "Paths.h"

#include <QMimeDatabase>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace Workspace {

namespace {
std::optional<Launcher> g_forTesting;
std::optional<ApplicationLister> g_applicationsForTesting;

// A desktop-file id, or the absolute path of a .desktop file.
GDesktopAppInfo* desktopEntry(const QString& application)
{
    if (application.startsWith(QLatin1Char('/')))
        return g_desktop_app_info_new_from_filename(Paths::encoded(application).constData());
    return g_desktop_app_info_new(application.toUtf8().constData());
}
} // namespace

void open(const QString& path)
{
    if (g_forTesting) {
        (*g_forTesting)(path, QString());
        return;
    }
    const QByteArray uri = Paths::toUrl(path).toEncoded();
    g_app_info_launch_default_for_uri(uri.constData(), nullptr, nullptr);
}

void open(const QString& path, const QString& application)
{
    if (g_forTesting) {
        (*g_forTesting)(path, application);
        return;
    }
    GDesktopAppInfo* info = desktopEntry(application);
    if (!info)
        return;
    GFile* file = g_file_new_for_path(Paths::encoded(path).constData());
    GList* files = g_list_append(nullptr, file);
    g_app_info_launch(G_APP_INFO(info), files, nullptr, nullptr);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(info);
}

QList<Application> applicationsFor(const QString& path)
{
    if (g_applicationsForTesting)
        return (*g_applicationsForTesting)(path);
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QList<Application> applications;
    GList* infos = g_app_info_get_all_for_type(type.toUtf8().constData());
    for (GList* node = infos; node; node = node->next) {
        auto* info = G_APP_INFO(node->data);
        // Only desktop entries can be launched again by their id.
        if (const char* id = g_app_info_get_id(info))
            applications.append({QString::fromUtf8(id), QString::fromUtf8(g_app_info_get_display_name(info))});
    }
    g_list_free_full(infos, g_object_unref);
    return applications;
}

void setApplicationsForTesting(std::optional<ApplicationLister> lister)
{
    g_applicationsForTesting = std::move(lister);
}

void setLauncherForTesting(std::optional<Launcher> launcher)
{
    g_forTesting = std::move(launcher);
}

} // namespace Workspace
