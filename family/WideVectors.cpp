#include "family/WideVectors.h"

#include <algorithm>
#include <atomic>

namespace family::wide
{
namespace
{
Width processorWidth() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // 512-bit vectors only where they come without a heavy clock penalty: the processors that have
    // them together with VBMI2 (from Ice Lake and Zen 4 on). Older ones would slow the whole core,
    // and so the host's other work, for a gain in this plug-in's loops.
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw")
        && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vbmi2"))
        return Width::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return Width::avx2;
#endif
    return Width::baseline;
}

const Width processorHas = processorWidth();
std::atomic<Width> cap { Width::avx512 };
} // namespace

Width widest() noexcept
{
    return std::min (processorHas, cap.load (std::memory_order_relaxed));
}

void limit (Width width) noexcept
{
    cap.store (width, std::memory_order_relaxed);
}
} // namespace family::wide
