// pelmora-bench search ROOT TEXT: the query a window runs for a search place, from the start
// of the load to the items being applied.
#include "Bench.h"

#include "model/TarrowState.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

namespace {

int run(const QStringList& arguments)
{
    if (arguments.size() != 2)
        return 2;
    const QString root = Paths::canonical(QDir(arguments.at(0)).absolutePath());
    QElapsedTimer clock;
    clock.start();
    TarrowState state(Place::search(arguments.at(1), root));
    if (state.loading()) {
        QEventLoop loop;
        QObject::connect(&state, &TarrowState::loadingChanged, &loop, [&] {
            if (!state.loading())
                loop.quit();
        });
        loop.exec();
    }
    const qint64 elapsed = clock.elapsed();
    QTextStream(stdout) << "search results=" << state.items().size() << " ms=" << elapsed << '\n';
    return 0;
}

const Bench::Registrar registrar("search", "ROOT TEXT", run);

} // namespace
