#pragma once

#include "platform/OffMainThread.h"
#include "platform/ShutDown.h"

#include <QString>
#include <QtTest>

#include <optional>

// Gives every test process a private, empty home before any Qt object exists, so that no
// test reads or writes real settings, a real Trash, real user folders or a real cache.
namespace TestEnvironment {

// Creates the fresh root and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR and TMPDIR into it. Idempotent; returns the root. The root and everything
// under it, also folders a test left without permissions, go when the process ends through
// exit() or a return from main: Qt Test itself calls exit() for -functions, -datatags and -help.
QString prepare();

// The root made by prepare().
QString root();

// The test roots that are still in `folder`, such as those of child processes run with
// TMPDIR pointing there.
QStringList rootsIn(const QString& folder);

// Writes one key of the family's read-only suite ($XDG_CONFIG_HOME/Orvane.conf), as another
// program of the family would; nullopt removes it. Language and accent follow at their next read.
void setSuiteText(const QString& key, const std::optional<QString>& value);

} // namespace TestEnvironment

// Test mains. The GUI variant needs no display: tests run with QT_QPA_PLATFORM=offscreen.
// A test program ends as the program does, its jobs cancelled and its pools joined. A service
// that may wait on a device, called on the main thread, fails the test (OffMainThread).
#define PELMORA_TEST_MAIN_IN(AppClass, TestObject, mainThreadCalls)                          \
    int main(int argc, char** argv)                                                          \
    {                                                                                        \
        TestEnvironment::prepare();                                                          \
        OffMainThread::setMode(mainThreadCalls);                                             \
        int result = 0;                                                                      \
        {                                                                                    \
            AppClass app(argc, argv);                                                        \
            app.setOrganizationName(QStringLiteral("Orvane"));                               \
            app.setApplicationName(QStringLiteral("Pelmora"));                               \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                         \
            {                                                                                \
                TestObject tc;                                                               \
                QTEST_SET_MAIN_SOURCE_PATH                                                   \
                result = QTest::qExec(&tc, argc, argv);                                      \
            }                                                                                \
            result = ShutDown::run(result);                                                  \
        }                                                                                    \
        return result;                                                                       \
    }

#define PELMORA_TEST_MAIN_WITH(AppClass, TestObject) PELMORA_TEST_MAIN_IN(AppClass, TestObject, OffMainThread::Mode::fail)

// Headless core (platform, model): a plain QGuiApplication.
#define PELMORA_TEST_MAIN(TestObject) PELMORA_TEST_MAIN_WITH(QGuiApplication, TestObject)
// The tests of the services that may wait on a device: they call them on the main thread,
// standing in for the jobs that would.
#define PELMORA_SERVICE_TEST_MAIN(TestObject) PELMORA_TEST_MAIN_IN(QGuiApplication, TestObject, OffMainThread::Mode::allow)
// Widgets (content, inspect, app): include <QApplication> first.
#define PELMORA_WIDGETS_TEST_MAIN(TestObject) PELMORA_TEST_MAIN_WITH(QApplication, TestObject)
