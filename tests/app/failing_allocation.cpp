#include "tests/app/failing_allocation.h"

#include <cstdlib>
#include <new>

#include "platform/base/widget_call.h"

namespace testing_support {

namespace {

thread_local FailingAllocation* t_armed = nullptr;

}  // namespace

void FailingAllocation::Arm(long failAt, bool insideWidgetCalls) {
    m_failAt = failAt;
    m_insideWidgetCalls = insideWidgetCalls;
    m_leftArmingCall = false;
    m_counted = 0;
    m_failed = false;
    t_armed = this;
}

void FailingAllocation::Disarm() {
    if (t_armed == this) t_armed = nullptr;
}

bool FailingAllocation::Fails() {
    FailingAllocation* hook = t_armed;
    if (!hook) return false;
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
    if (hook->m_counted++ != hook->m_failAt) return false;
    hook->m_failed = true;
    return true;
}

}  // namespace testing_support

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

void* Allocate(std::size_t size) {
    if (testing_support::FailingAllocation::Fails()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (testing_support::FailingAllocation::Fails()) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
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
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

#endif
