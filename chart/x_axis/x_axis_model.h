#pragma once

#include "chart/helpers/chart_animation.h"
#include "chart/models/entry_list.h"
#include "chart/x_axis/gap_manager.h"

#include <QObject>

#include <functional>
#include <optional>
#include <variant>

namespace brakenvale::chart {

enum class ViewingMode { followCurrentTick, fitData, stationary };

// The entries the time axis is fed with: the main series' ticks or candles.
using AxisEntries = std::variant<TickList, CandleList>;

// The one time axis of a chart: the visible window (right bound epoch, ms per px, width), epoch
// to x and back with market gaps left out, and the moves of the window (pans, pinches, flings,
// following live data, fitting the data, scrolling to the last tick). Every change notifies.
// Wall-clock time comes from the injected clock; the scroll animation is advanced by onNewFrame.
class XAxisModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Epoch()>;

    XAxisModel(Clock clock, AxisEntries entries, Epoch granularity, std::optional<Epoch> minEpoch,
               std::optional<Epoch> maxEpoch, double initialIntervalWidth, std::function<void()> onScaleOrScroll,
               QObject* parent = nullptr);

    double xFromEpoch(Epoch epoch) const;
    Epoch epochFromX(double x) const;
    // Pixels between a and b (a <= b), gaps removed.
    double pxBetween(Epoch a, Epoch b) const;
    double pxFromMs(double ms) const { return ms / m_msPerPx; }
    Epoch shift(Epoch epoch, double px) const;

    Epoch leftBoundEpoch() const;
    Epoch rightBoundEpoch() const { return m_rightBoundEpoch; }
    double msPerPx() const { return m_msPerPx; }
    Epoch granularity() const { return m_granularity; }
    bool hasHitLimit() const;
    ViewingMode viewingMode() const;
    Epoch nowEpoch() const { return m_nowEpoch; }
    const GapManager& gaps() const { return m_gaps; }
    const AxisEntries& entries() const { return m_entries; }
    bool isDataFitMode() const { return m_dataFitMode; }
    // A scroll animation or a fling is moving the window.
    bool isAnimating() const { return m_scrollAnimation.isAnimating(); }

    std::optional<double> width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

    struct Update {
        std::optional<AxisEntries> entries;
        std::optional<Epoch> granularity;
        std::optional<bool> isLive;
        std::optional<double> maxCurrentTickOffset;
        std::optional<Epoch> minEpoch;
        std::optional<Epoch> maxEpoch;
    };
    void update(const Update& update);

    void scale(double factor);
    void zoomAround(double factor, double focalX);
    void scrollBy(double px);
    void scrollToLastTick(bool animate);
    void fitAvailableData();
    void enableDataFit();
    void disableDataFit();

    void onScaleAndPanStart();
    void onScaleUpdate(double scaleFactor, double focalX);
    void onPanUpdate(double dx);
    void onScaleAndPanEnd(double velocityX);

    // Once per display frame: advances the scroll animation, then follows, fits or re-clamps.
    void onNewFrame();

    // The grid times of the current window, thinned (no two closer than 80 px, none in a gap).
    std::vector<Epoch> getNoOverlapGridTimestamps() const;

    static constexpr double kMinIntervalWidth = 2;
    static constexpr double kMaxIntervalWidth = 160;

Q_SIGNALS:
    void changed();

private:
    std::size_t entryCount() const;
    std::optional<Epoch> lastEntryEpoch() const;
    void takeEntries(const AxisEntries& entries);
    void clampRightBound();
    void scrollToEpoch(Epoch epoch);
    void applyScale(double factor);
    void afterMove(bool scaled);
    void fit();
    double minMsPerPx() const { return static_cast<double>(m_granularity) / kMaxIntervalWidth; }
    double maxMsPerPx() const { return static_cast<double>(m_granularity) / kMinIntervalWidth; }
    Epoch minRightBoundEpoch() const { return shift(m_minEpoch, m_maxCurrentTickOffset); }
    Epoch maxRightBoundEpoch() const { return shift(m_maxEpoch, m_maxCurrentTickOffset); }

    // The gap-free position of the right bound, kept for the bound and gaps it was made for.
    Epoch rightBoundPosition() const;
    mutable Epoch m_rightPositionFor = 0;
    mutable std::uint64_t m_rightPositionGeneration = 0;
    mutable bool m_rightPositionValid = false;
    mutable Epoch m_rightPosition = 0;

    Clock m_clock;
    Epoch m_granularity;
    double m_initialIntervalWidth;
    double m_msPerPx;
    std::optional<double> m_width;
    Epoch m_rightBoundEpoch = 0;
    Epoch m_nowEpoch = 0;
    Epoch m_lastEpoch = 0;
    Epoch m_minEpoch = 0;
    Epoch m_maxEpoch = 0;
    double m_maxCurrentTickOffset = 150;
    double m_defaultTickOffset = 150;
    bool m_dataFitMode = false;
    bool m_isLive = true;
    bool m_hasEntries = false;
    AxisEntries m_entries;
    GapManager m_gaps;
    ChartAnimationController m_scrollAnimation;
    std::optional<double> m_previousAnimationValue;
    std::optional<double> m_gestureStartScale;
    std::function<void()> m_onScaleOrScroll;
};

} // namespace brakenvale::chart
