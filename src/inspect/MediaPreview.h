#pragma once

#include <QString>
#include <QTimer>
#include <QVideoFrame>
#include <QWidget>

#include <chrono>
#include <functional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

// The player of one movie or sound inside a file preview. It opens the file paused, so a movie
// shows its first frame and nothing plays until the user presses play; once the file is loaded
// it offers play and pause, the position, the time and a mute switch. A file the player cannot
// open, or one that has not loaded when the time-out ends, fails: the player stops and lets the
// file go, and its owner shows the still frame or the icon instead. Without a sound device it
// plays silently. Nothing in it takes the keyboard focus. Main thread only.
class MediaPreview : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, ready, failed };

    static constexpr std::chrono::milliseconds kLoadTimeout{5000};

    // Opens `path`, which must be a regular file: the player opens it on the calling thread.
    MediaPreview(const QString& path, std::chrono::milliseconds timeout, QWidget* parent = nullptr);

    // Whether the system's player can decode anything at all: without its plug-ins the backend
    // cannot even make a player.
    static bool isAvailable();

    // Loads the system's player ahead of the first preview: its back end's libraries on a worker,
    // then the toolkit's side of it, which belongs to this thread, and runs `ready`. Once per
    // process; returns at once. Call it when the event loop is idle.
    static void warmUp(std::function<void()> ready = {});

    State state() const { return m_state; }
    // Whether a frame of a movie is drawn; a sound, or a movie still loading, draws none and
    // leaves what lies beneath it in view.
    bool showsFrame() const { return m_frame.isValid(); }
    // Stops playing and lets the player go without waiting on it: the player is deleted at once,
    // and the file let go with it, or, while the file is still loading, once its load has ended.
    // The preview shows what it showed, without its controls, until it is deleted. Not from
    // inside a signal of the player's.
    void release();

    static constexpr int kControlsHeight = 34;

Q_SIGNALS:
    void stateChanged(MediaPreview::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* controlButton(const QString& name);
    void mediaStatusChanged();
    void becomeReady();
    void fail();
    void showPosition(qint64 position);
    void showPlaybackState();
    void showMuted();
    QRect frameArea() const;

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoFrame m_frame;
    QWidget* m_controls = nullptr;
    QToolButton* m_playPause = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_time = nullptr;
    QToolButton* m_mute = nullptr;
    QTimer m_timeout;
    State m_state = State::loading;
};
