#pragma once
// Memory set aside while there is plenty, for what must still be done once there is none (a
// recovery copy, the message that names it): released, it is room the allocator hands out again.

#include <cstddef>
#include <memory>
#include <new>

namespace platform {

class MemoryReserve {
public:
    MemoryReserve() = default;
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

    // Sets `bytes` aside; short of them, none. Never touched, they cost no page until they are
    // given back and used.
    void Take(size_t bytes) { m_block.reset(new (std::nothrow) char[bytes]); }
    void Release() { m_block.reset(); }
    bool Held() const { return m_block != nullptr; }

private:
    std::unique_ptr<char[]> m_block;
};

}  // namespace platform
