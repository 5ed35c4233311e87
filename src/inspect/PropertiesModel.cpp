#include "PropertiesModel.h"

#include "model/ErrorReasons.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "platform/FileDates.h"
#include "platform/FileError.h"
#include "platform/FileKinds.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Notifications.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What the rows say of the items themselves, read in one go on a thread of PathProbe's: the
// window is drawn on the main thread, a selection of many items would hold it for a stat each at
// every redraw, and an item on a volume that stopped answering must not freeze it. Such an item
// reads as unreadable.
PropertiesModel::Facts readFacts(const QStringList& paths)
{
    PropertiesModel::Facts facts;
    FileKinds kinds;
    QSet<QString> texts;
    facts.allLocked = !paths.isEmpty();
    for (const QString& path : paths) {
        const QByteArray bytes = Paths::encoded(path);
        struct stat info {};
        const bool exists = ::lstat(bytes.constData(), &info) == 0;
        // A link to a folder counts as a folder.
        const bool folder = exists && ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        if (folder)
            ++facts.folders;
        if (exists && texts.size() < 2) {
            const QString text = folder ? Lang::text(u"Pasta de arquivos"_s) : kinds.of(Paths::fileName(path));
            if (!text.isEmpty())
                texts.insert(text);
        }
        facts.allLocked = facts.allLocked && ItemAttributes::isLocked(path);
    }
    facts.firstIsFolder = paths.size() == 1 && facts.folders == 1;
    facts.kind = texts.size() == 1 ? *texts.cbegin() : Lang::text(u"Vários tipos"_s);
    facts.allHidden = !paths.isEmpty() && ItemAttributes::areAllHidden(paths);
    return facts;
}

QDateTime fromTimespec(const struct timespec& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

// A date in full and a time with seconds, in the program's language; the zone is left out.
QString fullDateAndTime(const QDateTime& date)
{
    const QLocale locale = Formatters::date().locale();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(u't');
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QLocale::LongFormat) + u' '
           + locale.toString(local.time(), timeFormat.trimmed());
}

// What one apply changes; each item is unlocked before its hidden flag changes, and locked after.
struct AttributeWrites {
    bool unlock = false;
    std::optional<bool> hide;
    bool lock = false;
};

// The writes of one apply, off the main thread: the failures in the order of the items, each
// item's in the order of its writes. A quit stops it between items.
QList<FileError> writeAttributes(const QStringList& urls, const AttributeWrites& writes, const LongJob& job)
{
    QList<int> unlocked(urls.size(), 0);
    QList<int> hidden(urls.size(), 0);
    QList<int> locked(urls.size(), 0);
    for (qsizetype index = 0; writes.unlock && index < urls.size() && !job.isCancelled(); ++index)
        unlocked[index] = ItemAttributes::setLocked(urls[index], false);
    if (writes.hide && !job.isCancelled())
        hidden = ItemAttributes::setHidden(urls, *writes.hide);
    for (qsizetype index = 0; writes.lock && index < urls.size() && !job.isCancelled(); ++index)
        locked[index] = ItemAttributes::setLocked(urls[index], true);

    QList<FileError> failures;
    for (qsizetype index = 0; index < urls.size(); ++index) {
        for (const int error : {unlocked[index], hidden[index], locked[index]}) {
            if (error != 0)
                failures.append(FileError{urls[index], error});
        }
    }
    return failures;
}

} // namespace

PropertiesModel::PropertiesModel(const QStringList& paths, QObject* parent, TreeCount::Clock clock)
    : QObject(parent)
    , m_urls(paths)
    , m_clock(std::move(clock))
{
    if (paths.isEmpty())
        return;
    // A volume that answers slowly, or many items, may take longer than the probe waits: the
    // facts are then taken when they come.
    const QPointer<QObject> context(this);
    auto read = std::make_shared<Facts>();
    const bool inTime = PathProbe::run(paths.constFirst(), [this, context, paths, read] {
        *read = readFacts(paths);
        // Run only while the model lives.
        Queues::onMain(context, [this, facts = *read] { takeFacts(facts); });
    });
    if (inTime)
        takeFacts(*read);
}

void PropertiesModel::takeFacts(const Facts& facts)
{
    if (m_facts)
        return;
    m_facts = facts;
    // A choice the user made before the facts came stays.
    if (m_hidden == m_startedHidden)
        m_hidden = facts.allHidden;
    m_startedHidden = facts.allHidden;
    if (m_locked == m_startedLocked)
        m_locked = facts.allLocked;
    m_startedLocked = facts.allLocked;
    Q_EMIT hiddenChanged();
    Q_EMIT lockedChanged();
}

PropertiesModel::~PropertiesModel()
{
    m_job->cancel();
    auto found = running().find(m_urls);
    if (found != running().end() && (found->isNull() || found->data() == this))
        running().erase(found);
}

void PropertiesModel::setHidden(bool hidden)
{
    m_hidden = hidden;
    Q_EMIT hiddenChanged();
}

void PropertiesModel::setLocked(bool locked)
{
    m_locked = locked;
    Q_EMIT lockedChanged();
}

QString PropertiesModel::windowTitle() const
{
    if (m_urls.size() == 1)
        return Lang::text(u"Propriedades de"_s) + u' ' + Places::displayName(m_urls.constFirst());
    return Lang::text(u"Propriedades"_s);
}

bool PropertiesModel::isFolder() const
{
    return m_facts && m_facts->firstIsFolder;
}

int PropertiesModel::folderCount() const
{
    return m_facts ? m_facts->folders : 0;
}

