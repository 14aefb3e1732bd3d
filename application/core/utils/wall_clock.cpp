/*
 * Reads the time from the stored source when one was given, else from the system.
 */
#include "core/utils/wall_clock.h"

namespace brakenvale {

WallClock WallClock::fixedAt(const QDateTime& instant) {
    return WallClock([instant] { return instant; });
}

QDateTime WallClock::now() const {
    return m_source ? m_source() : QDateTime::currentDateTime();
}

} // namespace brakenvale
