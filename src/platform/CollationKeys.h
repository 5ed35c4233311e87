#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

struct UCollator;

// Collation keys of many texts under Text::standardCollator's rules, all in one buffer: two
// texts compare as their keys do under strcmp. A key made by QCollator costs three small
// allocations and a comparison three indirections; the keys of a million names would be three
// million blocks that the heap keeps long after the sort. One object per thread.
class CollationKeys {
public:
    CollationKeys();
    ~CollationKeys();
    CollationKeys(CollationKeys&& other) noexcept;
    CollationKeys& operator=(CollationKeys&&) = delete;
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // Room for about `texts` more keys of about `length` characters each.
    void reserve(size_t texts, qsizetype length);
    // Makes the key of `text`, the next index.
    void add(const QString& text);
    size_t size() const { return m_starts.size(); }
    // The key of the text added `index`-th; valid until the next add.
    const char* at(size_t index) const { return m_bytes.constData() + m_starts[index]; }

    static int compare(const char* left, const char* right) { return std::strcmp(left, right); }

private:
    UCollator* m_collator = nullptr;
    QByteArray m_bytes;
    // Where each key starts: a buffer holds the keys of one run of names, far below 4 GiB.
    std::vector<quint32> m_starts;
};
