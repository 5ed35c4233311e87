#include "CollationKeys.h"

#include "Text.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <utility>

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
    , m_bytes(std::move(other.m_bytes))
    , m_starts(std::move(other.m_starts))
{
}

void CollationKeys::reserve(size_t texts, qsizetype length)
{
    m_starts.reserve(m_starts.size() + texts);
    m_bytes.reserve(m_bytes.size() + qsizetype(texts) * (length + 8));
}

void CollationKeys::add(const QString& text)
{
    const qsizetype start = m_bytes.size();
    m_starts.push_back(quint32(start));
    if (!m_collator) {
        // Without the locale's rules, code-point order, which UTF-8 bytes keep.
        m_bytes.append(text.toUtf8());
        m_bytes.append('\0');
        return;
    }
    // A key is rarely longer than twice the text; a longer one is made again at its size.
    qsizetype room = 2 * text.size() + 16;
    for (;;) {
        m_bytes.resize(start + room);
        const int length = ucol_getSortKey(m_collator, reinterpret_cast<const UChar*>(text.constData()), int(text.size()),
                                           reinterpret_cast<uint8_t*>(m_bytes.data() + start), int(room));
        if (length <= 0) {
            // A text ICU refuses sorts first, as an empty one.
            m_bytes.resize(start);
            m_bytes.append('\0');
            return;
        }
        if (length <= room) {
            // The length counts the key's closing NUL.
            m_bytes.resize(start + length);
            return;
        }
        room = length;
    }
}
