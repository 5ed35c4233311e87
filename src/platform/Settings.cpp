/*
 * Keeps every setting in an in-memory table loaded from the settings file on first use, and
 * answers reads from it. Each change goes to a pool with one thread that writes changes to the
 * file in order. All state is shared under one mutex. flushing marks that a write task is queued
 * or running, so a burst of changes starts one task, and flush waits for it to clear.
 */
#include "Settings.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSettings>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace Settings {

namespace {

const QString kOrganisation = QStringLiteral("Orvane");
const QString kApplication = QStringLiteral("Pelmora");

// A write waiting for the file: a value, or none for a removal.
using Change = std::pair<QString, std::optional<QVariant>>;

struct Store {
    std::mutex lock;
    std::condition_variable flushed;
    bool loaded = false;
    QHash<QString, QVariant> values;
    QList<Change> pending;
    bool flushing = false;
    // One thread, so changes reach the file in the order they were made.
    QThreadPool writer;

    Store() { writer.setMaxThreadCount(1); }
};

Store& store()
{
    // Made once, and never deleted, so the post-routine and a late writer task still find it.
    static Store* instance = [] {
        qAddPostRoutine(flush);
        return new Store;
    }();
    return *instance;
}

bool isSameOrBelow(const QString& key, const QString& group)
{
    // Matches the group and the keys under it: "view" matches "view" and "view/sort" but not
    // "viewer"; an empty group matches every key.
    return group.isEmpty() || key == group || (key.startsWith(group) && key.at(group.size()) == QLatin1Char('/'));
}

// Caller holds the lock.
void loadLocked(Store& s)
{
    if (s.loaded)
        return;
    const QSettings file(kOrganisation, kApplication);
    for (const QString& key : file.allKeys())
        s.values.insert(key, file.value(key));
    s.loaded = true;
}

// Writer thread: writes what waits, again while more came in during the write.
void write()
{
    Store& s = store();
    std::unique_lock lock(s.lock);
    // The lock is let go around the file work so callers go on meanwhile; changes that come in
    // then are written in the next pass.
    while (!s.pending.isEmpty()) {
        const QList<Change> changes = std::exchange(s.pending, {});
        lock.unlock();
        {
            QSettings file(kOrganisation, kApplication);
            for (const Change& change : changes) {
                if (change.second)
                    file.setValue(change.first, *change.second);
                else
                    file.remove(change.first);
            }
            file.sync();
        }
        lock.lock();
    }
    // Cleared under the lock after the last empty check, so a change queued after this starts a
    // new task instead of being left waiting.
    s.flushing = false;
    lock.unlock();
    s.flushed.notify_all();
}

// Caller holds the lock.
void queueLocked(Store& s, Change change)
{
    s.pending.append(std::move(change));
    if (s.flushing)
        return;
    s.flushing = true;
    s.writer.start(write);
}

} // namespace

QVariant value(const QString& key, const QVariant& fallback)
{
    Store& s = store();
    const std::lock_guard lock(s.lock);
    loadLocked(s);
    return s.values.value(key, fallback);
}

bool contains(const QString& key)
{
    Store& s = store();
    const std::lock_guard lock(s.lock);
    loadLocked(s);
    return s.values.contains(key);
}

void setValue(const QString& key, const QVariant& value)
{
    Store& s = store();
    const std::lock_guard lock(s.lock);
    loadLocked(s);
    s.values.insert(key, value);
    queueLocked(s, {key, value});
}

void remove(const QString& key)
{
    Store& s = store();
    const std::lock_guard lock(s.lock);
    loadLocked(s);
    s.values.removeIf([&key](const QHash<QString, QVariant>::iterator& entry) { return isSameOrBelow(entry.key(), key); });
    queueLocked(s, {key, std::nullopt});
}

void flush()
{
    Store& s = store();
    std::unique_lock lock(s.lock);
    s.flushed.wait(lock, [&s] { return !s.flushing; });
}

void reloadForTesting()
{
    flush();
    Store& s = store();
    const std::lock_guard lock(s.lock);
    s.values.clear();
    s.loaded = false;
}

std::optional<QString> suiteText(const QString& key)
{
    // Reads the organisation-wide native store, not this application's file, with fallbacks off;
    // an unreadable store or a missing key gives none.
    QSettings suite(QSettings::NativeFormat, QSettings::UserScope, kOrganisation);
    suite.setFallbacksEnabled(false);
    if (suite.status() != QSettings::NoError)
        return std::nullopt;
    const QVariant stored = suite.value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

} // namespace Settings
