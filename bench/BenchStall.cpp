// `pelmora-bench hide N` and `pelmora-bench delete N`: the longest event-loop stall of a window
// while it writes a big change, driven through its own buttons as a user would;
// `pelmora-bench preview KB`: the same while the preview shows a text of one line of KB
// kilobytes. Run them with a display (QT_QPA_PLATFORM=xcb) to measure a real window.
#include "Bench.h"
#include "StallMeter.h"

#include "app/TarrowRoot.h"
#include "inspect/FilePreview.h"
#include "inspect/PropertiesWindows.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// After the files-changed notice the window still repaints and its folder reloads.
constexpr int kSettleMs = 500;

bool makeFile(const QByteArray& path)
{
    // O_EXCL refuses an existing name, so a leftover file fails the setup instead of being reused.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// Runs the event loop until files-changed is posted (or was posted already) and a little after,
// returning the milliseconds until the notice; `stallUntilPosted` gets the longest stall until
// then, before the window redraws for the change.
qint64 untilFilesChanged(bool& posted, const StallMeter& meter, qint64& stallUntilPosted)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    const auto connection = QObject::connect(&Notifications::shared(), &Notifications::filesChanged, &loop, [&] {
        posted = true;
        loop.quit();
    });
    // The caller's own connection may already have seen the notice during the click. In that case
    // there is nothing left to wait for, so the loop is skipped.
    if (!posted)
        loop.exec();
    QObject::disconnect(connection);
    const qint64 ms = timer.elapsed();
    // This is read before the settle wait, so the figure excludes the redraw and reload that
    // follow the notice.
    stallUntilPosted = meter.worstStallMs();
    // The same loop is reused for a fixed settle of kSettleMs, and the stall_max_ms the caller
    // reads afterwards includes it.
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ms;
}

