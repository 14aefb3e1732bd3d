#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// The chart-window session stamp of one engine: the text that the chart windows of the
// current login are launched with, so that windows of an earlier login are never reused.
// Bound at sign-in; forgotten by the session cache cleaner and at sign-out. One per engine.
class ChartSessionStamp {
public:
    // A new stamp: the current time in microseconds, a counter raised on every call and a
    // random number below 2^30, joined by "-".
    static QString create();

    // Binds the trimmed stamp; a blank one binds none.
    void bind(const QString& stamp);
    void forget() { m_current.reset(); }
    const std::optional<QString>& current() const { return m_current; }

private:
    std::optional<QString> m_current;
};

} // namespace brakenvale
