#pragma once

#include <QString>

#include <string>

// A file-name pattern matched the way the search box means it: ignoring case and accents,
// with "*" standing for any run of characters and "?" for any one character; every other
// character, "[" and "\" included, stands for itself. Both sides are folded alike
// (decomposed, non-spacing marks dropped, case folded), so "rel" finds "Relatório.pdf" and
// "RÉLEVÉ.doc". Immutable; safe to share between threads.
class NameMatcher {
public:
    explicit NameMatcher(const QString& pattern);

    bool matches(const QString& name) const;
    // The walker's form: the name's bytes as the file system holds them (UTF-8).
    bool matches(const char* name, size_t length) const;

    static QString fold(const QString& text);

private:
    std::u32string m_pattern;
};
