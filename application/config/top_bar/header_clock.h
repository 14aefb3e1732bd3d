#pragma once

#include "config/top_bar/backdrop_widget.h"
#include "config/top_bar/header_clock_text.h"
#include "core/widgets/common/animation_beat.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPixmap>

#include <functional>

class QPainter;
class QTimer;

namespace brakenvale {

// The expanded rail's India-time clock ("nav_header_clock"): a clock badge and two lines, the
// time with equal-width figures and the date with "  ·  IST". It reads the instant from
// `clock` when created and on every tick of its one-second timer, which stops with the widget.
// Its ticks repaint the clock alone: at the first tick it keeps a picture of the rail beneath
// it and paints that itself, as the connection dot does.
class HeaderClock : public BackdropWidget {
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
// cycle and resets it. The halo is drawn on every sixth beat of the animation beat (about 3.5
// times a second, enough for a slow fade; on the ticker strip's beats, so that both repaint
// together), and only while the dot is shown and its window not minimised. Its frames repaint
// the dot alone: at its first frame it keeps a picture of what lies beneath it (the logo's
// corner over the rail, drawn by its ancestors without their other children) and paints that
// itself, as an opaque widget; a change of palette, style, size, place or pixel ratio takes the
// picture again. The cycle runs in 50 ms steps, each drawn over that picture once and copied on
// its later frames.
class PulsingDot : public BackdropWidget {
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
    void backdropChanged() override { m_pictures.clear(); }

private:
    void syncFrames();
    int step() const; // the step of the cycle now
    void draw(QPainter& painter, int step) const;
    void frame();

    QColor m_color;
    QColor m_border;
    bool m_pulsing = false;
    AnimationBeat m_frames;
    QElapsedTimer m_cycle;
    QList<QPixmap> m_pictures; // the backdrop with the dot at each step of the cycle, as drawn
};

} // namespace brakenvale
