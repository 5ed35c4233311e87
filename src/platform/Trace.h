#pragma once

#include <QByteArray>
#include <QList>

// Where the time of a folder's opening goes: named marks in milliseconds since the program
// started, printed to stderr as "trace <stage> ms=<t>" when PELMORA_TRACE is set, and nothing
// otherwise. Marks may come from any thread.
namespace Trace {

struct Mark {
    QByteArray stage;
    double ms = 0;
};

bool enabled();

// Milliseconds since the program's first static object was made, or since its launch when
// PELMORA_TRACE_START gave that moment.
double sinceStart();

void mark(const char* stage);

// Every mark so far, in the order they were made; empty when tracing is off.
QList<Mark> marks();

// The main thread's longest delay of a 10 ms timer so far: how long the event loop once went
// without answering input or repainting. Counted from the event loop's first turn after
// watchStalls().
double longestStallMs();

// Starts the timer behind longestStallMs on the calling (main) thread, and prints
// "stall max_ms=<t> at_ms=<end of that stall>" when the application quits. Nothing when
// tracing is off.
void watchStalls();

} // namespace Trace
