// Marks the start of a unit of work (a tick, a rules frame) for both
// counters the benchmarks run under. On ARM (32 and 64 bit), under
// qemu-user with the counting plugin (bench/insncount.c), a prctl with an option
// number no kernel knows makes the plugin note the calling thread's count.
// Under callgrind, the client requests dump the counts collected since the
// last mark and collect only between marks, so the other threads (the
// audio mixer) stay out. Run plainly, both cost a few instructions.
#pragma once

#if defined(__arm__) || defined(__aarch64__)
#include <sys/prctl.h>
#endif
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

namespace bench {

constexpr unsigned long MarkOption = 0x42574147ul; // the plugin looks for this one

// The ARM mark alone, for programs that steer callgrind themselves.
inline void ArmMark()
{
#if defined(__arm__) || defined(__aarch64__)
    prctl(static_cast<int>(MarkOption), 0ul, 0ul, 0ul, 0ul);
#endif
}

inline void Mark()
{
    ArmMark();
#ifdef BENCH_HAVE_CALLGRIND
    static bool collecting = false;
    if (collecting) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS;
    }
    CALLGRIND_TOGGLE_COLLECT;
    collecting = true;
#endif
}

} // namespace bench
