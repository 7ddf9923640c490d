#pragma once
// What the window manager says of a top-level window, asked of the X server itself: Qt learns of
// a state only after the window manager has already sized the window for it, and knows no state
// for a window maximised along one side only.

class QWidget;

namespace platform {

// Whether the window manager holds the window maximised along either side, full screen or
// hidden. False where there is no X server (offscreen) or the window has no native window yet.
bool HeldInAState(const QWidget* window);

// Qt reads a window's state again when the window manager changes it, but not when it deletes it,
// as fluxbox does as it restores a window: Qt would hold the window maximised from then on.
// Installs, once for the application's life, what hands such a deletion to Qt as a change, after
// which Qt reads that no state is held. Does nothing but under X.
void FollowDeletedStates();

}  // namespace platform
