#pragma once

// How the program ends once its event loop has ended, in this order:
//  1. every long job is cancelled, and each that writes is waited for while it tidies up: a
//     copy removes its partial file, so no truncated file is left under a final name;
//  2. the run's settings reach their file, before anything that might not return;
//  3. the pools are joined where their work always returns; work that reads a user's path (a
//     listing, a probe, a thumbnail, a search, a count) gets a short grace and is then left,
//     since a volume that stopped answering never lets it return;
//  4. the end: with every thread idle, `code` is handed back for main to return; with a read
//     still stuck, the process ends here with `code`, before the application object and the
//     libraries are torn down under that read, which its volume may wake at any time.
//
// Main thread, once, before the application object goes. Every program that starts jobs ends
// through it: the application, the tests and the benchmarks.
namespace ShutDown {

// How long the reads still running at the quit are given to end.
constexpr int kGraceMs = 300;

[[nodiscard]] int run(int code);

} // namespace ShutDown
