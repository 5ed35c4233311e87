#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>

#include <cstdlib>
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
