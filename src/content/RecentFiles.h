#pragma once

#include "platform/MetadataQuery.h"

#include <QObject>
#include <QStringList>

#include <memory>

// The files of the home page's "Recentes" list: used in the last 30 days anywhere in the
// home folder, newest first, without applications, folders, anything in a "Library" folder
// or under a hidden name, at most 20. One query per load(); the list does not follow later
// changes. Main thread only.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    explicit RecentFiles(QObject* parent = nullptr);
    ~RecentFiles() override;

    // Canonical paths, in display order.
    const QStringList& items() const { return m_items; }

    // Starts a new query; only the newest load publishes.
    void load();

Q_SIGNALS:
    void itemsChanged();

private:
    void finish(const QList<MetadataQuery::Item>& results);

    QStringList m_items;
    // The query of the last load. Replacing it stops the earlier one and cuts its delivery,
    // which is how a newer load wins.
    std::unique_ptr<MetadataQuery> m_query;
};
