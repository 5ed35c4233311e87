#pragma once

#include "platform/LongJob.h"

#include <QCoreApplication>
#include <QtTest>

// Waits until no long job runs and what the last ones handed to the main thread has been run,
// for the tests of the actions that return at once and end later. False when jobs still run
// after `timeoutMs`. Main thread.
inline bool jobsEnded(int timeoutMs = 20'000)
{
    return QTest::qWaitFor(
        [] {
            if (LongJob::runningCount() != 0)
                return false;
            // A job's result is queued before it withdraws; what runs with it may start another.
            QCoreApplication::sendPostedEvents();
            return LongJob::runningCount() == 0;
        },
        timeoutMs);
}
