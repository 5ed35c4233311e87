#pragma once

#include <QStringList>

#include <functional>

class TarrowState;

// pelmora-bench subcommands register themselves here: `pelmora-bench NAME ARGS...` runs the
// one named NAME and prints one result line.
namespace Bench {

using Command = std::function<int(const QStringList& arguments)>;

// The application object a command needs. File jobs need only an event loop, and a plain
// core application starts far quicker than a widget one, which whole-process timings include.
enum class Needs { widgets, eventLoop };

struct Registrar {
    Registrar(const char* name, const char* usage, Command command, Needs needs = Needs::widgets);
};

// Resident set size of this process, in KiB, now and at its highest so far.
long residentKb();
long peakResidentKb();

// Waits for the model's listing to be published, as a window would draw it.
void waitForListing(TarrowState& state);

} // namespace Bench
