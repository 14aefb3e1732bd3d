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

// Sets the allocator up for a program whose screens hold lists of 100,000 rows (glibc; elsewhere
// nothing): an arena for each thread the program runs at once and no more (by default up to 8 a
// core; held to fewer, the workers share the UI thread's, whose give-back of a list they freed
// there then holds the UI thread), and a fixed size from which a block is mapped on its own (by
// default that size grows with every big block freed, so that the next replies and row arrays of
// many MB come from the heap and leave it in pieces; mapped, they go back to the system as they are
// freed), small blocks merged as they are freed (no "fast" lists, whose merging all at once
// later held the UI thread), and each heap grown in large steps and shrunk only when much of it is
// free at its top (a change of the process's mappings waits for every other thread's). A value
// the environment gives (MALLOC_ARENA_MAX, MALLOC_MMAP_THRESHOLD_, MALLOC_TOP_PAD_,
// MALLOC_TRIM_THRESHOLD_, the mxfast tunable) is kept. Called at the start of the program, before
// any thread.
void setUpAllocator();

} // namespace brakenvale
