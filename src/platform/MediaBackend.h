#pragma once

#include <functional>

// The media back end under the toolkit's player (GStreamer) loads its libraries the first time a
// player is made: the library's start and its registry of plug-ins, then each plug-in the first
// player builds from, the decoders' among them, whose libraries alone take a good part of a
// second. Made on the main thread, that first player froze the window. Loading them beforehand
// on a worker leaves the first player as quick as any later one; the toolkit's own objects are
// no part of it, as they belong to the main thread.
namespace MediaBackend {

// Starts the back end and loads the plug-ins a player of a movie or a sound is built from (the
// demultiplexers, parsers and decoders the player may choose, the type finders and the
// elements around them), on a worker, once per process; then runs `then` on the main thread.
// Returns at once. Main thread.
void load(std::function<void()> then);

} // namespace MediaBackend
