/*
 * Keeps one shared floating tool window that previews, one at a time, the items a source hands it,
 * with a caption naming the file and its place in the list. shared() makes it on first use, and
 * exists() asks without making it. reloadData takes the source's count and shows the first item,
 * and present puts the panel on screen with the focus. The source sees the events before the
 * widget does; the arrow keys step through the items, and Escape closes the panel.
 */
#include "PreviewPanel.h"

#include "FilePreview.h"
#include "look/PageText.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 12;
constexpr int kCaptionSize = 13;
// Pictures are read for the largest the panel is likely to be drawn at.
constexpr int kPreviewPixels = 1200;

// A guarded pointer: once the panel is deleted it reads null, and shared() makes a new one.
QPointer<PreviewPanel>& instance()
{
    static QPointer<PreviewPanel> panel;
    return panel;
}

} // namespace

bool PreviewPanel::exists()
{
    return !instance().isNull();
}

PreviewPanel& PreviewPanel::shared()
{
    // Made without a parent, as its own top-level tool window.
    if (!instance())
        instance() = new PreviewPanel;
    return *instance();
}

PreviewPanel::PreviewPanel()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(u"previewPanel"_s);
    // A panel left open must neither keep the program running nor count as a browser window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kPadding);
    m_preview = new FilePreview(kPreviewPixels, this);
    column->addWidget(m_preview, 1);
    m_caption = PageText::label(QString(), kCaptionSize, QFont::DemiBold, false, this);
    m_caption->setObjectName(u"caption"_s);
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_caption);
}

void PreviewPanel::reloadData()
{
    // A negative count from the source counts as none, and so does having no source.
    m_count = m_source ? qMax(0, m_source->numberOfPreviewItems()) : 0;
    showItem(0);
}

void PreviewPanel::present()
{
    // Only a hidden panel is placed: centred over the active window, or in the primary screen's
    // free area when there is no such window or it is the panel itself. A visible panel stays
    // where it is.
    if (!isVisible()) {
        const QWidget* over = QApplication::activeWindow();
        QRect frame(QPoint(0, 0), size());
        if (over && over != this)
            frame.moveCenter(over->frameGeometry().center());
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    // The panel takes the keyboard focus so that its keys reach keyPressEvent; the preview inside
    // takes none.
    setFocus();
}

void PreviewPanel::showItem(int index)
{
    m_index = index;
    // With no items the preview lets its file go, and the caption and title are cleared; m_index
    // still keeps the index asked for.
    if (m_count == 0) {
        m_preview->closePreview();
        m_caption->clear();
        setWindowTitle(QString());
        return;
    }
    const QString path = m_source->previewItemAt(index);
    m_preview->setUrl(path);
    const QString name = Paths::fileName(path);
    setWindowTitle(name);
    // With several items the caption adds the position: the second of five reads "name  (2 / 5)".
    m_caption->setText(m_count > 1 ? name + u"  ("_s + QString::number(index + 1) + u" / "_s + QString::number(m_count) + u')' : name);
}

bool PreviewPanel::event(QEvent* event)
{
    // The source gets the first look at every event except the widget's destruction; whatever it
    // handles is accepted and goes no further, key presses included.
    if (m_source && event->type() != QEvent::Destroy && m_source->handle(event)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PreviewPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Shown again, the panel reloads its items and opens the file afresh. A hide the window
    // system made (a minimised desktop) is not a close.
    if (!event->spontaneous())
        m_preview->closePreview();
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // At either end an arrow does nothing, and the key is not passed on.
        if (m_index > 0)
            showItem(m_index - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (m_index + 1 < m_count)
            showItem(m_index + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
