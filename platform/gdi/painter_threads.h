#pragma once
// Qt's painter splits large fills, lines and scalings over the global thread pool and waits for
// the parts. A pool thread that cannot be started (the address space full) leaves the part undone
// and the painter waiting for good: the window freezes before any allocation fails, and with it
// the message and the recovery copy that a shortage of memory must still bring. So the pool's
// threads are started while there is room and kept for the program's life.

namespace platform {

// Starts every thread of Qt's global pool and keeps them; once per process. Returns how many run.
int KeepPainterThreads();

}  // namespace platform
