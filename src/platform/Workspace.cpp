#include "Workspace.h"

#include "Paths.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace Workspace {

namespace {
std::optional<Launcher> g_forTesting;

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

void setLauncherForTesting(std::optional<Launcher> launcher)
{
    g_forTesting = std::move(launcher);
}

} // namespace Workspace
