/*
 * Keeps a sliding window of grant times: stale stamps leave the deque's front, a refusal records
 * nothing, and each grant appends now.
 */
#include "WindowBudget.h"

WindowBudget::WindowBudget(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now))
{
}

bool WindowBudget::take()
{
    const auto now = m_clock();
    while (!m_taken.empty() && now - m_taken.front() >= kPeriod)
        m_taken.pop_front();
    if (m_taken.size() >= std::size_t(kWindows))
        return false;
    m_taken.push_back(now);
    return true;
}
