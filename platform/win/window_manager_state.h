#pragma once
// What the window manager says of a top-level window, asked of the X server itself: Qt learns of
// a state only after the window manager has already sized the window for it, knows no state for
// a window maximised along one side only, and may miss the frame drawn around a window.

#include <QMargins>
#include <QPoint>
#include <QRect>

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

// The frame the window manager draws around a top-level window, as it tells the X server; Qt's
// where it tells nothing. Qt reads it once, and may keep none for a window framed while it looked
// (one made again for a child that draws through the GPU, under fluxbox), or the one the window
// had before a state.
QMargins WindowFrame(const QWidget* window);
// The frame that goes with the geometry Qt has of the window: Qt's, read as it saw the window
// (the window manager may already draw another for a state Qt has not seen yet), and where Qt
// has none, the window manager's.
QMargins SeenFrame(const QWidget* window);
// Whether the window manager has framed the window.
bool Framed(const QWidget* window);
// The window with that frame, on the screen.
QRect FrameGeometry(const QWidget* window);
// Puts the window's frame at `at`. Qt places a window it has made by the frame it knows of as it
// looks, and by its inside where it knows none yet (the window manager then frames it a title
// bar higher): the window manager is told besides that the place is the frame's.
void MoveFrame(QWidget* window, const QPoint& at);

}  // namespace platform
