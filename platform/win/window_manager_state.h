#pragma once
// What the window manager says of a top-level window, asked of the X server itself: Qt learns of
// a state only after the window manager has already sized the window for it, and knows no state
// for a window maximised along one side only.

class QWidget;

namespace platform {

// Whether the window manager holds the window maximised along either side, full screen or
// hidden. False where there is no X server (offscreen) or the window has no native window yet.
bool HeldInAState(const QWidget* window);

}  // namespace platform
