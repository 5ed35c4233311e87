#include "FileTransfer.h"

#include "ErrorReasons.h"
#include "FileOperation.h"
#include "FileOpsNames.h"
#include "Hooks.h"
#include "Icons.h"
#include "Lang.h"
#include "Places.h"
#include "platform/FileCopier.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Notifications.h"
#include "platform/OffMainThread.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/TreeCount.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <sys/stat.h>

namespace FileTransfer {

namespace {

// The panel appears only for jobs that last: a quick paste should not flash a window.
constexpr int kPanelDelayMs = 500;

std::function<void(FileOperation&, const QString&, qint64)>& progressProbe()
{
    static std::function<void(FileOperation&, const QString&, qint64)> probe;
    return probe;
}

// The destination is the source or lies inside it, by name or once links are resolved:
// a destination reached through a link into the source would copy until the disk is full.
bool isIntoItself(const QString& source, const QString& dest)
{
    // A link given as a source is the link, not what it points to.
    return Paths::isSameOrInside(dest, source)
        || Paths::isSameOrInside(Paths::resolved(dest).value_or(dest), Paths::realLocation(source).value_or(source));
}

// Why one item of a run failed, as the worker met it; worded on the main thread.
struct Failure {
    enum class Cause { system, intoItself, notCopied };
    Cause cause;
    FileError error;

    // An undo reports the system's reasons alone, without the item's name; there a copy that
    // failed says why (the old name taken again, a full disk) rather than only that it failed.
    QString line(bool reasonAlone) const
    {
        if (reasonAlone && cause != Cause::intoItself)
            return ErrorReasons::reason(error.code);
        switch (cause) {
        case Cause::system:
            return ErrorReasons::line(error);
        case Cause::intoItself:
            return Paths::fileName(error.path) + QStringLiteral(": ")
                + Lang::text(QStringLiteral("não dá para colocar uma pasta dentro dela mesma."));
        case Cause::notCopied:
            return Paths::fileName(error.path) + QStringLiteral(": ") + Lang::text(QStringLiteral("não foi possível copiar."));
        }
        Q_UNREACHABLE();
    }
};

// One copy by our copier, feeding the record: the bytes of the file under way, and each
// finished file's bytes once. Returns 0 or the copier's errno; `copied` gets the data bytes,
// `skipped` a failure for each entry the copy had to leave out.
int copy(const QString& source, const QString& target, FileOperation& op, qint64& copied, QList<Failure>& skipped)
{
    FileCopier copier;
    copier.isCancelled = [&op] { return op.isCancelled(); };
    copier.onProgress = [&op, &source](qint64 copiedOfFile) {
        op.currentBytes = copiedOfFile;
        op.publish();
        if (progressProbe())
            progressProbe()(op, source, copiedOfFile);
    };
    copier.onFileDone = [&op](qint64 bytes) {
        op.doneBytes += bytes;
        op.currentBytes = 0;
        op.publish();
    };
    copier.onSkipped = [&skipped](const QString& name, int error) {
        skipped << Failure{Failure::Cause::system, {name, error}};
    };
    const int error = copier.copy(source, target);
    copied = copier.copiedBytes();
    return error;
}

// What a run did: the items that got to their place, and why the others did not.
struct Outcome {
    QList<Pair> pairs;
    QList<Failure> failures;
};

// Where the items of a run go: each under a free name in one folder, or each to a path of its
// own (an item moved back to where it was).
struct Destination {
    QString folder;
    QStringList exact;

