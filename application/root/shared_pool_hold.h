#pragma once

namespace brakenvale {

// Qt's raster engine splits a large fill or scaling into bands run on the shared thread pool,
// which makes a thread per band up to the machine's cores: the start's first frames (the whole
// window, the sign-in page's backdrop) made eight of them, each with its stack and allocation
// arena, all made and waited for before the sign-in card is on the screen. The main window's start
// holds the pool to one thread until its first page's frame is drawn, then gives it back its own
// size. One hold per process: a start that begins while one is held changes nothing, and the end
// always restores the size the pool had before the first hold.
class SharedPoolHold {
public:
    static void begin();
    static void end();
};

} // namespace brakenvale
