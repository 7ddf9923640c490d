#pragma once
// Fails one chosen allocation, as a program short of memory meets it, so that a test can fail each
// allocation of a command in turn. The test program replaces the global operator new for it; the
// hook counts only the allocations of the thread that armed it, and none made inside a marked call
// into Qt's widgets (platform::WidgetCall): Qt is not safe against a failed allocation, so a
// failure there could leave Qt itself broken, and the program ends with a recovery copy instead
// (a test may count those alone). Qt's containers take their memory from malloc, which the hook
// does not see. The sanitizers bring their own allocators: there the hook is absent.

#include <cstddef>

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationsCanBeFailed = false;
#else
constexpr bool kAllocationsCanBeFailed = true;
#endif

class FailingAllocation {
public:
    FailingAllocation() = default;
    ~FailingAllocation() { Disarm(); }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // From now on the allocation numbered `failAt` (from 0; -1 for none) of this thread throws
    // std::bad_alloc, once. `insideWidgetCalls` counts those inside the marked calls entered from
    // then on instead, for a test of what the program does when Qt may be broken.
    void Arm(long failAt, bool insideWidgetCalls = false);
    // A lasting shortage, as a full memory is: the allocation `failAt` (counted as Arm counts)
    // fails, and from then on every allocation of this thread, in marked calls too, fails unless
    // it fits in what has been freed since: only what is given back can be taken again.
    void ArmLasting(long failAt);
    void Disarm();
    // Allocations counted since the arming.
    long Counted() const { return m_counted; }
    bool Failed() const { return m_failed; }

    // Runs `act(context)` once, at this thread's next allocation outside a marked call into Qt's
    // widgets: a step armed from a dialog's answer begins once the dialog is gone, with what its
    // caller does next, and the dialog's own threads never meet it.
    static void AtNextAllocationPastWidgetCalls(void (*act)(void*), void* context);

    // Whether this allocation of `size` bytes is to fail; counts it.
    static bool Fails(std::size_t size);
    // What was allocated at `p`, or freed from there.
    static void Took(void* p);
    static void Freed(void* p);

private:
    long m_failAt = -1;
    bool m_insideWidgetCalls = false;
    bool m_lasting = false;
    bool m_short = false;  // a lasting shortage has begun
    long long m_room = 0;  // what was freed since, less what was taken again
    bool m_leftArmingCall = false;
    long m_counted = 0;
    bool m_failed = false;
};

}  // namespace testing_support
