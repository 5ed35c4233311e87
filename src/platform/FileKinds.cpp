#include "FileKinds.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {
// The glob patterns of the system's MIME database, from the text files beside the database
// that the toolkit reads (loading every type through the toolkit would cost far more).
QStringList globPatterns()
{
    QStringList patterns;
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Lines read "weight:type:pattern" with optional flags after one more ":".
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3)
                patterns.append(QString::fromUtf8(fields.at(2)));
        }
    }
    return patterns;
}

// One expression for every pattern that is not a plain "*.ext": a name it matches may get a
// kind that its extension alone does not decide. None when the patterns cannot be known.
const std::optional<QRegularExpression>& irregularPatterns()
{
    static const std::optional<QRegularExpression> expression = []() -> std::optional<QRegularExpression> {
        const QStringList patterns = globPatterns();
        if (patterns.isEmpty())
            return std::nullopt;
        const QRegularExpression plainSuffix(QStringLiteral("^\\*\\.[^*?\\[]+$"));
        QStringList alternatives;
        for (const QString& pattern : patterns) {
            if (!plainSuffix.match(pattern).hasMatch())
                alternatives.append(QRegularExpression::wildcardToRegularExpression(
                    pattern, QRegularExpression::UnanchoredWildcardConversion));
        }
        alternatives.removeDuplicates();
        alternatives.append(QStringLiteral("(?!)"));
        QRegularExpression combined(QStringLiteral("^(?:") + alternatives.join(QLatin1Char('|')) + QStringLiteral(")$"),
                                    QRegularExpression::CaseInsensitiveOption);
        combined.optimize();
        return combined;
    }();
    return expression;
}
} // namespace

QString FileKinds::of(const QString& name)
{
    const auto describe = [this](const QString& fileName) {
        return m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment();
    };
    const std::optional<QRegularExpression>& irregular = irregularPatterns();
    if (!irregular || irregular->match(name).hasMatch())
        return describe(name);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString key = dot < 0 ? QString() : name.mid(dot);
    auto found = m_bySuffix.constFind(key);
    if (found == m_bySuffix.constEnd())
        found = m_bySuffix.insert(key, describe(name));
    return *found;
}
