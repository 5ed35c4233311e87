#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "inspect/FilePreview.h"
#include "inspect/MediaPreview.h"
#include "inspect/PreviewPanel.h"

#include <QDataStream>
#include <QFile>
#include <QMediaPlayer>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Loading takes the backend a few hundred milliseconds, more on a loaded machine.
constexpr int kWait = 20000;

// One second of a quiet tone as 16-bit mono PCM at 8 kHz.
QByteArray wave()
{
    constexpr quint32 rate = 8000;
    QByteArray samples;
    QDataStream pcm(&samples, QIODevice::WriteOnly);
    pcm.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < rate; ++i)
        pcm << qint16((i / 8) % 2 ? 1000 : -1000);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return bytes;
}

QMediaPlayer* playerOf(const MediaPreview* media)
{
    return media->findChild<QMediaPlayer*>();
}

class StubSource : public PreviewPanel::Source {
public:
    QString path;
    int numberOfPreviewItems() override { return 1; }
    QString previewItemAt(int) override { return path; }
    bool handle(QEvent*) override { return false; }
};

} // namespace

class MediaPreviewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_movie;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!MediaPreview::isAvailable())
            QSKIP("the media backend has no decoders here (its GStreamer plug-ins are missing)");
        TestFiles::write(path(u"tone.wav"_s), wave());
        TestFiles::write(path(u"broken.mp4"_s), QByteArray(4096, 'x'));
        TestFiles::write(path(u"empty.mp4"_s), {});
        TestFiles::write(path(u"garbage.mkv"_s), QByteArray(50000, '\x5a'));
        TestFiles::write(path(u"note.txt"_s), "words\n");
        const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        if (ffmpeg.isEmpty())
            return;
        QProcess make;
        make.start(ffmpeg, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=duration=2:size=160x120:rate=10"_s,
                            u"-pix_fmt"_s, u"yuv420p"_s, path(u"clip.mp4"_s)});
        if (make.waitForFinished(30000) && make.exitCode() == 0)
            m_movie = path(u"clip.mp4"_s);
        if (!m_movie.isEmpty())
            TestFiles::write(path(u"cut.mp4"_s), TestFiles::read(m_movie).left(3000));
    }

    // A sound loads paused, with its controls and no picture of its own.
    void soundOpensPausedWithItsControls()
    {
        MediaPreview media(path(u"tone.wav"_s), MediaPreview::kLoadTimeout);
        media.resize(300, 200);
        media.show();
        QTRY_COMPARE_WITH_TIMEOUT(media.state(), MediaPreview::State::ready, kWait);
        QCOMPARE(playerOf(&media)->playbackState(), QMediaPlayer::PausedState);
        QVERIFY(media.findChild<QWidget*>(u"mediaControls"_s)->isVisible());
        QVERIFY(!media.showsFrame());
    }

    // A movie shows its first frame and stays there until play is pressed; with no sound
    // device it then plays silently.
    void movieShowsItsFirstFrameWithoutPlaying()
    {
        if (m_movie.isEmpty())
            QSKIP("ffmpeg is not installed to make a movie");
        MediaPreview media(m_movie, MediaPreview::kLoadTimeout);
        media.resize(300, 200);
        media.show();
        QTRY_COMPARE_WITH_TIMEOUT(media.state(), MediaPreview::State::ready, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(media.showsFrame(), kWait);
        QMediaPlayer* player = playerOf(&media);
        const qint64 first = player->position();
        QTest::qWait(400);
        QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
        QCOMPARE(player->position(), first);
        media.findChild<QToolButton*>(u"playPause"_s)->click();
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > first, kWait);
        const QPointer<QMediaPlayer> released(player);
        media.release();
        QVERIFY(!released);
        // Nothing of the preview needs the player any more.
        media.findChild<QToolButton*>(u"playPause"_s)->click();
        media.setPalette(QPalette(Qt::darkGray));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("a file the player cannot read") << u"broken.mp4"_s << int(MediaPreview::kLoadTimeout.count());
        QTest::newRow("a load slower than the time-out") << u"tone.wav"_s << 1;
    }

    // Failing is said once, and leaves no controls behind.
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(int, timeoutMs);
        MediaPreview media(path(name), std::chrono::milliseconds(timeoutMs));
        QSignalSpy changes(&media, &MediaPreview::stateChanged);
        media.show();
        QTRY_COMPARE_WITH_TIMEOUT(media.state(), MediaPreview::State::failed, kWait);
        QTest::qWait(300);
        QCOMPARE(changes.size(), 1);
        QVERIFY(!media.findChild<QWidget*>(u"mediaControls"_s)->isVisible());
        QVERIFY(!media.showsFrame());
    }

    void aFailedPlayerIsLetGoWithoutAStop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an empty movie") << u"empty.mp4"_s;
        QTest::newRow("a movie of no known format") << u"broken.mp4"_s;
        QTest::newRow("garbage in a matroska name") << u"garbage.mkv"_s;
        QTest::newRow("a cut movie") << u"cut.mp4"_s;
    }
    // The system's player, asked to stop a pipeline that failed, waits on this thread for a
    // state the pipeline never reaches: the player is let go without that stop, the file with it.
    void aFailedPlayerIsLetGoWithoutAStop()
    {
        QFETCH(QString, name);
        if (!QFile::exists(path(name)))
            QSKIP("ffmpeg is not installed to make a movie");
        MediaPreview media(path(name), MediaPreview::kLoadTimeout);
        media.show();
        QTRY_COMPARE_WITH_TIMEOUT(media.state(), MediaPreview::State::failed, kWait);
        const QPointer<QMediaPlayer> player = playerOf(&media);
        QVERIFY(player);
        QSignalSpy states(player.data(), &QMediaPlayer::playbackStateChanged);
        media.release();
        QVERIFY(!player);
        QCOMPARE(states.size(), 0);
    }

    // Deleting a player while it reads its file would wait for the threads reading it: the
    // player is kept until its load has ended, then goes by itself, never stopped.
    void aPlayerLetGoWhileLoadingGoesOnceLoaded()
    {
        MediaPreview media(path(u"tone.wav"_s), MediaPreview::kLoadTimeout);
        const QPointer<QMediaPlayer> player = playerOf(&media);
        QCOMPARE(player->mediaStatus(), QMediaPlayer::LoadingMedia);
        QSignalSpy states(player.data(), &QMediaPlayer::playbackStateChanged);
        media.release();
        QVERIFY(!media.findChild<QMediaPlayer*>());
        QTRY_VERIFY_WITH_TIMEOUT(!player, kWait);
        QVERIFY(!states.contains(QVariantList{QVariant::fromValue(QMediaPlayer::StoppedState)}));
        QCOMPARE(media.state(), MediaPreview::State::loading);
    }

    // The preview hands a sound to a player and lets the player go when it moves on to
    // another file; a file the player cannot read falls back to the icon.
    void previewPlaysAndLetsGo()
    {
        FilePreview preview(280);
        preview.resize(280, 280);
        preview.show();
        preview.setUrl(path(u"tone.wav"_s));
        QTRY_COMPARE_WITH_TIMEOUT(preview.shown(), FilePreview::Shown::media, kWait);
        const QPointer<MediaPreview> media = preview.media();
        QVERIFY(media);
        const QPointer<QMediaPlayer> player = playerOf(media);
        preview.setUrl(path(u"note.txt"_s));
        QVERIFY(!preview.media());
        QVERIFY(!player);
        QTRY_VERIFY(!media);

        preview.setUrl(path(u"broken.mp4"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isReading() && !preview.media(), kWait);
        QCOMPARE(preview.shown(), FilePreview::Shown::icon);
    }

    // A closed panel plays nothing on: it lets its file go, and shows it afresh when opened.
    void closingThePanelLetsTheFileGo()
    {
        StubSource source;
        source.path = path(u"tone.wav"_s);
        PreviewPanel& panel = PreviewPanel::shared();
        panel.setSource(&source);
        panel.reloadData();
        panel.present();
        QTRY_COMPARE_WITH_TIMEOUT(panel.preview()->shown(), FilePreview::Shown::media, kWait);
        const QPointer<QMediaPlayer> player = playerOf(panel.preview()->media());
        panel.close();
        QVERIFY(!panel.preview()->media());
        QVERIFY(!player);
        panel.reloadData();
        panel.present();
        QTRY_COMPARE_WITH_TIMEOUT(panel.preview()->shown(), FilePreview::Shown::media, kWait);
        panel.close();
        panel.setSource(nullptr);
    }
};

PELMORA_WIDGETS_TEST_MAIN(MediaPreviewTest)
#include "tst_mediapreview.moc"
