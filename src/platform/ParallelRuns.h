#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Work over the entries of a large folder spread over a few threads. Each thread takes one
// contiguous run of indexes, so what it writes by index keeps the list's order.
namespace ParallelRuns {

// How many runs `count` entries make when a run is worth starting for `perRun` entries, at
// most `most`; at least one.
inline size_t runsFor(size_t count, size_t perRun, size_t most)
{
    return std::clamp<size_t>(count / perRun, 1, most);
}

// Calls `work(run, begin, end)` for `runs` contiguous runs of [0, count) at once, the first on
// the calling thread, and returns when every run is done.
template<typename Work>
void run(size_t count, size_t runs, const Work& work)
{
    const size_t perRun = (count + runs - 1) / std::max<size_t>(runs, 1);
    const auto one = [&](size_t index) {
        const size_t begin = std::min(count, index * perRun);
        work(index, begin, std::min(count, begin + perRun));
    };
    std::vector<std::thread> helpers;
    for (size_t index = 1; index < runs; ++index)
        helpers.emplace_back(one, index);
    one(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace ParallelRuns
