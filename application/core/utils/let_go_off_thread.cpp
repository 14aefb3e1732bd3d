#include "core/utils/let_go_off_thread.h"

#include <QtConcurrent>

namespace brakenvale {

void letGoOffThreadShared(std::shared_ptr<void> held) {
    [[maybe_unused]] auto released = QtConcurrent::run([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace brakenvale
