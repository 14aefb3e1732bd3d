#include "core/themes/open_sans.h"

#include <atomic>
#include <mutex>

namespace brakenvale {
namespace {

// One per process, as the font database is.
struct OpenSansRegistration {
    std::mutex mutex{};
    void (*registration)() = nullptr;
    std::atomic<bool> done{false};
};

OpenSansRegistration& state() {
    static OpenSansRegistration registration;
    return registration;
}

} // namespace

void useOpenSans() {
    OpenSansRegistration& s = state();
    // Every style made calls this: after the first registration it is one load.
    if (s.done.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(s.mutex);
    if (s.done.load(std::memory_order_relaxed) || !s.registration)
        return;
    s.registration();
    s.done.store(true, std::memory_order_release);
}

void useFontFamily(const QString& family) {
    if (family == QLatin1String("Open Sans"))
        useOpenSans();
}

void setOpenSansRegistration(void (*registration)()) {
    OpenSansRegistration& s = state();
    const std::lock_guard lock(s.mutex);
    s.registration = registration;
    s.done.store(false, std::memory_order_release);
}

} // namespace brakenvale
