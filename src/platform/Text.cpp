#include "Text.h"

#include <QTextDocument>

namespace Text {

namespace {
// Blanks are the tab and the space separators (Zs). Line feeds, carriage returns, form
// feeds and the line and paragraph separators are line breaks, which a name keeps.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}
} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString extension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString baseName(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Pre-formatted, so blanks and line feeds stay as they were.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString sharedTail(const QString& text, qsizetype length)
{
    Q_ASSERT(length >= 0 && length <= text.size());
    // A shared copy whose view starts later: its characters still end with the text's closing
    // NUL, and a change to either string detaches it from the other as for any shared copy.
    QString tail = text;
    QString::DataPointer& data = tail.data_ptr();
    data.setBegin(data.data() + (text.size() - length));
    data.size = length;
    return tail;
}

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool equal(const QString& a, const QString& b)
{
    return a == b || nfc(a) == nfc(b);
}

QLocale standardCollationLocale()
{
    const QLocale locale = QLocale::system();
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QCollator standardCollator()
{
    QCollator collator(standardCollationLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace Text
