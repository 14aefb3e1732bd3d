#pragma once

#include "config/top_bar/header_clock_text.h"
#include "core/widgets/common/animation_beat.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QTimer;

namespace brakenvale {

// The expanded rail's India-time clock ("nav_header_clock"): a clock badge and two lines, the
// time with equal-width figures and the date with "  ·  IST". It reads the instant from
// `clock` when created and on every tick of its one-second timer, which stops with the widget.
class HeaderClock : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit HeaderClock(Clock clock, QWidget* parent = nullptr);

    const HeaderClockText& text() const { return m_text; }
    // Reads the clock again and redraws (what the timer does each second).
    void tick();

    QSize sizeHint() const override { return {212, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock m_clock;
    HeaderClockText m_text;
    QTimer* m_timer;
};

// The connection dot of the logo: a solid dot with a border and, while pulsing, a fading halo
// that grows to 2.2 times the dot over a repeating 1.6 s cycle. Clearing the flag stops the
// cycle and resets it. The halo is drawn on every third beat of the animation beat (about 7
// times a second, enough for a slow fade; on the ticker strip's beats, so that both repaint
// together; each of its frames repaints the rail's logo and bar beneath it), and only while the
// dot is shown and its window not minimised.
class PulsingDot : public QWidget {
    Q_OBJECT

public:
    PulsingDot(QColor color, QColor border, bool pulsing, QWidget* parent = nullptr);

    void setLook(QColor color, QColor border, bool pulsing);
    bool isPulsing() const;
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {26, 26}; }
    // The halo's frame interval, and whether its frames are being drawn now.
    int frameIntervalMs() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncFrames();
    double phase() const; // 0 to 1 within the cycle

    QColor m_color;
    QColor m_border;
    bool m_pulsing = false;
    AnimationBeat m_frames;
    QElapsedTimer m_cycle;
};

} // namespace brakenvale
