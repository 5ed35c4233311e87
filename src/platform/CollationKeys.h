#pragma once

#include <QString>

#include <cstring>
#include <memory>
#include <vector>

struct UCollator;

// Collation keys of many texts under Text::standardCollator's rules, kept in a few large
// blocks: two texts compare as their keys do under strcmp. A key made by QCollator costs three
// small allocations and a comparison three indirections; the keys of a million names would be
// three million blocks that the heap keeps long after the sort. One object per thread.
class CollationKeys {
public:
    CollationKeys();
    ~CollationKeys();
    CollationKeys(CollationKeys&& other) noexcept;
    CollationKeys& operator=(CollationKeys&&) = delete;
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // The key of `text`, which stays where it is as long as this object.
    const char* add(const QString& text);

    static int compare(const char* left, const char* right) { return std::strcmp(left, right); }

private:
    // Room for at least `bytes` more at the end of the last block.
    char* room(size_t bytes);

    UCollator* m_collator = nullptr;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_size = 0;
};
