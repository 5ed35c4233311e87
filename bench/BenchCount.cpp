// pelmora-bench count DIR: a properties window's count of DIR, from the start of the count to
// its final totals.
#include "Bench.h"

#include "inspect/PropertiesModel.h"
#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

namespace {

int run(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return 2;
    const QString folder = Paths::canonical(QDir(arguments.at(0)).absolutePath());
    QElapsedTimer clock;
    clock.start();
    PropertiesModel model({folder});
    QEventLoop loop;
    QObject::connect(&model, &PropertiesModel::countingChanged, &loop, &QEventLoop::quit);
    model.start();
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    QTextStream(stdout) << "count files=" << model.files() << " folders=" << model.folders()
                        << " bytes=" << model.bytes() << " ms=" << elapsed << '\n';
    return 0;
}

const Bench::Registrar registrar("count", "DIR", run);

} // namespace
