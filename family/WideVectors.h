#pragma once

#include <algorithm>

namespace family::wide
{
/** The vector widths the wide code runs at, narrowest first. */
enum class Width
{
    baseline, // what the plug-in is built for: 128-bit SSE2 on x86-64
    avx2,     // 256-bit
    avx512    // 512-bit
};

/** The widest vectors loops may use: what this processor offers, capped by `limit`. The plug-in is
    built for the baseline instruction set, so the wider code is chosen at run time. */
Width widest() noexcept;

/** Caps the width (or lifts the cap with Width::avx512), so that tests can compare the paths; the
    results are the same bit for bit, since no path fuses or reorders arithmetic. */
void limit (Width) noexcept;

#if defined(__x86_64__) || defined(__i386__)
/** These two run `body` compiled for one instruction set each: every call inside it is inlined, so
    the whole of its work uses that set's vectors. Without fused multiply-adds (switched off for the
    whole build), the arithmetic stays the baseline path's. */
template <typename Body>
[[gnu::target ("avx2"), gnu::flatten]] inline void runAvx2 (Body&& body) noexcept
{
    body();
}

template <typename Body>
[[gnu::target ("avx2,avx512f,avx512vl,avx512bw,avx512dq"), gnu::flatten]] inline void runAvx512 (Body&& body) noexcept
{
    body();
}
#endif

/** Runs `body` on the widest vectors allowed. */
template <typename Body>
inline void run (Body&& body) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    switch (widest())
    {
        case Width::avx512: runAvx512 (body); return;
        case Width::avx2: runAvx2 (body); return;
        case Width::baseline: break;
    }
#endif
    body();
}

/** The largest of sixteen lanes, as std::max picks between two, halving the vector at each step:
    four steps in a row instead of fifteen. By reference, since it is inlined into code of every width. */
[[gnu::always_inline]] inline float largestLane (const float __attribute__ ((vector_size (64))) & lanes) noexcept
{
    using Eight = float __attribute__ ((vector_size (32)));
    using Four = float __attribute__ ((vector_size (16)));
    using Two = float __attribute__ ((vector_size (8)));
    const Eight low8 = __builtin_shufflevector (lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7);
    const Eight high8 = __builtin_shufflevector (lanes, lanes, 8, 9, 10, 11, 12, 13, 14, 15);
    const Eight eight = low8 < high8 ? high8 : low8;
    const Four low4 = __builtin_shufflevector (eight, eight, 0, 1, 2, 3), high4 = __builtin_shufflevector (eight, eight, 4, 5, 6, 7);
    const Four four = low4 < high4 ? high4 : low4;
    const Two low2 = __builtin_shufflevector (four, four, 0, 1), high2 = __builtin_shufflevector (four, four, 2, 3);
    const Two two = low2 < high2 ? high2 : low2;
    return std::max (two[0], two[1]);
}
} // namespace family::wide
