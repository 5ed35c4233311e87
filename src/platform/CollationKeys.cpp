#include "CollationKeys.h"

#include "Text.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <utility>

namespace {
// Keys go in blocks of this size: the keys of a million names are a few dozen allocations.
constexpr size_t kBlockSize = 1 << 20;
} // namespace

CollationKeys::CollationKeys()
{
    // The settings QCollator applies for Text::standardCollator, so that keys order texts as
    // its compare() does: normalized, case ignored (secondary strength), digits as numbers.
    QString name = Text::standardCollationLocale().bcp47Name();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(name.toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        m_collator = nullptr;
        return;
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
}

CollationKeys::~CollationKeys()
{
    if (m_collator)
        ucol_close(m_collator);
}

CollationKeys::CollationKeys(CollationKeys&& other) noexcept
    : m_collator(std::exchange(other.m_collator, nullptr))
    , m_blocks(std::move(other.m_blocks))
    , m_used(std::exchange(other.m_used, 0))
    , m_size(std::exchange(other.m_size, 0))
{
}

char* CollationKeys::room(size_t bytes)
{
    if (m_blocks.empty() || m_used + bytes > m_size) {
        m_size = std::max(bytes, kBlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_size));
        m_used = 0;
    }
    return m_blocks.back().get() + m_used;
}

const char* CollationKeys::add(const QString& text)
{
    if (!m_collator) {
        // Without the locale's rules, code-point order, which UTF-8 bytes keep.
        const QByteArray bytes = text.toUtf8();
        char* key = room(size_t(bytes.size()) + 1);
        std::memcpy(key, bytes.constData(), size_t(bytes.size()) + 1);
        m_used += size_t(bytes.size()) + 1;
        return key;
    }
    // A key is rarely longer than twice the text; a longer one is made again at its size.
    size_t length = 2 * size_t(text.size()) + 16;
    for (;;) {
        char* key = room(length);
        const int made = ucol_getSortKey(m_collator, reinterpret_cast<const UChar*>(text.constData()), int(text.size()),
                                         reinterpret_cast<uint8_t*>(key), int(length));
        if (made <= 0) {
            // A text ICU refuses sorts first, as an empty one.
            key[0] = '\0';
            m_used += 1;
            return key;
        }
        if (size_t(made) <= length) {
            // The length counts the key's closing NUL.
            m_used += size_t(made);
            return key;
        }
        length = size_t(made);
    }
}
