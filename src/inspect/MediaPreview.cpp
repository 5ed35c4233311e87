#include "MediaPreview.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "platform/MediaBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kControlsMargin = 6;
constexpr int kControlsSpacing = 4;
constexpr int kButtonIcon = 16;

// "m:ss", or "h:mm:ss" from an hour on: the clock of a player, the same in every language.
QString clock(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const QString secondsOfMinute = QString::number(seconds % 60).rightJustified(2, u'0');
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + secondsOfMinute;
    return QString::number(seconds / 3600) + u':' + QString::number(seconds / 60 % 60).rightJustified(2, u'0') + u':'
        + secondsOfMinute;
}

// Deletes a player that no preview shows any more, never stopping it first: a stop, and the stop
// a change of source makes, waits on this thread for the pipeline to settle in its paused state,
// a whole second for a file that failed to load. Deleting shuts the pipeline down at once, except
// while the file is `loading`: the deletion then waits for the threads reading it, which a file
// of garbage keeps busy for a good tenth of a second. Such a player is kept until its load ends,
// at most as long as a load may take, and never past the application.
void letGo(QMediaPlayer* player, bool loading)
{
    if (!loading) {
        delete player;
        return;
    }
    player->setParent(QCoreApplication::instance());
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::LoadingMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, &QObject::deleteLater);
    QTimer::singleShot(MediaPreview::kLoadTimeout, player, &QObject::deleteLater);
}

} // namespace

bool MediaPreview::isAvailable()
{
    static const bool available = !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
    return available;
}

void MediaPreview::warmUp(std::function<void()> ready)
{
    MediaBackend::load([ready = std::move(ready)] {
        // Each of these is made once per process, by the first player or the first frame drawn,
        // and only on this thread: the toolkit's back end (found with the formats), its list of
        // sound devices, and the frame conversion's graphics context and shaders, for the
        // format the software decoders hand over.
        isAvailable();
        QMediaDevices::defaultAudioOutput();
        QVideoFrame frame(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_YUV420P));
        if (frame.map(QVideoFrame::WriteOnly)) {
            for (int plane = 0; plane < frame.planeCount(); ++plane)
                std::memset(frame.bits(plane), 0, size_t(frame.mappedBytes(plane)));
            frame.unmap();
            frame.toImage();
        }
        if (ready)
            ready();
    });
}

MediaPreview::MediaPreview(const QString& path, std::chrono::milliseconds timeout, QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    m_controls = new QWidget(this);
    m_controls->setObjectName(u"mediaControls"_s);
    m_controls->setFixedHeight(kControlsHeight);
    m_controls->setAutoFillBackground(true);
    m_controls->setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(kControlsMargin, 0, kControlsMargin, 0);
    row->setSpacing(kControlsSpacing);
    m_playPause = controlButton(u"playPause"_s);
    row->addWidget(m_playPause);
    m_position = new QSlider(Qt::Horizontal, m_controls);
    m_position->setObjectName(u"position"_s);
    m_position->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_position, 1);
    m_time = new QLabel(m_controls);
    m_time->setObjectName(u"time"_s);
    m_time->setTextFormat(Qt::PlainText);
    row->addWidget(m_time);
    m_mute = controlButton(u"mute"_s);
    row->addWidget(m_mute);
    column->addWidget(m_controls);
    m_controls->hide();

    m_player = new QMediaPlayer(this);
    // The player's outputs go with it when it is let go. Without a sound device the output has
    // nowhere to go, and the movie plays silently.
    m_audio = new QAudioOutput(m_player);
    m_player->setAudioOutput(m_audio);
    auto* sink = new QVideoSink(m_player);
    m_player->setVideoSink(sink);

    connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // A stopped pipeline hands over an empty frame: the last picture stays in view.
        if (!frame.isValid() || m_state == State::failed)
            return;
        m_frame = frame;
        update(frameArea());
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPreview::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MediaPreview::fail);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_position->setRange(0, int(qMin<qint64>(duration, INT_MAX)));
        showPosition(m_player->position());
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPreview::showPosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPreview::showPlaybackState);
    connect(m_audio, &QAudioOutput::mutedChanged, this, &MediaPreview::showMuted);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (m_audio)
            m_audio->setMuted(!m_audio->isMuted());
    });
    // After a drag or a click on the groove the slider's position is where the user put it,
    // before it becomes the value.
    connect(m_position, &QSlider::actionTriggered, this, [this] {
        if (m_player)
            m_player->setPosition(m_position->sliderPosition());
    });
    showPlaybackState();
    showMuted();

    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &MediaPreview::fail);
    m_timeout.start(timeout);
    m_player->setSource(QUrl::fromLocalFile(path));
    // Paused rather than stopped: the movie is decoded up to its first frame and shows it.
    m_player->pause();
}

QToolButton* MediaPreview::controlButton(const QString& name)
{
    auto* button = new QToolButton(m_controls);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kButtonIcon, kButtonIcon));
    return button;
}

void MediaPreview::mediaStatusChanged()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (m_state == State::loading)
            becomeReady();
        break;
    case QMediaPlayer::InvalidMedia:
        fail();
        break;
    default:
        break;
    }
}

void MediaPreview::becomeReady()
{
    m_timeout.stop();
    m_state = State::ready;
    m_controls->show();
    Q_EMIT stateChanged(m_state);
}

void MediaPreview::fail()
{
    if (m_state == State::failed)
        return;
    m_timeout.stop();
    m_state = State::failed;
    m_frame = QVideoFrame();
    m_controls->hide();
    update();
    Q_EMIT stateChanged(m_state);
}

void MediaPreview::release()
{
    m_timeout.stop();
    if (!m_player)
        return;
    QMediaPlayer* player = std::exchange(m_player, nullptr);
    m_audio = nullptr;
    m_controls->hide();
    // Nothing of it reaches this preview any more, its frames included.
    for (QObject* part : QObjectList{player} + player->children())
        part->disconnect(this);
    letGo(player, m_state == State::loading);
}

void MediaPreview::showPosition(qint64 position)
{
    if (!m_position->isSliderDown())
        m_position->setValue(int(qMin<qint64>(position, INT_MAX)));
    m_time->setText(clock(position) + u" / "_s + clock(m_player->duration()));
}

void MediaPreview::showPlaybackState()
{
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playPause->setIcon(symbolImage(playing ? u"pause.fill"_s : u"play.fill"_s, PlatformColours::primary(palette())));
}

void MediaPreview::showMuted()
{
    m_mute->setIcon(symbolImage(m_audio && m_audio->isMuted() ? u"speaker.slash.fill"_s : u"speaker.wave.2.fill"_s,
                                PlatformColours::primary(palette())));
}

void MediaPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols are tinted when set: a new appearance sets them again.
    if (event->type() == QEvent::PaletteChange) {
        showPlaybackState();
        showMuted();
    }
}

QRect MediaPreview::frameArea() const
{
    QRect area = rect();
    if (m_controls->isVisible())
        area.setBottom(m_controls->geometry().top() - 1);
    return area;
}

void MediaPreview::paintEvent(QPaintEvent*)
{
    if (!m_frame.isValid())
        return;
    // On the preview's own background, as a picture is drawn.
    const QRect area = frameArea();
    QPainter painter(this);
    painter.fillRect(area, palette().base());
    QRectF target(QPointF(0, 0), QSizeF(m_frame.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio));
    target.moveCenter(QRectF(area).center());
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::IgnoreAspectRatio;
    m_frame.paint(&painter, target, options);
}
