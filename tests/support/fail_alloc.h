// Makes "new (std::nothrow)" fail on demand, so that the game's creators can
// be tested out of memory. Include it in exactly one file of a test program:
// it replaces the program's nothrow allocation functions. They delegate to
// the ordinary operator new, so every delete stays the standard one and the
// sanitizers' bookkeeping matches.
#pragma once

#include <cstddef>
#include <new>

namespace failalloc {

inline std::size_t g_size = 0; // only allocations of this size count; 0: any
inline int g_skip = 0;         // matching allocations to let through first
inline int g_count = 0;        // then this many fail

// After `skip` matching nothrow allocations, the next `count` of them yield
// null. FailNothrow(0) turns failing off.
inline void FailNothrow(int count, std::size_t size = 0, int skip = 0)
{
    g_size = size;
    g_skip = skip;
    g_count = count;
}

inline bool ShouldFail(std::size_t size)
{
    if (g_count <= 0 || (g_size != 0 && size != g_size)) {
        return false;
    }
    if (g_skip > 0) {
        g_skip--;
        return false;
    }
    g_count--;
    return true;
}

} // namespace failalloc

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (failalloc::ShouldFail(size)) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (failalloc::ShouldFail(size)) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
