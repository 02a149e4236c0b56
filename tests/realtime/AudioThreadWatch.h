#pragma once

/** Counts heap and lock calls made by the watching thread between `start` and `stop`. The test
    executable replaces the global operator new and delete (and, outside the sanitizer builds, which
    bring their own, malloc, free and the pthread mutex lock) to do the counting. */
namespace audiothreadwatch
{
struct Counts
{
    int heapCalls = 0;
    int lockCalls = 0;
};

void start() noexcept;
Counts stop() noexcept;

/** Whether malloc and mutex locks are watched too, not only operator new and delete. */
bool watchesTheCLibrary() noexcept;
} // namespace audiothreadwatch
