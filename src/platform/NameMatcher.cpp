#include "NameMatcher.h"

#include <QList>

namespace {

constexpr char32_t anyRun = U'*';
constexpr char32_t anyOne = U'?';
// Enough for any single file name (255 bytes on Linux file systems) in the ASCII fast path.
constexpr size_t kAsciiBufferSize = 512;

// Classic wildcard matching with a single backtrack point: on a mismatch the last "*" takes
// one more character. Linear enough for file names and without recursion.
template <typename Char>
bool globMatch(const std::u32string& pattern, const Char* name, size_t length)
{
    const size_t patternLength = pattern.size();
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::u32string::npos;
    size_t starN = 0;
    while (n < length) {
        if (p < patternLength && pattern[p] == anyRun) {
            starP = p++;
            starN = n;
        } else if (p < patternLength && (pattern[p] == anyOne || pattern[p] == static_cast<char32_t>(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == anyRun)
        ++p;
    return p == patternLength;
}

} // namespace

NameMatcher::NameMatcher(const QString& pattern)
{
    const QList<uint> points = fold(pattern).toUcs4();
    m_pattern.assign(points.begin(), points.end());
}

QString NameMatcher::fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

bool NameMatcher::matches(const QString& name) const
{
    const QList<uint> points = fold(name).toUcs4();
    return globMatch(m_pattern, points.constData(), points.size());
}

bool NameMatcher::matches(const char* name, size_t length) const
{
    // Most names are plain ASCII: for them folding is lower-casing, and decoding, normalising
    // and case folding through QString would cost more than the whole directory read.
    if (length < kAsciiBufferSize) {
        unsigned char lowered[kAsciiBufferSize];
        bool ascii = true;
        for (size_t i = 0; i < length && ascii; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            ascii = c < 0x80;
            lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
        }
        if (ascii)
            return globMatch(m_pattern, lowered, length);
    }
    return matches(QString::fromUtf8(name, static_cast<qsizetype>(length)));
}
