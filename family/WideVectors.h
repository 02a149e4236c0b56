#pragma once

namespace family::wide
{
/** Whether loops may run on 256-bit vectors: true on processors with AVX2, unless switched off.
    The plug-in is built for the baseline instruction set, so the wide code is chosen at run time. */
bool available() noexcept;

/** Switches the wide path off (or back on where the processor has it), so that tests can compare the
    two paths; the results are the same bit for bit, since neither path fuses or reorders arithmetic. */
void allow (bool allowed) noexcept;

#if defined(__x86_64__) || defined(__i386__)
/** Runs `body` compiled for AVX2: every call inside it is inlined, so the whole of its work uses the
    wider vectors. Without fused multiply-adds, the arithmetic stays the baseline path's. */
template <typename Body>
[[gnu::target ("avx2"), gnu::flatten]] inline void runWide (Body&& body) noexcept
{
    body();
}
#endif

/** Runs `body` on the widest vectors this processor allows. */
template <typename Body>
inline void run (Body&& body) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (available())
    {
        runWide (body);
        return;
    }
#endif
    body();
}
} // namespace family::wide
