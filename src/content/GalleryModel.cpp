#include "GalleryModel.h"

#include "model/FileItem.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "platform/LongJob.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

#include <QLocale>

#include <algorithm>

namespace {

// A page of this many tiles is as much as anyone scrolls through; the walk stops there.
constexpr int kKeptAtMost = 5000;

// Whether a found file belongs in the gallery. The hidden test looks only below the scope,
// so a home that itself lies under a hidden folder still shows its photos.
bool isShown(const QString& path, const QString& scope)
{
    if (path.mid(scope.size()).contains(QLatin1String("/.")))
        return false;
    if (path.contains(QLatin1String(".photoslibrary/")) || path.contains(QLatin1String(".app/")))
        return false;
    return !path.contains(QLatin1String("/Library/")) || path.contains(QLatin1String("/Library/Mobile Documents/"));
}

QString monthTitle(const QDateTime& date)
{
    const bool english = Lang::isEnglish();
    // Qt has no localised month-and-year skeleton; these are each locale's own long forms.
    const QLocale locale = Lang::locale();
    QString title = locale.toString(date, english ? QStringLiteral("MMMM yyyy") : QStringLiteral("MMMM 'de' yyyy"));
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

} // namespace

GalleryModel::GalleryModel(QObject* parent) : QObject(parent) {}

GalleryModel::~GalleryModel() = default;

QStringList GalleryModel::folders()
{
    QStringList candidates;
    for (UserFolders::Kind kind : {UserFolders::Kind::pictures, UserFolders::Kind::desktop,
                                   UserFolders::Kind::downloads, UserFolders::Kind::documents}) {
        if (const std::optional<QString> folder = UserFolders::path(kind))
            candidates.append(*folder);
    }
    if (const std::optional<QString> cloud = Places::iCloud())
        candidates.append(*cloud);
    // User folders are often set to one another or nested, by name or through a link (Desktop
    // kept inside Documents); an index finds each file once, so a folder lying inside another
    // one, listed before or after it, is not walked on its own. Equal folders count once.
    QList<QString> real;
    for (const QString& folder : std::as_const(candidates))
        real.append(Paths::resolved(folder).value_or(QString()));
    QStringList scopes;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (real.at(i).isEmpty())
            continue;
        bool nested = false;
        for (qsizetype other = 0; other < candidates.size() && !nested; ++other) {
            if (other == i || real.at(other).isEmpty())
                continue;
            nested = real.at(i) == real.at(other) ? other < i : Paths::isSameOrInside(real.at(i), real.at(other));
        }
        if (!nested)
            scopes.append(candidates.at(i));
    }
    return scopes;
}

void GalleryModel::load()
{
    m_loading = true;
    Q_EMIT loadingChanged();
    // A walk from before stops here: its results would be replaced.
    m_query.reset();
    const quint64 load = ++m_loads;
    // Resolving the folders reads the disk, where a volume that stops answering would hold
    // the window; the walk starts once they are known, unless another load came meanwhile.
    LongJob::create(LongJob::Kind::reads)->start([](const LongJob&) { return folders(); },
                                                 [this, load](const std::optional<QStringList>& scopes) {
                                                     if (load == m_loads)
                                                         walk(scopes.value_or(QStringList()));
                                                 },
                                                 this);
}

void GalleryModel::walk(const QStringList& scopes)
{
    m_query = std::make_unique<MetadataQuery>();
    m_query->setScopes(scopes);
    m_query->setPredicate(MetadataQuery::Predicate::imageOrMovie());
    m_query->setFilter(isShown);
    m_query->setLimit(kKeptAtMost);
    connect(m_query.get(), &MetadataQuery::gatheringFinished, this, &GalleryModel::finish);
    m_query->start();
}

void GalleryModel::finish(const QList<MetadataQuery::Item>& results)
{
    QList<GalleryPhoto> kept;
    for (const MetadataQuery::Item& result : results) {
        if (!isShown(result.path, result.scope))
            continue;
        const QDateTime date = result.contentCreated.value_or(result.fileCreated.value_or(FileItem::distantPast()));
        kept.append({result.path, date, result.contentType.startsWith(QLatin1String("video/"))});
        if (kept.size() == kKeptAtMost)
            break;
    }
    m_query->stop();
    publish(kept);
}

void GalleryModel::publish(const QList<GalleryPhoto>& photos)
{
    QList<GalleryPhoto> sorted = photos;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GalleryPhoto& a, const GalleryPhoto& b) { return a.date > b.date; });
    // Sorted newest first, so each month's photos are contiguous and the months come out
    // newest first too (by year, then month, in local time).
    QList<GalleryMonth> months;
    int year = 0;
    int month = 0;
    for (const GalleryPhoto& photo : std::as_const(sorted)) {
        const QDate day = photo.date.toLocalTime().date();
        if (months.isEmpty() || day.year() != year || day.month() != month) {
            year = day.year();
            month = day.month();
            months.append({QStringLiteral("%1-%2").arg(year).arg(month), monthTitle(photo.date.toLocalTime()), {}});
        }
        months.last().photos.append(photo);
    }
    m_months = months;
    Q_EMIT monthsChanged();
    m_count = static_cast<int>(photos.size());
    Q_EMIT countChanged();
    m_loading = false;
    Q_EMIT loadingChanged();
}
