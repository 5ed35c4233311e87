#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Reads about a user's paths for the main thread, which must never wait on a device: a network
// share or a USB disk that stops answering would otherwise freeze every window, or keep the
// first one from ever showing. Each read runs on a thread of its own and the caller waits for
// it only briefly. A read that has not come back by then marks its volume (the mount holding
// the path, told by the kernel's mount table, never by the volume itself) as not answering:
// later reads of paths on it give up at once without starting another, until that read comes
// back. A path reached through a link to another volume counts as on the link's volume. The
// marks are VolumeAdmission's, so a read waited for here and a read admitted there tell each
// other of a volume that stopped answering.
namespace PathProbe {

// How long a caller waits; a volume that answers at all does so in far less.
constexpr int kPatienceMs = 50;

// Runs `read`, a read about `path`. True once it has run; false when it did not finish within
// `patienceMs` or the volume is not answering, and it may then still run later, on its own
// thread. A read admitted by VolumeAdmission may wait here on another volume: its wait is no
// sign of its own volume being stuck.
bool run(const QString& path, std::function<void()> read, int patienceMs = kPatienceMs);

// Starts `read`, a read about `path`, without waiting for it: for a caller that goes on and
// hears of the result later. False, and `read` never runs, when the volume is not answering;
// once started, `read` runs, admitted as every read of a user's path is, so that one that goes
// silent marks its volume for the reads after it.
bool start(const QString& path, std::function<void()> read);

// What `read` returned; none when it did not come back in time (see run).
template <typename Result>
std::optional<Result> answer(const QString& path, std::function<Result()> read, int patienceMs = kPatienceMs)
{
    auto result = std::make_shared<std::optional<Result>>();
    if (!run(path, [result, read = std::move(read)] { *result = read(); }, patienceMs))
        return std::nullopt;
    return *result;
}

// What is at `path`, links followed; none when the volume did not answer in time.
enum class Kind { missing, folder, other };
std::optional<Kind> kind(const QString& path);

} // namespace PathProbe
