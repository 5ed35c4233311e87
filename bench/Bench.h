#pragma once

#include <QStringList>

#include <functional>

// pelmora-bench subcommands register themselves here: `pelmora-bench NAME ARGS...` runs the
// one named NAME and prints one result line.
namespace Bench {

using Command = std::function<int(const QStringList& arguments)>;

struct Registrar {
    Registrar(const char* name, const char* usage, Command command);
};

// Resident set size of this process, in KiB.
long residentKb();

} // namespace Bench
