/*
 * Works out the selection a click makes from the clicked item, the listed items in display order,
 * the current selection and the remembered anchor. The anchor always moves to the clicked item,
 * and the previous anchor is what a Shift click extends from.
 */
#include "SelectionClick.h"

#include <algorithm>

namespace SelectionClick {

QSet<QString> apply(const QString& url, const QList<QString>& urls, const QSet<QString>& current,
                    std::optional<QString>& anchor, bool command, bool shift)
{
    const std::optional<QString> previous = std::exchange(anchor, url);
    if (command) {
        QSet<QString> toggled = current;
        // remove returns false when the item was not selected, and then the item is added.
        if (!toggled.remove(url))
            toggled.insert(url);
        return toggled;
    }
    if (shift && previous) {
        const qsizetype from = urls.indexOf(*previous);
        // For example, with urls [a, b, c, d], anchor b and a click on d, the result is {b, c, d},
        // which replaces the current selection.
        const qsizetype to = from < 0 ? -1 : urls.indexOf(url);
        if (from >= 0 && to >= 0) {
            QSet<QString> run;
            run.reserve(std::abs(to - from) + 1);
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
                run.insert(urls.at(i));
            return run;
        }
    }
    // This is a plain click, or a Shift click whose previous anchor or clicked item is not listed.
    return {url};
}

} // namespace SelectionClick
