#pragma once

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
} // namespace family::wide
