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
constexpr char kRootPrefix[] = "pelmora-test-";
QString g_root;
// The process that made the root: a child forked by a test that ends through exit() must not
// remove its parent's root.
pid_t g_rootOwner = 0;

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

void removeRoot()
{
    if (g_root.isEmpty() || getpid() != g_rootOwner)
        return;
    removeTree(g_root.toLocal8Bit());
    g_root.clear();
}

} // namespace

QString prepare()
{
    if (!g_root.isEmpty())
        return g_root;
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray pattern = base + '/' + kRootPrefix + "XXXXXX";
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
    g_rootOwner = getpid();
    // Exit handlers and static objects go in the reverse order of their making: whatever the
    // run makes from here on and leaves to be destroyed at exit is gone before the root goes.
    std::atexit(removeRoot);
    return g_root;
}

QString root()
{
    return g_root;
}

QStringList rootsIn(const QString& folder)
{
    return QDir(folder).entryList({QLatin1String(kRootPrefix) + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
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
