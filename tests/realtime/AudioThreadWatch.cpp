/*
 * Replaces the global allocation operators, and outside sanitizer builds also malloc, its
 * relatives and the pthread mutex locks, for the whole executable. Each replacement adds to a
 * counter if the calling thread is watching and then passes the request on. The operators share a
 * few helpers, which exist in two versions: where malloc counts for itself they stay silent,
 * otherwise they count, so a plain new is counted once in either build. The counters are shared by
 * all threads and start() clears them, so only one thread should watch at a time.
 */
#include "tests/realtime/AudioThreadWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <pthread.h>

// The sanitizers replace the C library's allocator themselves; gcc names them with macros, clang
// answers __has_feature.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define OV_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(OV_SANITIZED)
 #define OV_WATCH_C_LIBRARY 0
#else
 #define OV_WATCH_C_LIBRARY 1
#endif

namespace
{
// Per thread, so what other threads allocate in the meantime is not counted. It has a constant
// initial value, so reading it inside malloc needs no set-up.
thread_local bool watching = false;
std::atomic<int> heapCalls { 0 };
std::atomic<int> lockCalls { 0 };

// Runs inside malloc and free, so it must not allocate or lock itself.
void noteHeapCall() noexcept
{
    if (watching)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace audiothreadwatch
{
void start() noexcept
{
    // The counters are cleared before the flag goes up, so a watch starts from zero.
    heapCalls.store (0);
    lockCalls.store (0);
    watching = true;
}

Counts stop() noexcept
{
    // The flag goes down first, so nothing after this point is counted.
    watching = false;
    return { heapCalls.load(), lockCalls.load() };
}

bool watchesTheCLibrary() noexcept
{
    return OV_WATCH_C_LIBRARY != 0;
}
} // namespace audiothreadwatch

#if OV_WATCH_C_LIBRARY
// glibc's own entry points, which a replacement malloc may call.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
extern "C" int __pthread_mutex_lock (pthread_mutex_t*);
extern "C" int __pthread_mutex_trylock (pthread_mutex_t*);
// GLIBC_2.2.5 is the base symbol version of glibc on x86-64, which ties this branch to that
// platform.
__asm__ (".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver __pthread_mutex_trylock,__pthread_mutex_trylock@GLIBC_2.2.5");

extern "C" void* malloc (std::size_t size)
{
    noteHeapCall();
    // Must be glibc's own entry point: std::malloc here would call this function again without
    // end.
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, std::size_t size)
{
    // One call counts once, whether the block grows, moves or stays where it is.
    noteHeapCall();
    return __libc_realloc (pointer, size);
}

extern "C" void free (void* pointer)
{
    // Freeing null does nothing, so it is not counted.
    if (pointer != nullptr)
        noteHeapCall();
    __libc_free (pointer);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Every attempt counts, contended or not, because even a free mutex shows that the audio path
    // takes locks.
    if (watching)
        lockCalls.fetch_add (1, std::memory_order_relaxed);
    return __pthread_mutex_lock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    // Counted even when the mutex is busy and the attempt fails.
    if (watching)
        lockCalls.fetch_add (1, std::memory_order_relaxed);
    return __pthread_mutex_trylock (mutex);
}

namespace
{
// malloc and free count already.
void* tryAllocate (std::size_t size) noexcept
{
    // operator new must return a real pointer even for size 0, while malloc (0) may return null,
    // which would look like running out of memory.
    return std::malloc (std::max<std::size_t> (size, 1));
}

void release (void* pointer) noexcept
{
    std::free (pointer);
}
} // namespace
#else
namespace
{
void* tryAllocate (std::size_t size) noexcept
{
    // Here malloc belongs to the sanitizer and does not count, so the helper does.
    noteHeapCall();
    return std::malloc (std::max<std::size_t> (size, 1));
}

void release (void* pointer) noexcept
{
    if (pointer != nullptr)
        noteHeapCall();
    std::free (pointer);
}
} // namespace
#endif

namespace
{
void* allocate (std::size_t size)
{
    if (auto* pointer = tryAllocate (size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // Counts in both builds, as posix_memalign is not replaced above.
    noteHeapCall();
    void* pointer = nullptr;
    // posix_memalign wants at least the size of a pointer: on a 64-bit system an alignment of 4 is
    // raised to 8. Its memory may go to free, so the aligned deletes can share release().
    if (posix_memalign (&pointer, std::max (sizeof (void*), (std::size_t) alignment), std::max<std::size_t> (size, 1)) == 0)
        return pointer;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms hand a null pointer on to the caller instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

#if ! defined(__cpp_sized_deallocation)
// Without sized deallocation (clang's default) <new> does not declare the sized forms replaced below.
void operator delete (void* pointer, std::size_t) noexcept;
void operator delete[] (void* pointer, std::size_t) noexcept;
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept;
#endif

// Every delete form ends in the same release; size and alignment are not needed to free the
// memory.
void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
