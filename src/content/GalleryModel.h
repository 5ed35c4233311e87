#pragma once

#include "GalleryMonth.h"
#include "platform/MetadataQuery.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

// The photos and videos of the user's Pictures, Desktop, Downloads and Documents folders (and
// iCloud Drive, where there is one), at most 5,000, grouped by month, newest first. Hidden,
// library, photo-library and application contents are left out. One walk per load(); the
// model stops it when it goes away. Main thread only.
class GalleryModel : public QObject {
    Q_OBJECT
public:
    explicit GalleryModel(QObject* parent = nullptr);
    ~GalleryModel() override;

    const QList<GalleryMonth>& months() const { return m_months; }
    int count() const { return m_count; }
    // True while a walk runs, and before the first one has finished.
    bool loading() const { return m_loading; }

    // Starts, or starts again, the walk; the previous months stay published meanwhile.
    void load();

    // The scopes, worked out anew at each call: the existing standard folders in the order
    // above, each folder once, none inside another. Blocks: never on the main thread (it
    // resolves links on the disk).
    static QStringList folders();

    // Publishes `photos` as a finished walk does: grouped by month, then months, count and
    // loading, in that order. Also how the benchmark feeds a page.
    void publish(const QList<GalleryPhoto>& photos);

Q_SIGNALS:
    void monthsChanged();
    void countChanged();
    void loadingChanged();

private:
    void walk(const QStringList& scopes);
    void finish(const QList<MetadataQuery::Item>& results);

    QList<GalleryMonth> m_months;
    int m_count = 0;
    bool m_loading = true;
    std::unique_ptr<MetadataQuery> m_query;
    // Counts the loads, so that only the latest one walks.
    quint64 m_loads = 0;
};
