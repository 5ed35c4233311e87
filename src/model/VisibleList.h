#pragma once

#include "FileItem.h"

#include <QList>

#include <iterator>

// The items a window shows, in the order it shows them: the listed items, shared, and which
// of them are shown, by index. A second list of a huge folder's items would cost a 96-byte
// copy of each; an index costs four bytes. A plain value, shared when copied.
class VisibleList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = FileItem;
        using difference_type = qsizetype;
        using pointer = const FileItem*;
        using reference = const FileItem&;

        const_iterator() = default;
        const_iterator(const VisibleList* list, qsizetype row) : m_list(list), m_row(row) {}
        reference operator*() const { return m_list->at(m_row); }
        pointer operator->() const { return &m_list->at(m_row); }
        reference operator[](difference_type n) const { return m_list->at(m_row + n); }
        const_iterator& operator++() { ++m_row; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_row; return was; }
        const_iterator& operator--() { --m_row; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_row; return was; }
        const_iterator& operator+=(difference_type n) { m_row += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_row -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_row - b.m_row; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_row == b.m_row; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_row <=> b.m_row; }

    private:
        const VisibleList* m_list = nullptr;
        qsizetype m_row = 0;
    };

    VisibleList() = default;
    // Every item of `items`, in their own order.
    explicit VisibleList(QList<FileItem> items);
    // The items of `items` at the indexes `order`, in that order.
    VisibleList(QList<FileItem> items, QList<quint32> order);

    qsizetype size() const { return m_inOrder ? m_items.size() : m_order.size(); }
    bool isEmpty() const { return size() == 0; }
    const FileItem& at(qsizetype row) const { return m_items.at(itemIndex(row)); }
    const FileItem& first() const { return at(0); }
    // Where the item of `row` is in items().
    qsizetype itemIndex(qsizetype row) const { return m_inOrder ? row : qsizetype(m_order.at(row)); }
    // The listed items the rows show some of.
    const QList<FileItem>& items() const { return m_items; }
    // Whether both lists are one list, shared: then they are equal without a look at any item.
    bool isSharedWith(const VisibleList& other) const;
    // Which list this is: its copies share the number, a list made apart never does. A change
    // made to a list names the list by it, which keeps no list alive that the pool would free.
    quint64 serial() const { return m_serial; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The same items, all six values equal, in the same order.
    bool operator==(const VisibleList& other) const;

private:
    static quint64 nextSerial();

    QList<FileItem> m_items;
    QList<quint32> m_order;
    bool m_inOrder = true;
    quint64 m_serial = nextSerial();
};
