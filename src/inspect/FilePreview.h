#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class MediaPreview;
class QPlainTextEdit;

// The live preview of one file, shared by the preview pane and the preview panel: the file's
// picture, its first lines of text, or its large icon; a movie or a sound also gets a player,
// paused on the first frame, which takes the place of the still frame once it has loaded and
// gives it back when it cannot play the file. The icon shows at once; the content is read off
// the main thread, and a read that a newer file has overtaken is dropped unseen. Nothing plays
// by itself, and nothing in it takes the keyboard focus, so the window's keys (Space, the
// arrows) keep working while it shows text or a player.
class FilePreview : public QWidget {
    Q_OBJECT
public:
    enum class Shown { icon, image, text, media };

    // `pixels`: the longest side, in device-independent pixels, that pictures are read for.
    explicit FilePreview(int pixels, QWidget* parent = nullptr);
    ~FilePreview() override;

    // Shows `path` unless it is already the one shown.
    void setUrl(const QString& path);
    const QString& url() const { return m_url; }
    // Drops the content, abandons a read under way and stops the player, letting its file go;
    // the widget shows nothing until the next setUrl.
    void closePreview();

    Shown shown() const { return m_shown; }
    // Whether the content of the shown file is still being read.
    bool isReading() const { return m_reading; }
    QString shownText() const;
    // The player of the shown movie or sound, while it loads or plays; null otherwise.
    MediaPreview* media() const { return m_media; }

    static constexpr int kIconSize = 128;
    static constexpr qreal kCornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startReading();
    void abandonReading();
    void startPlayer();
    void dismissPlayer();

    int m_pixels;
    QString m_url;
    Shown m_shown = Shown::icon;
    QIcon m_icon;
    QImage m_image;
    QPlainTextEdit* m_text = nullptr;
    MediaPreview* m_media = nullptr;
    bool m_reading = false;
    // Raised for the read under way when it is overtaken or the widget goes.
    std::shared_ptr<std::atomic<bool>> m_cancel;
    quint64 m_generation = 0;
};
