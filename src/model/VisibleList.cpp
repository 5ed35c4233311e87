/*
 * Builds whole or index-ordered views of a shared item list, compares them by shared storage
 * first, and numbers each new list from one process-wide counter.
 */
#include "VisibleList.h"

#include <algorithm>
#include <atomic>

VisibleList::VisibleList(QList<FileItem> items)
    : m_items(std::move(items))
{
}

VisibleList::VisibleList(QList<FileItem> items, QList<quint32> order)
    : m_items(std::move(items))
    , m_order(std::move(order))
    , m_inOrder(false)
{
}

bool VisibleList::isSharedWith(const VisibleList& other) const
{
    return m_items.constData() == other.m_items.constData() && m_items.size() == other.m_items.size()
        && m_inOrder == other.m_inOrder && m_order.constData() == other.m_order.constData()
        && m_order.size() == other.m_order.size();
}

bool VisibleList::operator==(const VisibleList& other) const
{
    // The same items in another order are unequal, because rows are compared through each list's
    // order.
    return isSharedWith(other) || (size() == other.size() && std::equal(begin(), end(), other.begin()));
}

quint64 VisibleList::nextSerial()
{
    // Lists are made on the pool and on the window's thread.
    static std::atomic<quint64> last{0};
    // fetch_add returns the old value, so serials start at 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
