#include "RecentFiles.h"

#include <QDate>

namespace {

// How far back "recent" reaches, counted from the start of the local day.
constexpr int kRecentDays = 30;
constexpr int kShownAtMost = 20;

} // namespace

RecentFiles::RecentFiles(QObject* parent) : QObject(parent) {}

RecentFiles::~RecentFiles() = default;

void RecentFiles::load()
{
    m_query = std::make_unique<MetadataQuery>();
    m_query->setScopes({MetadataQuery::homeScope()});
    m_query->setPredicate(
        MetadataQuery::Predicate::lastUsedSince(QDate::currentDate().addDays(-kRecentDays).startOfDay()));
    m_query->setSort(MetadataQuery::Sort::lastUsedNewestFirst);
    connect(m_query.get(), &MetadataQuery::gatheringFinished, this, &RecentFiles::finish);
    m_query->start();
}

void RecentFiles::finish(const QList<MetadataQuery::Item>& results)
{
    QStringList kept;
    for (const MetadataQuery::Item& result : results) {
        // Only the part below home is tested: a home that itself lies under a hidden folder
        // would otherwise hide every file.
        const QString below = result.path.mid(result.scope.size());
        if (below.contains(QLatin1String("/Library/")) || below.contains(QLatin1String("/.")))
            continue;
        kept.append(result.path);
        if (kept.size() == kShownAtMost)
            break;
    }
    m_query->stop();
    m_items = kept;
    Q_EMIT itemsChanged();
}
