/*
 * Runs one benchmark, picked by the first command-line argument from a registry that Registrar
 * objects fill, and passes it the arguments after its name. A command marked as needing only an
 * event loop gets a QCoreApplication. Any other name, an unknown one included, gets a
 * QApplication, on the offscreen platform unless one is already set. An unknown or missing name
 * prints every registered command with its usage and exits with 2. Memory figures come from
 * /proc/self/status, and the command's result goes to ShutDown::run.
 */
#include "Bench.h"
#include "platform/ShutDown.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {
struct Entry {
    QString usage;
    Bench::Command command;
    Bench::Needs needs;
};

// Built on first use, so a Registrar constructed during static initialization in another file
// finds the map ready whatever order the files are initialized in.
QMap<QString, Entry>& registry()
{
    static QMap<QString, Entry> commands;
    return commands;
}

// One "Name: N kB" line of /proc/self/status.
long statusKb(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For "VmRSS", a line "VmRSS:   1234 kB" loses the name and colon, is trimmed, and gives 1234
    // from its first word. A missing file or line gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}
} // namespace

Bench::Registrar::Registrar(const char* name, const char* usage, Command command, Needs needs)
{
    // A second Registrar with the same name replaces the first, because QMap::insert overwrites.
    registry().insert(QString::fromUtf8(name), {QString::fromUtf8(usage), std::move(command), needs});
}

long Bench::residentKb()
{
    return statusKb("VmRSS");
}

long Bench::peakResidentKb()
{
    return statusKb("VmHWM");
}

int main(int argc, char** argv)
{
    // With no argument an empty name is looked up.
    const auto found = registry().constFind(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    std::unique_ptr<QCoreApplication> app;
    if (found != registry().constEnd() && found->needs == Bench::Needs::eventLoop) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Views are measured offscreen, like the tests.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    app->setOrganizationName(QStringLiteral("Orvane"));
    app->setApplicationName(QStringLiteral("Pelmora"));
    if (found == registry().constEnd()) {
        QTextStream err(stderr);
        err << "usage:\n";
        for (auto it = registry().cbegin(); it != registry().cend(); ++it)
            err << "  pelmora-bench " << it.key() << ' ' << it->usage << '\n';
        return 2;
    }
    // mid(2) drops the program and the command name, so the command sees only its own arguments.
    return ShutDown::run(found->command(app->arguments().mid(2)));
}
