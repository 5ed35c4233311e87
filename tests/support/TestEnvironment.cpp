#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestEnvironment {

namespace {
QString g_root;

void makeFolder(const QByteArray& path, const char* variable)
{
    QDir().mkpath(QString::fromLocal8Bit(path));
    if (variable)
        qputenv(variable, path);
}

// A test may leave a folder it made read-only or unreadable behind: each folder is opened up
// before it is read, so the removal reaches everything. Links are removed, never followed.
void removeTree(const QByteArray& path)
{
    struct stat status;
    if (lstat(path.constData(), &status) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        unlink(path.constData());
        return;
    }
    chmod(path.constData(), (status.st_mode & 07777) | S_IRWXU);
    if (DIR* folder = opendir(path.constData())) {
        while (const dirent* entry = readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                removeTree(path + '/' + name);
        }
        closedir(folder);
    }
    rmdir(path.constData());
}

} // namespace

QString prepare()
{
    if (!g_root.isEmpty())
        return g_root;
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray pattern = base + "/pelmora-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        qFatal("cannot create the test home under %s", base.constData());
    const QByteArray root(made);
    makeFolder(root + "/home", "HOME");
    makeFolder(root + "/home/.config", "XDG_CONFIG_HOME");
    makeFolder(root + "/home/.local/share", "XDG_DATA_HOME");
    makeFolder(root + "/home/.cache", "XDG_CACHE_HOME");
    makeFolder(root + "/runtime", "XDG_RUNTIME_DIR");
    chmod((root + "/runtime").constData(), 0700);
    makeFolder(root + "/tmp", "TMPDIR");
    g_root = QString::fromLocal8Bit(root);
    return g_root;
}

QString root()
{
    return g_root;
}

void removeRoot()
{
    if (g_root.isEmpty())
        return;
    removeTree(g_root.toLocal8Bit());
    g_root.clear();
}

void setSuiteText(const QString& key, const std::optional<QString>& value)
{
    QSettings suite(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvane"));
    suite.setFallbacksEnabled(false);
    if (value)
        suite.setValue(key, *value);
    else
        suite.remove(key);
}

} // namespace TestEnvironment
