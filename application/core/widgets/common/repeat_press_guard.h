#pragma once

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <optional>

namespace brakenvale {

// An action button acts once per press a person means: the second press of a double press (or
// any press within the double-click interval of the one that acted) repeats it and is swallowed,
// however fast the operation it started came back. Judged by the events' own timestamps, so a
// press without one (0) is always a new press.
class RepeatPressGuard {
public:
    // True for a press that acts (it is remembered); false for a repeat, which the button ignores.
    bool isNewPress(const QMouseEvent& press) {
        if (press.button() != Qt::LeftButton)
            return true;
        const quint64 at = press.timestamp();
        if (at != 0 && m_lastAt && at >= *m_lastAt &&
            at - *m_lastAt < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()))
            return false;
        m_lastAt = at != 0 ? std::optional<quint64>(at) : std::nullopt;
        return true;
    }

private:
    std::optional<quint64> m_lastAt;
};

} // namespace brakenvale
