/*
 * Runs the quit sequence, returning `code` only when both grace waits end in time.
 */
#include "ShutDown.h"

#include "LongJob.h"
#include "Queues.h"
#include "Settings.h"

#include <cstdio>
#include <cstdlib>

namespace ShutDown {

int run(int code)
{
    LongJob::cancelAll();
    Settings::flush();
    if (LongJob::waitForWrites(QDeadlineTimer(kWritesGraceMs)) && Queues::finish(QDeadlineTimer(kGraceMs)))
        return code;
    // std::_Exit skips flushing stdio, so buffered output is written out first.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace ShutDown
