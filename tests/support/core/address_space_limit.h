#pragma once
// Holds the process's address space to what it uses now and some room, so that a large
// allocation fails as it does under a memory limit (ulimit -v). The sanitizers' allocators end
// the process on a failed allocation instead: tests that need one skip there.

#include <algorithm>
#include <fstream>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationsMayFail = false;
#else
constexpr bool kAllocationsMayFail = true;
#endif

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t room) : AddressSpaceLimit(room, (MapLargeBlocks(), Used())) {}
    // Room over what the process used at an earlier point: what a failed step before took from the
    // system and freed into the heap is no room on top of `room`.
    AddressSpaceLimit(rlim_t room, rlim_t from) {
        MapLargeBlocks();
        getrlimit(RLIMIT_AS, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = std::min<rlim_t>(from + room, m_old.rlim_max);
        setrlimit(RLIMIT_AS, &limit);
    }
    static rlim_t Used() {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        return rlim_t(pages) * sysconf(_SC_PAGESIZE);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }

    // Free memory the heap still holds would be room on top of any limit; and a thread that
    // starts meanwhile would take a malloc arena of 64 MB out of it, or not, as the machine's load
    // has it: from now on new threads share the arenas there are. Trimming leaves the heap's inner
    // free chunks mapped, and after earlier frees the heap, not a mapping of its own, serves blocks
    // up to 32 MB: a large block must map anew, and go back when freed. A test that measures what
    // a step takes before limiting it calls this first, so that the step's freed blocks are no
    // room for the limited one.
    static void MapLargeBlocks() {
        malloc_trim(0);
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit m_old{};
};

}  // namespace testing_support
