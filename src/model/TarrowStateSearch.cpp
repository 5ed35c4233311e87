// File-name search: the search box's Return, and the query a search place runs at each load.
#include "TarrowState.h"

#include "Places.h"
#include "platform/MetadataQuery.h"
#include "platform/Queues.h"
#include "platform/Text.h"
#include "platform/VolumeAdmission.h"

#include <QPointer>

namespace {

// However broad the text (one letter in the home folder), a window shows this many results.
constexpr int kShownResultsAtMost = 500;

} // namespace

void TarrowState::deepSearch()
{
    const QString text = Text::trimBlanks(m_search);
    if (text.isEmpty())
        return;
    const bool hasFolder = m_place.isSearch() || m_place.isFolder();
    go(Place::search(text, hasFolder ? m_place.url() : Places::home()));
    setSearch(QString());
}

void TarrowState::runSearch(const QString& text, const QString& scope)
{
    // Dropping the previous query stops its walk and cuts its delivery.
    m_searchQuery.reset();
    setItems({});
    setSelection({});
    setLoading(true);
    const quint64 run = ++m_searchSequence;
    const Place place = Place::search(text, scope);
    m_searchQuery = std::make_unique<MetadataQuery>();
    m_searchQuery->setScopes({scope});
    // The text is the pattern's argument, never part of a query language: only its own "*"
    // and "?" act as wildcards.
    m_searchQuery->setPredicate(
        MetadataQuery::Predicate::fileNameLike(QStringLiteral("*") + text + QStringLiteral("*")));
    m_searchQuery->setLimit(kShownResultsAtMost);
    connect(m_searchQuery.get(), &MetadataQuery::gatheringFinished, this,
            [this, run, place](const QList<MetadataQuery::Item>& results) {
                QStringList paths;
                for (const MetadataQuery::Item& result : results) {
                    paths.append(result.path);
                    if (paths.size() == kShownResultsAtMost)
                        break;
                }
                m_searchQuery->stop();
                const QPointer<QObject> self(this);
                Queues::listing().start([self, run, place, paths] {
                    // A result of a volume that stopped answering meanwhile is left out, as one
                    // whose values cannot be read.
                    QList<FileItem> items;
                    items.reserve(paths.size());
                    for (const QString& path : paths) {
                        const VolumeAdmission admission(path, &Queues::listing());
                        if (!admission.admitted())
                            continue;
                        if (std::optional<FileItem> item = makeItem(path))
                            items.append(*item);
                    }
                    Queues::onMain(self, [self, run, place, items = std::move(items)] {
                        auto* state = static_cast<TarrowState*>(self.data());
                        // A later run, or another place (the same text under another scope
                        // included), owns the window now.
                        if (!state || run != state->m_searchSequence || state->m_place != place)
                            return;
                        state->setItems(items);
                        state->setLoading(false);
                    });
                });
            });
    m_searchQuery->start();
}