QString PropertiesModel::name() const
{
    if (m_urls.size() == 1)
        return Places::displayName(m_urls.constFirst());
    const int folders = folderCount();
    return QString::number(m_urls.size() - folders) + u' ' + Lang::text(u"arquivos"_s) + u", "_s
           + QString::number(folders) + u' ' + Lang::text(u"pastas"_s);
}

QString PropertiesModel::kind() const
{
    return m_facts ? m_facts->kind : QString();
}

QString PropertiesModel::location() const
{
    QSet<QString> parents;
    for (const QString& path : m_urls)
        parents.insert(Paths::parent(path));
    if (parents.size() != 1)
        return Lang::text(u"Vários locais"_s);
    const QString folder = Paths::abbreviatedHome(*parents.cbegin(), Places::home());
    return m_urls.size() >= 2 ? Lang::text(u"Todos em"_s) + u' ' + folder : folder;
}

std::optional<Workspace::Application> PropertiesModel::opensWith() const
{
    if (m_urls.size() != 1 || isFolder())
        return std::nullopt;
    const QString type = QMimeDatabase().mimeTypeForFile(m_urls.constFirst(), QMimeDatabase::MatchExtension).name();
    std::optional<Workspace::Application> application = Workspace::defaultApplication(type);
    if (application)
        application->name.remove(u".app"_s);
    return application;
}

std::optional<QString> PropertiesModel::date(DateKey key) const
{
    if (m_urls.size() != 1)
        return std::nullopt;
    const QByteArray path = Paths::encoded(m_urls.constFirst());
    const std::optional<QDateTime> date =
        PathProbe::answer<std::optional<QDateTime>>(m_urls.constFirst(), [path, key]() -> std::optional<QDateTime> {
            if (key == DateKey::created)
                return FileDates::birthTime(AT_FDCWD, path.constData());
            struct stat info {};
            if (::lstat(path.constData(), &info) != 0)
                return std::nullopt;
            return fromTimespec(key == DateKey::modified ? info.st_mtim : info.st_atim);
        }).value_or(std::nullopt);
    if (!date)
        return std::nullopt;
    return fullDateAndTime(*date);
}

void PropertiesModel::start()
{
    running().insert(m_urls, this);
    const QPointer<QObject> self(this);
    m_job->start(
        [self, urls = m_urls, clock = m_clock](const LongJob& job) {
            std::optional<TreeCount::Totals> last;
            TreeCount::run(
                urls, job.cancelFlag(),
                [self, &last](const TreeCount::Totals& totals, bool done) {
                    if (done) {
                        last = totals;
                        return;
                    }
                    Queues::onMain(self, [self, totals] {
                        auto* model = static_cast<PropertiesModel*>(self.data());
                        // Totals already on their way when the window closed are dropped too.
                        if (!model->isCancelled())
                            model->publish(totals, false);
                    });
                },
                clock);
            return last;
        },
        // Queued behind the running totals, so it is always the last of them.
        [this](const std::optional<std::optional<TreeCount::Totals>>& totals) {
            if (!isCancelled() && totals && *totals)
                publish(**totals, true);
        },
        this);
}

void PropertiesModel::cancel()
{
    m_job->cancel();
}

void PropertiesModel::publish(const TreeCount::Totals& totals, bool done)
{
    m_bytes = totals.bytes;
    Q_EMIT bytesChanged();
    m_onDisk = totals.onDisk;
    Q_EMIT onDiskChanged();
    m_files = totals.files;
    Q_EMIT filesChanged();
    m_folders = totals.folders;
    Q_EMIT foldersChanged();
    if (done) {
        m_counting = false;
        Q_EMIT countingChanged();
    }
}

void PropertiesModel::apply(Applied done)
{
    const bool lockEdited = m_locked != m_startedLocked;
    const AttributeWrites writes{lockEdited && !m_locked,
                                 m_hidden != m_startedHidden ? std::optional<bool>(m_hidden) : std::nullopt,
                                 lockEdited && m_locked};
    m_applying = true;
    Q_EMIT applyingChanged();
    const QPointer<QObject> self(this);
    const std::shared_ptr<LongJob> job = LongJob::create();
    job->start([urls = m_urls, writes](const LongJob& job) { return writeAttributes(urls, writes, job); },
               [self, job, hidden = m_hidden, locked = m_locked, done = std::move(done)](
                   const std::optional<QList<FileError>>& written) {
                   // Worded here, in the language of the moment they are shown.
                   QStringList failures;
                   if (!written)
                       failures.append(job->error());
                   for (const FileError& failure : written.value_or(QList<FileError>{}))
                       failures.append(ErrorReasons::line(failure));
                   Notifications::shared().postFilesChanged();
                   auto* model = static_cast<PropertiesModel*>(self.data());
                   if (!model)
                       return;
                   model->finishApplying(failures, hidden, locked);
                   if (done)
                       done(failures.isEmpty() ? std::nullopt : std::optional<QString>(failures.join(u'\n')));
               });
}

void PropertiesModel::finishApplying(const QStringList& failures, bool hidden, bool locked)
{
    m_applying = false;
    Q_EMIT applyingChanged();
    if (!failures.isEmpty())
        return;
    m_startedHidden = hidden;
    m_startedLocked = locked;
    Q_EMIT attributesApplied();
}

QHash<QStringList, QPointer<PropertiesModel>>& PropertiesModel::running()
{
    static QHash<QStringList, QPointer<PropertiesModel>> table;
    return table;
}
