/*
 * Closes the holder once; repeat calls do nothing.
 */
#include "core/state/state_holder.h"

namespace brakenvale {

void StateHolder::close() {
    if (m_closed)
        return;
    // Set before emitting, so re-entrant calls return.
    m_closed = true;
    Q_EMIT closed();
}

} // namespace brakenvale
