#include "family/WideVectors.h"

#include <atomic>

namespace family::wide
{
namespace
{
bool processorHasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

const bool processorHasIt = processorHasAvx2();
std::atomic<bool> allowed { true };
} // namespace

bool available() noexcept
{
    return processorHasIt && allowed.load (std::memory_order_relaxed);
}

void allow (bool shouldAllow) noexcept
{
    allowed.store (shouldAllow, std::memory_order_relaxed);
}
} // namespace family::wide
