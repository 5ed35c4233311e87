#pragma once

// How the program ends once its event loop has ended, in this order:
//  1. every long job is cancelled;
//  2. the run's settings reach their file, before anything that might not return;
//  3. each job that writes is given a grace to tidy up (a copy removes its partial output);
//     one still running then is left, as a worker waiting in the kernel on a volume that
//     stopped answering never sees its cancel. Leaving it is safe: a copied file gets its name
//     only once complete, so no truncated file is ever left under a final name;
//  4. the pools are given a short grace; work that reads a user's path (a listing,
//     a probe, a thumbnail, a search, a count) is then left for the same reason;
//  5. the end: with every thread idle, `code` is handed back for main to return; with a job or
//     a read still stuck, the process ends here with `code`, before the application object and
//     the libraries are torn down under it, which its volume may wake at any time.
//
// Main thread, once, before the application object goes. Every program that starts jobs ends
// through it: the application, the tests and the benchmarks.
namespace ShutDown {

// How long the jobs that write still running at the quit are given to tidy up: a cancelled
// copy stops within a chunk and removes what it made, far sooner than this.
constexpr int kWritesGraceMs = 2000;
// How long the reads still running at the quit are given to end, once the writes have.
constexpr int kGraceMs = 300;

[[nodiscard]] int run(int code);

} // namespace ShutDown
