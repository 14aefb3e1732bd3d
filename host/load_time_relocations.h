#pragma once

#include <cstddef>
#include <cstdint>

namespace brakenvale::host {

// The executable's table of relocations is read once, by the loader, before `main`, and never
// again; its pages stay mapped all the same (0.9 MB of the program's resident memory at the
// sign-in page). This gives those pages back: they are clean pages of the executable's file, so
// nothing is lost, and one touched again would only be read back from the file. Only whole pages
// inside the table are given back (never one it shares with other data), and the table of lazily
// bound calls, which the loader reads as each is first called, stays. Does nothing where the
// executable has no such table or on a platform without these mappings.
struct ReleasedPages {
    std::uintptr_t start = 0; // the first page given back
    std::size_t size = 0;     // bytes given back, whole pages; 0: none
};
ReleasedPages releaseLoadTimeRelocations();

} // namespace brakenvale::host
