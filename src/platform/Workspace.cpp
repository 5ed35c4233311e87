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

std::optional<Application> defaultApplication(const QString& mimeType)
{
    GAppInfo* info = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!info)
        return std::nullopt;
    Application application{QString::fromUtf8(g_app_info_get_display_name(info)), QIcon()};
    if (GIcon* icon = g_app_info_get_icon(info)) {
        if (G_IS_THEMED_ICON(icon)) {
            for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name) {
                if (QIcon::hasThemeIcon(QString::fromUtf8(*name))) {
                    application.icon = QIcon::fromTheme(QString::fromUtf8(*name));
                    break;
                }
            }
        } else if (G_IS_FILE_ICON(icon)) {
            if (char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
                application.icon = QIcon(Paths::decoded(QByteArray(path)));
                g_free(path);
            }
        }
    }
    g_object_unref(info);
    return application;
}

void setLauncherForTesting(std::optional<Launcher> launcher)
{
    g_forTesting = std::move(launcher);
}

} // namespace Workspace
