/*
 * Sets SIGPIPE to be ignored for the whole process where the platform defines it.
 */
#include "core/utils/process_signals.h"

#include <csignal>

namespace brakenvale {

void ignoreBrokenPipes() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace brakenvale
