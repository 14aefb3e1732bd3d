/*
 * Defines fsync and fdatasync in the test binary, counts each call for its thread and for the
 * process, then forwards it.
 */
#include "tests/support/sync_counter.h"

#include <atomic>

#include <dlfcn.h>

namespace {

thread_local int syncsHere = 0;
std::atomic<int> syncsAnywhere{0};

template <typename Sync>
Sync nextSync(const char* name) {
    // RTLD_NEXT looks past this binary's own definition; finding that one again would make the
    // call recurse without end.
    return reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, name));
}

void counted() {
    ++syncsHere;
    // Relaxed order is enough, as the counter guards no other data.
    syncsAnywhere.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" int fsync(int fd) {
    counted();
    static const auto next = nextSync<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    counted();
    static const auto next = nextSync<int (*)(int)>("fdatasync");
    return next(fd);
}

namespace brakenvale::test {

int syncsOnThisThread() {
    return syncsHere;
}

int syncsOnAnyThread() {
    return syncsAnywhere.load(std::memory_order_relaxed);
}

} // namespace brakenvale::test
