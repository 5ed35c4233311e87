#pragma once

// The guard of the rule that the main thread never touches a user's path: a network share or
// a USB disk that stops answering would freeze every window, Quit and SIGTERM with it. Each
// service that may wait on a device calls `check` first, so a caller on the main thread is
// found where it is made, not on the day a volume goes silent. Safe from any thread.
namespace OffMainThread {

// What a call from the main thread does.
enum class Mode {
    // One line on stderr for each service, the first time; the call goes on. Normal runs.
    warn,
    // A fatal error naming the service. The tests run so: a test that goes through an action
    // fails when the action touches a user's path on the main thread.
    fail,
    // Nothing: the tests of the services themselves, which call them directly and stand in for
    // the worker that would.
    allow,
};

// Set once, before the services are used (a test's start). Main thread.
void setMode(Mode mode);

// Called first by each service that may wait on a device, with its name
// ("Trash::moveToTrash"); see Mode for what happens on the main thread. Elsewhere it does nothing.
void check(const char* service);

} // namespace OffMainThread