int hide(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench hide N\n");
        return 2;
    }
    QTemporaryDir folder;
    QStringList urls;
    urls.reserve(count);
    for (int n = 0; n < count; ++n) {
        const QString path = Paths::child(folder.path(), u"arquivo %1.txt"_s.arg(n, 6, 10, QLatin1Char('0')));
        if (!makeFile(Paths::encoded(path)))
            return 1;
        urls.append(path);
    }
    // The same sorted list is given to both show() and window().
    urls.sort();
    PropertiesWindows::shared().show(urls);
    QDialog* window = PropertiesWindows::shared().window(urls);
    auto* hidden = window->findChild<QCheckBox*>(u"hidden"_s);
    auto* apply = window->findChild<QPushButton*>(u"apply"_s);
    QElapsedTimer shown;
    shown.start();
    // Half a second of events lets the window finish appearing before anything is measured.
    while (shown.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Only the check box changes before the meter starts; the write itself begins with the Apply
    // click.
    hidden->click();
    QCoreApplication::processEvents();

    bool posted = false;
    // The connection is made before the click so that a notice emitted during apply->click()
    // itself is not missed; untilFilesChanged then returns without waiting.
    const auto note = QObject::connect(&Notifications::shared(), &Notifications::filesChanged, [&posted] { posted = true; });
    StallMeter meter;
    apply->click();
    qint64 stallUntilWritten = 0;
    const qint64 ms = untilFilesChanged(posted, meter, stallUntilWritten);
    QObject::disconnect(note);
    // listed counts the lines of the folder's .hidden file, and is zero when that file cannot be
    // read.
    const QByteArray list = [&] {
        QFile file(Paths::child(folder.path(), u".hidden"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    std::printf("hide items=%d ms=%lld stall_max_ms=%lld stall_until_written_ms=%lld listed=%lld\n", count,
                static_cast<long long>(ms), static_cast<long long>(meter.worstStallMs()),
                static_cast<long long>(stallUntilWritten), static_cast<long long>(list.count('\n')));
    window->close();
    return 0;
}

// `files` empty files under `top`, a thousand to a folder.
bool makeTree(const QString& top, int files)
{
    // Files go a thousand to a folder, so n=2500 is created as pasta 0002/arquivo 2500. A folder
    // is made each time n reaches a multiple of 1000, and a failed mkdir ends the setup.
    constexpr int kFilesPerFolder = 1000;
    if (!QDir().mkpath(top))
        return false;
    for (int n = 0; n < files; ++n) {
        const QString folder = Paths::child(top, u"pasta %1"_s.arg(n / kFilesPerFolder, 4, 10, QLatin1Char('0')));
        if (n % kFilesPerFolder == 0 && !QDir().mkdir(folder))
            return false;
        if (!makeFile(Paths::encoded(Paths::child(folder, u"arquivo %1"_s.arg(n)))))
            return false;
    }
    return true;
}

int remove(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench delete N\n");
        return 2;
    }
    // A throwaway config home keeps the run's settings out of the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QTemporaryDir folder;
    const QString tree = Paths::child(folder.path(), u"árvore"_s);
    if (!makeTree(tree, count))
        return 1;
    TarrowState state(Place::folder(folder.path()));
    TarrowRoot root(&state);
    root.resize(1120, 700);
    root.show();
    Bench::waitForListing(state);
    state.setSelection({tree});
    // Once events are processed, the deletion leaves a QMessageBox under the window. Its button
    // with the destructive role is the one clicked to confirm.
    state.deleteSelection(true);
    QCoreApplication::processEvents();
    auto* box = root.findChild<QMessageBox*>();
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            confirm = button;
    }
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    bool posted = false;
    const auto note = QObject::connect(&Notifications::shared(), &Notifications::filesChanged, [&posted] { posted = true; });
    StallMeter meter;
    // Timing starts at the confirmation, so the dialog and the settle before it are not counted.
    confirm->click();
    qint64 stallUntilRemoved = 0;
    const qint64 ms = untilFilesChanged(posted, meter, stallUntilRemoved);
    QObject::disconnect(note);
    // gone is 1 when the tree's top folder no longer exists.
    std::printf("delete files=%d ms=%lld stall_max_ms=%lld stall_until_removed_ms=%lld gone=%d\n", count,
                static_cast<long long>(ms), static_cast<long long>(meter.worstStallMs()),
                static_cast<long long>(stallUntilRemoved), QFile::exists(tree) ? 0 : 1);
    return 0;
}

int preview(const QStringList& arguments)
{
    const int kilobytes = arguments.value(0).toInt();
    if (kilobytes <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench preview KB\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString file = Paths::child(folder.path(), u"uma linha.txt"_s);
    {
        QFile out(file);
        // The file is one line of KB×1024 'x' bytes with no newline, so KB=64 writes 65536 bytes.
        // A short write ends the run with code 1.
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(kilobytes * 1024, 'x')) != kilobytes * 1024)
            return 1;
    }
    // The pane's preview: its column's width less the padding, 280 high.
    FilePreview shown(280);
    shown.resize(276, 280);
    shown.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    StallMeter meter;
    QElapsedTimer timer;
    timer.start();
    shown.setUrl(file);
    // WaitForMoreEvents blocks until events arrive, so the loop does not spin while the read goes
    // on. ms stops when isReading() turns false.
    while (shown.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = timer.elapsed();
    // A second settle after the read lets the shown text lay out and paint, and its stalls count
    // in stall_max_ms.
    settle.restart();
    while (settle.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // shown_chars is the length of the text the preview ended up showing.
    std::printf("preview kb=%d ms=%lld stall_max_ms=%lld shown_chars=%lld\n", kilobytes, static_cast<long long>(ms),
                static_cast<long long>(meter.worstStallMs()), static_cast<long long>(shown.shownText().size()));
    return 0;
}

const Bench::Registrar hideRegistrar("hide", "N", hide);
const Bench::Registrar previewRegistrar("preview", "KB", preview);
// The delete command is registered with remove() as its function.
const Bench::Registrar deleteRegistrar("delete", "N", remove);

} // namespace
