/*
 * Builds breadcrumb buttons from a title alone, with an eliding look, and measures the narrowest
 * width that still shows the title's first grapheme before the ellipsis.
 */
#include "CrumbButton.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
SymbolButton::Look crumbLook()
{
    SymbolButton::Look look;
    // 13-pixel text padded by 3 above and below.
    look.frame = QSize(0, 22);
    look.titlePixels = 13;
    look.padding = 6;
    look.cornerRadius = 4;
    look.elides = true;
    return look;
}
} // namespace

CrumbButton::CrumbButton(const QString& title, std::function<void()> action, QWidget* parent)
    : SymbolButton(QString(), title, crumbLook(), parent)
{
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
}

int CrumbButton::leastReadableWidth() const
{
    // Grapheme boundaries keep a combined character, such as a letter with an accent mark, whole.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title());
    const qsizetype first = characters.toNextBoundary();
    // An empty or single-grapheme title has nothing to shorten, so its full width stands.
    if (first <= 0 || first >= title().size())
        return sizeHint().width();
    return std::min(sizeHint().width(), widthShowing(title().left(first) + u"…"_s));
}
