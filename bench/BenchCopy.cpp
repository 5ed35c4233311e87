/*
 * Times one copy or move of the given sources into the last argument through FileTransfer, waiting
 * in a local event loop for its completion callback. It then prints the item count, the sources'
 * total size and the milliseconds to standard output, and any failure lines to standard error.
 */
#include "Bench.h"

#include "model/FileTransfer.h"
#include "platform/Paths.h"
#include "platform/TreeCount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace {

// `copy [--move] SRC... DEST`: one FileTransfer run, from the call to its completion, the size
// count before the copy included.
int run(const QStringList& givenArguments)
{
    QStringList arguments = givenArguments;
    // --move is recognised only as the first argument.
    const bool move = !arguments.isEmpty() && arguments.first() == QLatin1String("--move");
    if (move)
        arguments.removeFirst();
    // At least one source and a destination are needed; otherwise the command returns 2 without
    // printing a usage line.
    if (arguments.size() < 2)
        return 2;
    QStringList paths;
    for (const QString& argument : arguments)
        paths << Paths::canonical(QFileInfo(argument).absoluteFilePath());
    // The last path is the destination: arguments a b c give sources a and b and destination c.
    const QStringList sources = paths.mid(0, paths.size() - 1);
    const QString dest = paths.last();
    qint64 bytes = 0;
    for (const QString& source : sources)
        bytes += TreeCount::size(source);

    QEventLoop loop;
    qsizetype items = 0;
    QStringList failures;
    QElapsedTimer timer;
    timer.start();
    FileTransfer::run(sources, dest, move, [&](const QList<FileTransfer::Pair>& pairs, const QStringList& lines) {
        items = pairs.size();
        failures = lines;
        loop.quit();
    });
    loop.exec();
    const qint64 ms = timer.elapsed();
    for (const QString& line : failures)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::printf("%s items=%lld bytes=%lld ms=%lld\n", move ? "move" : "copy", static_cast<long long>(items),
                static_cast<long long>(bytes), static_cast<long long>(ms));
    // Any failure line makes the exit code 1.
    return failures.isEmpty() ? 0 : 1;
}

// Needs only an event loop, so it runs under a plain core application.
const Bench::Registrar registrar("copy", "[--move] SRC... DEST", run, Bench::Needs::eventLoop);

} // namespace
