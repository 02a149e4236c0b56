#pragma once

#include <atomic>
#include <utility>

/** A request, from any thread, that the audio thread jump to the next settings snapshot instead of
    gliding there (after prepare or a state load). */
class SnapRequest
{
public:
    void request() noexcept { pending.store (true); }

    /** Reads a snapshot with `read` and says whether to jump to it. The request is taken before the
        read: one made while reading is left for the next snapshot, which then holds what it asked for. */
    template <typename Read>
    auto take (Read&& read)
    {
        const auto snap = pending.exchange (false);
        return std::pair { read(), snap };
    }

private:
    std::atomic<bool> pending { true };
};
