#pragma once

#include "model/FileItem.h"
#include "model/Place.h"
#include "model/TarrowState.h"

#include <QSet>
#include <QStringList>
#include <QtTest>

#include <memory>

// A window model on `folder` whose first listing has arrived, with `names` selected; none
// when the listing does not arrive. Header-only: the shared test library links no model.
inline std::unique_ptr<TarrowState> listedWindow(const QString& folder, const QStringList& names = {})
{
    auto state = std::make_unique<TarrowState>(Place::folder(folder));
    if (!QTest::qWaitFor([&state] { return !state->loading(); }))
        return nullptr;
    QSet<QString> selection;
    for (const QString& name : names)
        selection.insert(folder + QLatin1Char('/') + name);
    state->setSelection(selection);
    return state;
}

// The names of `items` (a list of items or a window's visible list), in their order.
template <typename Items>
QStringList namesOf(const Items& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name);
    return names;
}

// The names of `items`, sorted, for comparisons that do not depend on listing order.
template <typename Items>
QStringList sortedNames(const Items& items)
{
    QStringList names = namesOf(items);
    names.sort();
    return names;
}
