#include "TarrowApp.h"

#include "FileManagerService.h"
#include "IconImageDialog.h"
#include "MenuCommands.h"
#include "OpenRequestChannel.h"
#include "PlatformText.h"
#include "ProgressWindows.h"
#include "TarrowWindows.h"
#include "inspect/MediaPreview.h"
#include "inspect/PropertiesWindows.h"
#include "model/Hooks.h"
#include "model/Lang.h"
#include "model/TarrowTheme.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/QuitSignals.h"
#include "platform/ShutDown.h"
#include "platform/Trace.h"
#include "platform/UserFolders.h"
#include "platform/WindowActivation.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStyleFactory>
#include <QUrl>
#include <QWindow>

namespace {

// One picture, of any type the image reader knows.
std::optional<QString> chooseIconImage(const QString& title)
{
    IconImageDialog dialog(QApplication::activeWindow(), title, TarrowApp::iconImageFolder(), TarrowApp::iconImageFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

int TarrowApp::run(QApplication& app)
{
    return ShutDown::run(serve(app));
}

int TarrowApp::serve(QApplication& app)
{
    QStringList arguments = app.arguments().mid(1);
    // Started by the session bus for a call to the file manager interface: the call says what
    // to show, so neither a home window nor a hand-off to another instance, which would leave
    // the call without anyone to answer it.
    const bool startedByBus = !arguments.isEmpty() && arguments.constFirst() == kBusActivationOption;
    if (startedByBus)
        arguments.removeFirst();
    const QStringList paths = openRequestPaths(arguments);
    if (!startedByBus && OpenRequestChannel::handOff(paths, WindowActivation::launchToken()))
        return 0;

    Lang::applyToToolkit();

    // Without the channel this instance still works; a later start just opens its own.
    OpenRequestChannel channel;
    channel.listen();
    QObject::connect(&channel, &OpenRequestChannel::received, &m_delegate,
                     [this](const QStringList& requested, const QByteArray& activationToken) {
                         if (requested.isEmpty())
                             m_delegate.applicationShouldHandleReopen(hasVisibleWindows());
                         else
                             m_delegate.open(requested);
                         // The request came from the user's action in another program: the window
                         // it is about must come up over that program.
                         TarrowWindows::shared().bringToFront(activationToken);
                     });

    // Only the first instance answers the desktop; without a session bus nothing is served.
    FileManagerService fileManager(m_delegate);
    fileManager.serve(QDBusConnection::sessionBus());

    TarrowTheme::captureSystemAccent();
    Hooks::useFusionStyle = [] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); };
    Hooks::openWindow = [](const Place& place, std::optional<QString> select) {
        TarrowWindows::shared().openWindow(place, std::move(select));
    };
    Hooks::showProperties = [](const QStringList& paths) { PropertiesWindows::shared().show(paths); };
    Hooks::showProgress = [](FileOperation* operation) { ProgressWindows::shared().show(operation); };
    Hooks::closeProgress = [](FileOperation* operation) { ProgressWindows::shared().close(operation); };
    Hooks::chooseIconImage = chooseIconImage;

    app.setQuitOnLastWindowClosed(m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &TarrowApp::quit);
    QObject::connect(&MenuCommands::shared(), &MenuCommands::quitRequested, &app, &TarrowApp::quit);

    // The first movie previewed would load the player's libraries on this thread: they load at
    // idle once the first window is up.
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [] { MediaPreview::warmUp(); },
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));

    Trace::watchStalls();
    if (startedByBus)
        m_delegate.awaitOpenRequest();
    m_delegate.applicationDidFinishLaunching();
    if (!paths.isEmpty())
        m_delegate.open(paths);
    return app.exec();
}

void TarrowApp::quit()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

QStringList TarrowApp::openRequestPaths(const QStringList& arguments)
{
    QStringList paths;
    for (const QString& argument : arguments) {
        const QString path = argument.startsWith(QLatin1String("file:"))
                                 ? Paths::fromUrl(QUrl(argument))
                                 : Paths::canonical(QDir::current().absoluteFilePath(argument));
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QString TarrowApp::iconImageFilter()
{
    const QMimeDatabase types;
    QStringList patterns;
    for (const QByteArray& name : QImageReader::supportedMimeTypes())
        patterns.append(types.mimeTypeForName(QString::fromLatin1(name)).globPatterns());
    patterns.removeDuplicates();
    return PlatformText::text(QStringLiteral("Imagens")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString TarrowApp::iconImageFolder()
{
    // Where pictures most likely are; never the folder the program happened to start from.
    const std::optional<QString> pictures = UserFolders::path(UserFolders::Kind::pictures);
    return pictures && PathProbe::kind(*pictures) == PathProbe::Kind::folder ? *pictures : QDir::homePath();
}

bool TarrowApp::hasVisibleWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && !window->isMinimized();
    });
}
