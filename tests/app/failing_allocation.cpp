/*
 * Replaces every global operator new and delete so that each allocation first asks
 * FailingAllocation::Fails whether to throw std::bad_alloc, and each successful allocation or free
 * is reported to Took or Freed. The armed hook and the one-shot pending action are per-thread
 * pointers, so only the thread that set them is affected. Fails runs any pending action first,
 * then counts the allocation against m_failAt. Once a lasting shortage begins, m_room tracks bytes
 * freed less bytes taken again.
 */
#include "tests/app/failing_allocation.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "platform/base/widget_call.h"

namespace testing_support {

namespace {

// At most one hook per thread; arming another replaces this pointer, and while it is null Fails
// lets everything through.
thread_local FailingAllocation* t_armed = nullptr;
// One-shot action and its argument, set by AtNextAllocationPastWidgetCalls and consumed by Fails.
thread_local void (*t_pendingAct)(void*) = nullptr;
thread_local void* t_pendingContext = nullptr;

}  // namespace

// Resets every counter and flag, so the same hook can be armed again for the next run.
void FailingAllocation::Arm(long failAt, bool insideWidgetCalls) {
    m_failAt = failAt;
    m_insideWidgetCalls = insideWidgetCalls;
    m_lasting = false;
    m_short = false;
    m_room = 0;
    m_leftArmingCall = false;
    m_counted = 0;
    m_failed = false;
    t_armed = this;
}

// m_lasting takes effect only when the chosen allocation fails and copies it into m_short.
void FailingAllocation::ArmLasting(long failAt) {
    Arm(failAt);
    m_lasting = true;
}

// Clears the thread's pointer only while it still names this hook, so destroying a replaced hook
// leaves the newer one armed.
void FailingAllocation::Disarm() {
    if (t_armed == this) t_armed = nullptr;
}

void FailingAllocation::AtNextAllocationPastWidgetCalls(void (*act)(void*), void* context) {
    t_pendingAct = act;
    t_pendingContext = context;
}

bool FailingAllocation::Fails(std::size_t size) {
    // The action is cleared before it runs, because act may allocate and would otherwise run again
    // inside itself.
    if (t_pendingAct && !platform::WidgetCall::Inside()) {
        const auto act = t_pendingAct;
        t_pendingAct = nullptr;
        act(t_pendingContext);
    }
    FailingAllocation* hook = t_armed;
    if (!hook) return false;
    // Once short, allocations are judged by size alone and not counted: with 64 bytes freed since,
    // a 48-byte request passes and a 100-byte one fails.
    if (hook->m_short) return static_cast<long long>(size) > hook->m_room;
    const bool inside = platform::WidgetCall::Inside();
    if (!hook->m_insideWidgetCalls) {
        if (inside) return false;
    } else if (!inside) {
        // The marked call it was armed in is over: the next ones count.
        hook->m_leftArmingCall = true;
        return false;
    } else if (!hook->m_leftArmingCall) {
        return false;
    }
    // Post-increment: with failAt 2, counts 0 and 1 pass and the third counted allocation fails;
    // -1 never matches because m_counted starts at 0.
    if (hook->m_counted++ != hook->m_failAt) return false;
    hook->m_failed = true;
    // For ArmLasting this starts the shortage with m_room at 0, so nothing succeeds until
    // something is freed.
    hook->m_short = hook->m_lasting;
    return true;
}

void FailingAllocation::Took(void* p) {
    if (FailingAllocation* hook = t_armed; hook && hook->m_short)
        hook->m_room -= static_cast<long long>(malloc_usable_size(p));
}

void FailingAllocation::Freed(void* p) {
    if (FailingAllocation* hook = t_armed; hook && hook->m_short && p)
        hook->m_room += static_cast<long long>(malloc_usable_size(p));
}

}  // namespace testing_support

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

using testing_support::FailingAllocation;

void* Allocate(std::size_t size) {
    if (FailingAllocation::Fails(size)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) {
        FailingAllocation::Took(p);
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (FailingAllocation::Fails(size)) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc takes a multiple of the alignment: size 40, alignment 32 gives (40+31)/32*32 =
    // 64; Fails saw the unrounded 40.
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) {
        FailingAllocation::Took(p);
        return p;
    }
    throw std::bad_alloc();
}

// Freed runs before free because malloc_usable_size needs the block still allocated.
void Free(void* p) {
    FailingAllocation::Freed(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// Nothrow forms turn both a chosen failure and a real one into nullptr.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Blocks from malloc and aligned_alloc are both released by free, so every delete form ignores its
// size and alignment arguments.
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}

#endif
