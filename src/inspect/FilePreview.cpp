/*
 * Shows a file in a rounded pane: its icon at once, then its text, an image or a media player once
 * a background read answers. setUrl drops the read and player under way, then startReading queues
 * PreviewReader::read on the thumbnails queue with a new cancel flag and generation number. The
 * result comes back on the main thread and is taken only if its generation is still the current
 * one. A playable file then gets a MediaPreview child, which switches the pane to media when ready
 * or is dismissed on failure, restoring what was shown before. closePreview and the destructor
 * drop the read and player in the same way.
 */
#include "FilePreview.h"

#include "MediaPreview.h"
#include "model/Icons.h"
#include "platform/PreviewReader.h"
#include "platform/Queues.h"
#include "platform/VolumeAdmission.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QtMath>

namespace {

constexpr int kTextMargin = 8;
constexpr int kTextPixelSize = 11;
// Ahead of the thumbnails of a scrolled grid: the pane shows what the user just picked.
constexpr int kReadPriority = 1;

qreal screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, one image pixel per point.
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

FilePreview::FilePreview(int pixels, QWidget* parent)
    : QWidget(parent)
    , m_pixels(pixels)
{
    setFocusPolicy(Qt::NoFocus);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setFrameShape(QFrame::NoFrame);
    // The text can be neither selected nor focused: the pane only shows it.
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kTextPixelSize);
    m_text->setFont(mono);
    m_text->document()->setDocumentMargin(kTextMargin);
    // Stays hidden until a read returns text.
    m_text->hide();
}

FilePreview::~FilePreview()
{
    abandonReading();
    dismissPlayer();
}

void FilePreview::setUrl(const QString& path)
{
    // The same path keeps the read or player already under way.
    if (path == m_url)
        return;
    abandonReading();
    dismissPlayer();
    m_url = path;
    // The icon shows until the read answers; it stays if the read gives nothing.
    m_shown = Shown::icon;
    m_image = QImage();
    m_text->clear();
    m_text->hide();
    m_icon = Icons::icon(path);
    startReading();
    update();
}

void FilePreview::closePreview()
{
    abandonReading();
    dismissPlayer();
    m_url.clear();
    m_shown = Shown::icon;
    m_icon = QIcon();
    m_image = QImage();
    m_text->clear();
    m_text->hide();
    update();
}

QString FilePreview::shownText() const
{
    return m_shown == Shown::text ? m_text->toPlainText() : QString();
}

void FilePreview::startReading()
{
    // A new flag for each read: the old one is already set by abandonReading, and the queued task
    // holds its own share of it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // abandonReading and the next read both bump this, so a late result of an earlier read no
    // longer matches and is dropped.
    const quint64 generation = ++m_generation;
    m_reading = true;
    const QPointer<QObject> self(this);
    const QString path = m_url;
    const int pixels = qCeil(m_pixels * screenScale());
    Queues::thumbnails().start(
        [self, cancel = m_cancel, generation, path, pixels] {
            std::optional<PreviewReader::Content> content;
            const VolumeAdmission admission(path, &Queues::thumbnails());
            // A read cancelled while still queued, or on a volume not admitted, does no reading
            // and leaves the content empty.
            if (!cancel->load() && admission.admitted())
                content = PreviewReader::read(path, pixels, *cancel);
            Queues::onMain(self, [self, generation, content = std::move(content)] {
                auto* preview = static_cast<FilePreview*>(self.data());
                if (generation != preview->m_generation)
                    return;
                preview->m_reading = false;
                // Text wins over an image; content with neither keeps the icon.
                if (content && content->isText) {
                    preview->m_shown = Shown::text;
                    preview->m_text->setPlainText(content->text);
                    preview->m_text->setGeometry(preview->rect());
                    preview->m_text->show();
                } else if (content && !content->image.isNull()) {
                    preview->m_shown = Shown::image;
                    preview->m_image = content->image;
                }
                // Only now that the file is known to be a regular one: the player opens it on
                // this thread, where a FIFO would block.
                if (content && content->isPlayable && MediaPreview::isAvailable())
                    preview->startPlayer();
                preview->update();
            });
        },
        kReadPriority);
}

void FilePreview::abandonReading()
{
    // Setting the flag tells a read in progress to stop; resetting only drops this widget's share.
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    ++m_generation;
    m_reading = false;
}

void FilePreview::startPlayer()
{
    // A child sized to the whole pane, drawn over what the pane paints.
    m_media = new MediaPreview(m_url, MediaPreview::kLoadTimeout, this);
    m_media->setGeometry(rect());
    m_media->show();
    // What the pane showed before the player (image or icon), returned to if the player fails.
    const Shown still = m_shown;
    const QPointer<MediaPreview> media(m_media);
    // Queued: a failing player is let go outside its own signal, and a player already
    // dismissed for another file is not listened to.
    connect(
        m_media, &MediaPreview::stateChanged, this,
        [this, media, still](MediaPreview::State state) {
            // `media` is null once the player is deleted, and differs from `m_media` once another
            // player replaced it.
            if (!media || media != m_media)
                return;
            if (state == MediaPreview::State::ready) {
                m_shown = Shown::media;
            } else if (state == MediaPreview::State::failed) {
                dismissPlayer();
                m_shown = still;
            }
            update();
        },
        Qt::QueuedConnection);
}

void FilePreview::dismissPlayer()
{
    if (!m_media)
        return;
    // Released and hidden at once, but deleted later from the event loop.
    m_media->release();
    m_media->hide();
    m_media->deleteLater();
    m_media = nullptr;
}

void FilePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_text->setGeometry(rect());
    if (m_media)
        m_media->setGeometry(rect());
    // The text view is a child widget, which painting cannot round: the mask clips it too.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The rounded outline becomes a polygon, so the mask's corners are stepped, not smooth.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void FilePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(outline, palette().base());
    if (m_url.isEmpty())
        return;
    // In the media state the still image, or else the icon, is painted behind the player widget.
    if ((m_shown == Shown::image || m_shown == Shown::media) && !m_image.isNull()) {
        // Read at the screen's scale: one image pixel per device pixel, shrunk further only
        // when the widget is smaller than the picture.
        QSizeF drawn = QSizeF(m_image.size()) / screenScale();
        if (drawn.width() > width() || drawn.height() > height())
            drawn.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), drawn);
        target.moveCenter(QRectF(rect()).center());
        painter.setClipPath(outline);
        painter.drawImage(target, m_image);
        return;
    }
    if (m_shown == Shown::icon || m_shown == Shown::media) {
        // The icon is at most kIconSize, smaller when the pane's shorter side is.
        const int side = qMin(kIconSize, qMin(width(), height()));
        QRect target(0, 0, side, side);
        target.moveCenter(rect().center());
        m_icon.paint(&painter, target);
    }
}
