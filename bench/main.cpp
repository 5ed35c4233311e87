#include "Bench.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <cstdio>

namespace {
struct Entry {
    QString usage;
    Bench::Command command;
};

QMap<QString, Entry>& registry()
{
    static QMap<QString, Entry> commands;
    return commands;
}
} // namespace

Bench::Registrar::Registrar(const char* name, const char* usage, Command command)
{
    registry().insert(QString::fromUtf8(name), {QString::fromUtf8(usage), std::move(command)});
}

long Bench::residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Views are measured offscreen, like the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orvane"));
    app.setApplicationName(QStringLiteral("Pelmora"));
    QStringList arguments = app.arguments().mid(1);
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const auto found = registry().constFind(name);
    if (found == registry().constEnd()) {
        QTextStream err(stderr);
        err << "usage:\n";
        for (auto it = registry().cbegin(); it != registry().cend(); ++it)
            err << "  pelmora-bench " << it.key() << ' ' << it->usage << '\n';
        return 2;
    }
    return found->command(arguments);
}
