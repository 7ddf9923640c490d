#pragma once
// Qt's widgets are not safe against a failed allocation: one that fails inside a call into them
// may leave them half changed. Such a call, on a path that must live through a failure, is marked
// with a WidgetCall: a failure that came out of one is known, so that the program does not run on
// with widgets that may be broken, and a test that fails each allocation in turn passes over them.
// A call that names its widget has that widget noted as broken: it is never painted, handled or
// destroyed again (Qt may crash on it), and stays set aside until the program ends.

#include <exception>

namespace platform {

class WidgetCall {
public:
    explicit WidgetCall(const void* widget = nullptr)
        : m_unwinding(std::uncaught_exceptions()), m_widget(widget) {
        ++s_depth;
    }
    ~WidgetCall() {
        --s_depth;
        if (std::uncaught_exceptions() > m_unwinding) {
            s_broken = true;
            // Noted without allocating: there is no memory now.
            if (m_widget && !IsBroken(m_widget) && s_brokenCount < kMaxBroken)
                s_brokenWidgets[s_brokenCount++] = m_widget;
        }
    }
    WidgetCall(const WidgetCall&) = delete;
    WidgetCall& operator=(const WidgetCall&) = delete;

    // On this thread, inside a marked call.
    static bool Inside() { return s_depth > 0; }
    // An exception came out of a marked call since the last Forget.
    static bool Broken() { return s_broken; }
    static void Forget() { s_broken = false; }
    // An exception came out of a marked call on this widget, ever. Only compared, never read: the
    // widget may be gone.
    static bool IsBroken(const void* widget) {
        for (int i = 0; widget && i < s_brokenCount; ++i)
            if (s_brokenWidgets[i] == widget) return true;
        return false;
    }

private:
    static constexpr int kMaxBroken = 16;
    int m_unwinding;
    const void* m_widget;
    static inline thread_local int s_depth = 0;
    static inline bool s_broken = false;
    static inline const void* s_brokenWidgets[kMaxBroken] = {};
    static inline int s_brokenCount = 0;
};

}  // namespace platform
