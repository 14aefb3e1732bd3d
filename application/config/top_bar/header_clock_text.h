#pragma once

#include <QDateTime>
#include <QString>

namespace brakenvale {

// The two lines of the rail's India-time clock for a UTC instant: "hh:mm:ss AP" and
// "dd MMM yyyy  ·  IST" (upper-cased), always India Standard Time (UTC + 5 h 30 min) whatever
// the machine's zone. The clock widget reads the instant from an injectable clock.
struct HeaderClockText {
    QString time{};
    QString date{};

    static HeaderClockText at(const QDateTime& instant);
};

// The keyboard highlight of a pop-out menu of `count` entries (-1 for none): Arrow Down and Up
// wrap, and from none Down gives the first entry and Up the second-to-last.
int nextMenuHighlight(int current, int count, bool down);

} // namespace brakenvale