    QString folderOf(qsizetype i) const { return exact.isEmpty() ? folder : Paths::parent(exact.at(i)); }
    QString targetOf(qsizetype i, const QString& source) const
    {
        return exact.isEmpty() ? FileOps::uniqueURL(Paths::fileName(source), folder) : exact.at(i);
    }
};

// The worker of one run: the items in order. Finished items' bytes are summed as they end,
// never measured again.
void work(FileOperation& op, const QPointer<QObject>& guard, const QStringList& urls, const QList<qint64>& sizes,
          const Destination& destination, bool move, QList<Pair>& pairs, QList<Failure>& failures)
{
    qint64 finishedBytes = 0;
    for (int i = 0; i < urls.size(); ++i) {
        if (op.isCancelled())
            return;
        const QString& source = urls.at(i);
        const QString dest = destination.folderOf(i);
        if (isIntoItself(source, dest)) {
            failures << Failure{Failure::Cause::intoItself, {source, 0}};
            continue;
        }
        // A locked item stays where it is; a copy of it is made all the same.
        if (const int refusal = move ? ItemAttributes::lockRefusal(source) : 0) {
            failures << Failure{Failure::Cause::system, {source, refusal}};
            continue;
        }
        const QString target = destination.targetOf(i, source);
        int moveError = EXDEV;
        if (move && sameVolume(source, dest)) {
            moveError = FileSystem::moveNoReplace(source, target);
            if (moveError == 0) {
                pairs << Pair{source, target};
                finishedBytes += sizes.at(i);
                Queues::onMain([source, target] { Icons::moved(source, target); });
            } else if (moveError != EXDEV) {
                failures << Failure{Failure::Cause::system, {source, moveError}};
            }
        }
        // EXDEV also comes from one volume id seen as two by the kernel (a bind mount): copy.
        if (moveError == EXDEV) {
            qint64 copied = 0;
            QList<Failure> skipped;
            const int error = copy(source, target, op, copied, skipped);
            if (op.isCancelled()) {
                // A failed or stopped copy has removed its own output; a finished one is ours,
                // and one that cannot go is named, or the user would take it for gone.
                if (error == 0) {
                    for (const FileSystem::RemovalFailure& left : FileSystem::removeCreatedTree(target))
                        failures << Failure{Failure::Cause::system, {left.path, left.error}};
                }
                return;
            }
            failures << skipped;
            if (error == 0) {
                // The source goes only now that its copy is complete, and never when the copy
                // had to leave something of it out.
                if (move && skipped.isEmpty()) {
                    for (const FileSystem::RemovalFailure& left : FileSystem::removeTree(source))
                        failures << Failure{Failure::Cause::system, {left.path, left.error}};
                }
                pairs << Pair{source, target};
                finishedBytes += copied;
            } else {
                failures << Failure{Failure::Cause::notCopied, {source, error}};
            }
        }
        op.doneBytes = finishedBytes;
        op.currentBytes = 0;
        Queues::onMain(guard, [record = &op] { record->setItemsLeft(std::max(record->itemsLeft() - 1, 0)); });
        op.publish();
    }
    op.publishCompleted();
}

// Starts one run over `sources` (not empty) with its record, its panel and its job.
void start(const QStringList& sources, const Destination& destination, bool move, Done done)
{
    const QString title = Lang::text(move ? QStringLiteral("Movendo") : QStringLiteral("Copiando")) + QLatin1Char(' ')
        + QString::number(sources.size()) + QLatin1Char(' ')
        + Lang::text(sources.size() == 1 ? QStringLiteral("item") : QStringLiteral("itens"));
    const QString detail = Lang::text(QStringLiteral("de")) + QLatin1Char(' ') + Places::displayName(Paths::parent(sources.first()))
        + QLatin1Char(' ') + Lang::text(QStringLiteral("para")) + QLatin1Char(' ') + Places::displayName(destination.folderOf(0));
    // The record lives on the main thread and goes when the completion has run (or with the
    // application, when the quit drops the completion unrun); the worker only borrows it.
    // The total is summed by the worker: a large tree or a slow mount must not hold the window.
    auto* op = new FileOperation(title, detail, int(sources.size()), -1, QCoreApplication::instance());
    const QPointer<QObject> guard(op);

    // Shown only by the delayed call, and then closed exactly once at the end.
    const auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(kPanelDelayMs, op, [op, shown] {
        if (op->finished())
            return;
        *shown = true;
        if (Hooks::showProgress)
            Hooks::showProgress(op);
    });

    op->job().start(
        [op, guard, sources, destination, move](const LongJob&) {
            QList<qint64> sizes;
            qint64 total = 0;
            for (const QString& source : sources) {
                sizes << TreeCount::size(source);
                total += sizes.last();
            }
            op->setTotalBytes(total);
            Outcome outcome;
            work(*op, guard, sources, sizes, destination, move, outcome.pairs, outcome.failures);
            return outcome;
        },
        [op, shown, reasonsAlone = !destination.exact.isEmpty(), done = std::move(done)](const std::optional<Outcome>& outcome) {
            op->finish();
            if (*shown && Hooks::closeProgress)
                Hooks::closeProgress(op);
            Notifications::shared().postFilesChanged();
            op->deleteLater();
            if (!done)
                return;
            if (!outcome) {
                done({}, {op->job().error()});
                return;
            }
            QStringList lines;
            for (const Failure& failure : outcome->failures)
                lines << failure.line(reasonsAlone);
            done(outcome->pairs, lines);
        },
        op);
}

} // namespace

void run(const QStringList& urls, const QString& dest, bool move, Done done)
{
    QStringList sources;
    for (const QString& url : urls) {
        if (!(move && Paths::parent(url) == dest))
            sources << url;
    }
    if (sources.isEmpty()) {
        if (done)
            done({}, {});
        return;
    }
    start(sources, Destination{dest, {}}, move, std::move(done));
}

void moveBack(const QList<Pair>& items, Done done)
{
    if (items.isEmpty()) {
        if (done)
            done({}, {});
        return;
    }
    QStringList sources;
    QStringList targets;
    for (const Pair& item : items) {
        sources << item.to;
        targets << item.from;
    }
    start(sources, Destination{{}, targets}, true, std::move(done));
}

bool sameVolume(const QString& a, const QString& b)
{
    OffMainThread::check("FileTransfer::sameVolume");
    const auto volume = [](const QString& path) -> std::optional<dev_t> {
        struct stat info {};
        if (stat(Paths::encoded(path).constData(), &info) != 0)
            return std::nullopt;
        return info.st_dev;
    };
    return volume(a) == volume(b);
}

void setProgressProbeForTesting(std::function<void(FileOperation& op, const QString& source, qint64 copiedOfFile)> probe)
{
    progressProbe() = std::move(probe);
}

} // namespace FileTransfer
