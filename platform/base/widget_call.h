#pragma once
// Qt's widgets are not safe against a failed allocation: one that fails inside a call into them
// may leave them half changed. Such a call, on a path that must live through a failure, is marked
// with a WidgetCall: a failure that came out of one is known, so that the program does not run on
// with widgets that may be broken, and a test that fails each allocation in turn passes over them.

#include <exception>

namespace platform {

class WidgetCall {
public:
    WidgetCall() : m_unwinding(std::uncaught_exceptions()) { ++s_depth; }
    ~WidgetCall() {
        --s_depth;
        if (std::uncaught_exceptions() > m_unwinding) s_broken = true;
    }
    WidgetCall(const WidgetCall&) = delete;
    WidgetCall& operator=(const WidgetCall&) = delete;

    // On this thread, inside a marked call.
    static bool Inside() { return s_depth > 0; }
    // An exception came out of a marked call since the last Forget.
    static bool Broken() { return s_broken; }
    static void Forget() { s_broken = false; }

private:
    int m_unwinding;
    static inline thread_local int s_depth = 0;
    static inline bool s_broken = false;
};

}  // namespace platform
