/*
 * Keeps one FrameSaver per name in a static table. The saver is a child of the window it watches,
 * filters that window's move, resize and close events, and writes its geometry to Settings. Moves
 * and resizes of a visible window restart a 250 ms single-shot timer, so only the settled frame is
 * written. Closing writes at once and frees the name. take creates a saver for a free name, and
 * handOver reparents the saver and saves immediately.
 */
#include "FrameAutosave.h"

#include "platform/Settings.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace FrameAutosave {

namespace {

// A drag or a live resize sends a stream of events; the frame is written once it settles.
constexpr int kSaveDelayMs = 250;

// Watches the holder of one name and writes its frame under that name.
class FrameSaver : public QObject {
public:
    FrameSaver(QWidget* window, const QString& name)
        : QObject(window)
        , m_window(window)
        , m_name(name)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kSaveDelayMs);
        connect(&m_timer, &QTimer::timeout, this, &FrameSaver::save);
        window->installEventFilter(this);
    }

    QWidget* window() const { return m_window; }

    void moveTo(QWidget* window)
    {
        // Reparenting ties the saver's lifetime to the new window, so closing the old window no
        // longer deletes it.
        m_window->removeEventFilter(this);
        setParent(window);
        m_window = window;
        window->installEventFilter(this);
        save();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window->isVisible())
                m_timer.start();
            break;
        case QEvent::Close:
            save();
            release();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void save()
    {
        m_timer.stop();
        Settings::setValue(m_name, m_window->saveGeometry());
    }

    void release();

    QWidget* m_window = nullptr;
    QString m_name;
    QTimer m_timer;
};

// The saver of each name held; it goes with its window.
QHash<QString, QPointer<FrameSaver>>& holders()
{
    static QHash<QString, QPointer<FrameSaver>> table;
    return table;
}

void FrameSaver::release()
{
    m_window->removeEventFilter(this);
    // The entry is removed only while it still points here, so releasing this saver never drops
    // another saver registered under the same name.
    if (holders().value(m_name) == this)
        holders().remove(m_name);
    deleteLater();
}

} // namespace

bool restore(QWidget* window, const QString& name)
{
    const QByteArray frame = Settings::value(name).toByteArray();
    return !frame.isEmpty() && window->restoreGeometry(frame);
}

bool take(QWidget* window, const QString& name)
{
    QPointer<FrameSaver>& holder = holders()[name];
    // A QPointer nulled by its saver's deletion leaves the name free; otherwise the name counts as
    // the caller's only when it already holds it.
    if (holder)
        return holder->window() == window;
    holder = new FrameSaver(window, name);
    return true;
}

bool handOver(QWidget* from, QWidget* to, const QString& name)
{
    FrameSaver* holder = holders().value(name);
    if (!holder || holder->window() != from)
        return false;
    holder->moveTo(to);
    return true;
}

} // namespace FrameAutosave
