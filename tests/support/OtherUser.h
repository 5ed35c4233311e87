#pragma once

#include <QString>

#include <functional>
#include <optional>

// Root ignores file modes, and CI runs as root: the permission cases run their part in a
// child process as the unprivileged user "nobody" instead of being weakened.
namespace OtherUser {

// Gives `path` and everything below it to nobody, and lets nobody pass through each folder
// above it. False when the tests do not run as root.
bool giveToNobody(const QString& path);

// Runs `work` in a child process as nobody and returns what it returned; nullopt when the
// tests do not run as root. The child reports through its exit status only.
std::optional<bool> runAsNobody(const std::function<bool()>& work);

} // namespace OtherUser
