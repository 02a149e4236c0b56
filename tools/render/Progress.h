#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace render
{
/** A line on standard error, redrawn a few times a second once rendering has taken more than a
    second: percent done and the real-time factor. Silent unless `enabled` (standard error is a
    terminal). Workers call advance() from any thread. */
class Progress
{
public:
    Progress (double totalSeconds, bool enabled);
    ~Progress();

    /** Adds `seconds` of audio rendered. */
    void advance (double seconds) noexcept;

    /** Whether standard error is a terminal. */
    static bool wanted();

private:
    void draw (double elapsedSeconds, bool& drawn);

    const double totalSeconds;
    std::atomic<long long> microsecondsDone { 0 };
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread painter;
};
} // namespace render
