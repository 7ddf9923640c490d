#pragma once
// Keys typed as a modal window comes up. Until the window manager gives the new window the
// keyboard, the X server sends keys to the window that had it; the modal window blocks that one,
// and Qt drops keys for a blocked window before any event filter sees them. Under X such keys are
// held, and handed in the order typed to the modal window once it has the keyboard.

namespace platform {

// Installs the hand-over for the application's life, once; does nothing but under X.
void KeepKeysTypedAtModals();

}  // namespace platform
