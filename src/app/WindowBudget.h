#pragma once

#include <chrono>
#include <deque>
#include <functional>

// How many new windows other programs may open over time: each request of theirs is capped
// already, but a program asking again and again, each time for another folder, would otherwise
// open windows until memory runs out and the event loop answers nobody. At most kWindows new
// windows in any kPeriod; a window that exists already costs nothing to bring to the front.
// Main thread only.
class WindowBudget {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kWindows = 20;
    static constexpr std::chrono::seconds kPeriod{10};

    // `clock` tells the time (the steady clock when empty).
    explicit WindowBudget(Clock clock = {});

    // Counts one new window and says yes, or says no when kWindows were counted within the
    // last kPeriod.
    [[nodiscard]] bool take();

private:
    const Clock m_clock;
    // When each of the windows counted within the last kPeriod was, oldest first.
    std::deque<std::chrono::steady_clock::time_point> m_taken;
};
