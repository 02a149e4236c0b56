/*
 * Paints a progress line from a thread of its own. Workers add to an atomic counter without taking
 * the lock; the mutex and condition variable serve only to end the painter, which the destructor
 * wakes and joins.
 */
#include "render/Progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace render
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto quietPeriod = std::chrono::seconds (1);
constexpr auto redrawPeriod = std::chrono::milliseconds (250);
constexpr double microseconds = 1.0e6;
} // namespace

Progress::Progress (double total, bool enabled)
    : totalSeconds (total)
{
    if (! enabled)
        return;

    painter = std::thread ([this]
    {
        const auto start = Clock::now();
        bool drawn = false;
        std::unique_lock<std::mutex> lock (mutex);
        // Wakes at each redraw period to paint, or at once when finished is set.
        while (! wake.wait_for (lock, redrawPeriod, [this] { return finished; }))
        {
            const auto elapsed = Clock::now() - start;
            if (elapsed > quietPeriod)
                draw (std::chrono::duration<double> (elapsed).count(), drawn);
        }
        if (drawn)
            std::fputs ("\r\033[K", stderr); // leave the terminal as it was
    });
}

Progress::~Progress()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Set under the lock, so the painter cannot miss the wake-up between testing finished and
        // going to sleep.
        finished = true;
    }
    wake.notify_one();
    if (painter.joinable())
        painter.join();
}

void Progress::advance (double seconds) noexcept
{
    // Relaxed order is enough, as no other data depends on the counter.
    microsecondsDone.fetch_add (std::llround (seconds * microseconds), std::memory_order_relaxed);
}

bool Progress::wanted()
{
    return isatty (STDERR_FILENO) != 0;
}

void Progress::draw (double elapsedSeconds, bool& drawn)
{
    const auto done = (double) microsecondsDone.load (std::memory_order_relaxed) / microseconds;
    // Guards against a zero total; 30 of 120 seconds done after 2 seconds shows 25 % and 15x.
    const auto percent = totalSeconds > 0.0 ? std::min (100.0, 100.0 * done / totalSeconds) : 0.0;
    std::fprintf (stderr, "\rrendering %3.0f %%  %.0fx real time\033[K", percent, done / elapsedSeconds);
    std::fflush (stderr);
    drawn = true;
}
} // namespace render
