#include "core/utils/soft_assert.h"

#include "core/utils/logging.h"

#include <atomic>
#include <cstdlib>

namespace brakenvale {

namespace {
// One per process: whether a broken invariant ends the process.
std::atomic_bool g_fatal{false};
} // namespace

void softAssertFailed(const char* condition, const char* message, const char* file, int line) {
    qCCritical(lcAssert, "%s:%d: %s (%s)", file, line, message, condition);
    if (g_fatal.load())
        std::abort();
}

void setSoftAssertFatal(bool fatal) { g_fatal.store(fatal); }

bool softAssertFatal() { return g_fatal.load(); }

} // namespace brakenvale
