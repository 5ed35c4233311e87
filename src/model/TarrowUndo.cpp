#include "TarrowUndo.h"

#include "ErrorReasons.h"
#include "FileTransfer.h"
#include "Icons.h"

#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Trash.h"

#include <QList>

#include <cerrno>
#include <tuple>

namespace TarrowUndo {

namespace {

// The latest 30 changes are kept; older ones rarely still fit the disk.
constexpr qsizetype kDepth = 30;

QList<UndoAction>& stack()
{
    static QList<UndoAction> actions;
    return actions;
}

bool isEmpty(const UndoAction& action)
{
    return std::visit(
        [](const auto& kind) {
            using KindType = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<KindType, UndoAction::Rename>)
                return false;
            else if constexpr (std::is_same_v<KindType, UndoAction::Create>)
                return kind.item.isEmpty();
            else
                return kind.items.isEmpty();
        },
        action.kind());
}

// What a step did on its worker: the keys of the custom icons of the items that went back
// (the icons follow on the main thread), the errno of each that failed, and those left for the
// copy engine.
struct Reversal {
    QList<std::pair<QString, QString>> movedIcons;
    QList<int> errors;
    // Items whose way back crosses volumes: their data is copied by the copy engine, never here.
    QList<FileTransfer::Pair> acrossVolumes;
};

struct Reverser {
    const LongJob& job;
    Reversal reversal;

    void settle(int error, const QString& from, const QString& to)
    {
        if (error)
            reversal.errors.append(error);
        else
            reversal.movedIcons.append({Icons::keyOf(from), Icons::keyOf(to)});
    }
    void moveBack(const UndoAction::MovedItem& item)
    {
        // An item locked since it moved stays where it is, as any move leaves it.
        int error = ItemAttributes::lockRefusal(item.to);
        if (error == 0)
            error = FileSystem::moveNoReplace(item.to, item.from);
        if (error == EXDEV)
            reversal.acrossVolumes.append(item);
        else
            settle(error, item.to, item.from);
    }

    // A quit stops a step between items.
    void operator()(const UndoAction::Trash& action)
    {
        for (const UndoAction::TrashedItem& item : action.items) {
            if (job.isCancelled())
                return;
            settle(Trash::restore(item.trashed, item.original), item.trashed, item.original);
        }
    }
    void operator()(const UndoAction::Rename& action) { moveBack(action.item); }
    // Last first: in a numbered rename one item may have taken the name another just left
    // ("x.jpg" became "Foto (2).jpg" after "Foto (2).jpg" became "Foto (1).jpg"), and that
    // name must be free again before its first owner moves back.
    void operator()(const UndoAction::Move& action)
    {
        for (auto item = action.items.crbegin(); item != action.items.crend() && !job.isCancelled(); ++item)
            moveBack(*item);
    }
    // Undoing a creation never destroys anything: the items go to the Trash, where the user
    // can still get them back. Failures there are not reported, by design: the undo reports
    // only the moves back.
    void operator()(const UndoAction::Copy& action)
    {
        for (const QString& item : action.items) {
            if (job.isCancelled())
                return;
            std::ignore = Trash::moveToTrash(item);
        }
    }
    void operator()(const UndoAction::Create& action) { std::ignore = Trash::moveToTrash(action.item); }
};

// A step asked for that has not run yet.
struct Asked {
    Ended ended;
    Later later;
};

QList<Asked>& asked()
{
    static QList<Asked> steps;
    return steps;
}

bool g_stepRunning = false;

void finish(const Asked& step, const Reversal& reversal, const QStringList& faults);

// Starts the next step asked for, unless one runs. An `ended` may ask for another step.
void startNext()
{
    while (!g_stepRunning && !asked().isEmpty()) {
        const Asked step = asked().takeFirst();
        if (stack().isEmpty()) {
            if (step.ended)
                step.ended(std::nullopt);
            continue;
        }
        const UndoAction action = stack().takeLast();
        g_stepRunning = true;
        const std::shared_ptr<LongJob> job = LongJob::create();
        job->start(
            [action](const LongJob& job) {
                Reverser reverser{job, {}};
                std::visit(reverser, action.kind());
                return reverser.reversal;
            },
            [job, step](const std::optional<Reversal>& reversal) {
                g_stepRunning = false;
                finish(step, reversal.value_or(Reversal{}), reversal ? QStringList{} : QStringList{job->error()});
                startNext();
            });
    }
}

void finish(const Asked& step, const Reversal& reversal, const QStringList& faults)
{
    Icons::movedKeys(reversal.movedIcons);
    // A move between volumes (a paste or drop that moved) goes back like any move: a copy
    // with its panel and cancel, then the removal of what was copied.
    if (!reversal.acrossVolumes.isEmpty()) {
        FileTransfer::moveBack(reversal.acrossVolumes, [later = step.later](const QList<FileTransfer::Pair>& pairs,
                                                                            const QStringList& lines) {
            for (const FileTransfer::Pair& pair : pairs)
                Icons::moved(pair.from, pair.to);
            if (!lines.isEmpty() && later)
                later(lines.join(QLatin1Char('\n')));
        });
    }
    Notifications::shared().postFilesChanged();
    QStringList lines = faults;
    for (const int error : reversal.errors)
        lines.append(ErrorReasons::reason(error));
    if (step.ended)
        step.ended(lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(QLatin1Char('\n'))));
}

} // namespace

void record(const UndoAction& action)
{
    if (isEmpty(action))
        return;
    stack().append(action);
    while (stack().size() > kDepth)
        stack().removeFirst();
}

void undo(Ended ended, Later later)
{
    asked().append({std::move(ended), std::move(later)});
    startNext();
}

} // namespace TarrowUndo
