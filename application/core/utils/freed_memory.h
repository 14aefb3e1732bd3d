#pragma once

namespace brakenvale {

// Gives the memory the allocator holds free back to the system, where the platform's allocator
// can (glibc keeps what a closed screen of 100,000 users freed, hundreds of MB, for later
// allocations; elsewhere this does nothing). It walks the allocator's free lists: call it off
// the UI thread.
void giveBackFreedMemory();

// For a big screen that closes (on the UI thread): a moment later, and again a few seconds
// after, once what was let go off the UI thread (`letGoOffThread`) is released, gives the freed
// memory back on a worker; several closes in that time give it back as one.
void giveBackFreedMemorySoon();

// Keeps the allocator to a few arenas for the whole process (glibc; elsewhere nothing): by
// default each worker thread may take one of its own, 8 a core, and a report parsed on one
// worker and freed on another leaves its arena holding pages no trim can give back. Called at
// the start of the program, before any thread.
void limitAllocatorArenas();

} // namespace brakenvale
