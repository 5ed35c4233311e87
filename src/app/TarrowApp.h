#pragma once

#include "TarrowDelegate.h"

#include <QStringList>

class QApplication;

// Pelmora as an application: hands its open requests to an instance already running, or
// becomes that instance, answers the platform's requests through its delegate and runs until
// the last window closes or the user quits.
class TarrowApp {
public:
    // Runs the application that `app` was made for, then ends it as every program ends
    // (ShutDown); returns the process's exit code. Main thread.
    int run(QApplication& app);

    // The first argument of a start by the session bus (see the installed service file).
    static constexpr QLatin1String kBusActivationOption{"--service"};

    // The open requests of a command line: paths (relative ones against the working folder)
    // and file URLs, in canonical form; anything else is left out.
    static QStringList openRequestPaths(const QStringList& arguments);

    // The icon chooser's one filter: "Imagens" with the name patterns of every image type the
    // image reader can read.
    static QString iconImageFilter();

    // The folder the icon chooser opens in: the user's Pictures folder, else home.
    static QString iconImageFolder();

    // Quit: every window closes as it does by hand (its frame saved), then the event loop ends
    // and `run` ends the program, cancelling the running jobs and giving those that write their
    // grace (ShutDown).
    static void quit();

private:
    // The instance's life: from the hand-off of the open requests to the end of the event
    // loop. Whatever it serves (the open-request channel, the desktop's file-manager
    // interface, the quit signals) is gone when it returns.
    int serve(QApplication& app);
    static bool hasVisibleWindows();

    TarrowDelegate m_delegate;
};
