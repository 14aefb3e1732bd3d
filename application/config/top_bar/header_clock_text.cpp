/*
 * Turns an instant into the clock's two strings and steps a menu highlight index, each from its
 * arguments alone.
 */
#include "config/top_bar/header_clock_text.h"

#include <QLocale>
#include <QTimeZone>

namespace brakenvale {

HeaderClockText HeaderClockText::at(const QDateTime& instant) {
    constexpr int kIndiaOffsetSeconds = 19'800;
    // The shifted value still counts as UTC, so formatting adds no further offset: 20:00 UTC reads
    // 01:30 AM on the next day.
    const QDateTime india = instant.toUTC().addSecs(kIndiaOffsetSeconds).toTimeZone(QTimeZone::utc());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return {english.toString(india, QStringLiteral("hh:mm:ss AP")),
            english.toString(india, QStringLiteral("dd MMM yyyy")).toUpper() + QStringLiteral("  ·  IST")};
}

int nextMenuHighlight(int current, int count, bool down) {
    if (count <= 0)
        return -1;
    // Nothing highlighted yet: Down starts at the first entry, Up at the last.
    if (current < 0 || current >= count)
        return down ? 0 : count - 1;
    if (down)
        return (current + 1) % count;
    return ((current - 1 + count) % count + count) % count;
}

} // namespace brakenvale
