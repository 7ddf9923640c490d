#pragma once
// A real X server with a window manager, for the tests of what only a real screen shows: frames,
// title bars, and what reaches the screen of windows and pop-ups. Offscreen they skip; under CI
// (which runs them on X servers of its own) a missing window manager fails them.

#include <QRect>
#include <cstdint>
#include <string>

namespace testing_support {

bool WindowManagerRuns();
// The name the running window manager gives itself ("Openbox", "Fluxbox"); empty when none runs.
std::string WindowManagerName();

// Starts the window manager `command` (openbox or fluxbox) for the rest of the program's run,
// when the platform is xcb, in place of one started here before; one the program did not start is
// left alone. It ends with the application. Returns once it frames a new window and the screen's
// work area is the one it publishes.
void StartWindowManager(const std::string& command = "openbox");

// The X window `window` with the frame the window manager drew around it, as the X server has it
// on the screen; empty when the window manager has not framed it (no _NET_FRAME_EXTENTS).
QRect FrameOnScreen(uint32_t window);
// The X window `window` itself, its frame left out, where the X server has it on the screen.
QRect WindowOnScreen(uint32_t window);

// Why a test of the real screen cannot run here: empty when it can. `mustRun` tells whether the
// test is to fail instead of skip (an X server without a window manager under CI).
std::string WhyNoRealScreen(bool& mustRun);
// Starts the window manager `command` as StartWindowManager does, and tells why a test that needs
// it cannot run: empty when it runs. `mustRun` as above, and under CI when another took its place.
std::string WhyNoWindowManager(const std::string& command, bool& mustRun);

}  // namespace testing_support

// In a fixture's SetUp: skips, or fails where the test must run.
#define REQUIRE_REAL_SCREEN()                                                \
    do {                                                                     \
        bool mustRun_ = false;                                               \
        const std::string why_ = testing_support::WhyNoRealScreen(mustRun_); \
        if (!why_.empty()) {                                                 \
            if (mustRun_) FAIL() << why_;                                    \
            GTEST_SKIP() << why_;                                            \
        }                                                                    \
    } while (false)

// In a fixture's SetUp: the window manager `command` runs, or the test skips or fails.
#define REQUIRE_WINDOW_MANAGER(command)                                                  \
    do {                                                                                 \
        bool mustRun_ = false;                                                           \
        const std::string why_ = testing_support::WhyNoWindowManager(command, mustRun_); \
        if (!why_.empty()) {                                                             \
            if (mustRun_) FAIL() << why_;                                                \
            GTEST_SKIP() << why_;                                                        \
        }                                                                                \
    } while (false)
