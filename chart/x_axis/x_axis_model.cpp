/*
 * Holds the visible window as a right bound epoch and a scale in ms per px, and derives the left
 * bound and x positions from them with market gaps left out. Gestures, frames and new settings
 * change those two values; the bound is then clamped, and afterMove runs the owner's callback and
 * emits changed. New entries refresh the gaps first, because shifts, limits and pixel distances
 * all read them. A width must be set before scrollToEpoch or fit can move anything.
 */
#include "chart/x_axis/x_axis_model.h"

#include "chart/x_axis/time_grid.h"

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

namespace {

constexpr Epoch kAxisMinGapStep = 60000;
constexpr double kDataFitLeftPadding = 16;
constexpr double kDataFitRightPadding = 120;

std::size_t axisEntryCount(const AxisEntries& entries) {
    return std::visit([](const auto& list) { return list.size(); }, entries);
}

Epoch axisEntryEpoch(const AxisEntries& entries, std::size_t index) {
    return std::visit([index](const auto& list) { return list[index].epoch; }, entries);
}

// Same entry by the entry kind's own equality (ticks by identity, candles by value).
bool axisSameEntry(const AxisEntries& a, std::size_t i, const AxisEntries& b, std::size_t j) {
    if (a.index() != b.index())
        return false;
    if (a.index() == 0)
        return std::get<0>(a)[i].isSame(std::get<0>(b)[j]);
    return std::get<1>(a)[i] == std::get<1>(b)[j];
}

// The first `count` entries of both lists are the same entries (cheap for a list handed on).
bool axisSamePrefix(const AxisEntries& a, const AxisEntries& b, std::size_t count) {
    if (a.index() != b.index())
        return false;
    if (a.index() == 0)
        return std::get<0>(a).samePrefixAs(std::get<0>(b), count);
    return std::get<1>(a).samePrefixAs(std::get<1>(b), count);
}

std::vector<TimeRange> axisFindGaps(const AxisEntries& entries, Epoch maxStep, std::size_t from, std::size_t to) {
    return std::visit([&](const auto& list) { return findGaps(list, maxStep, from, to); }, entries);
}

} // namespace

// The first scale is granularity over interval width: 60000 ms at 20 px per interval gives 3000 ms
// per px. A granularity below 1 is raised to 1.
XAxisModel::XAxisModel(Clock clock, AxisEntries entries, Epoch granularity, std::optional<Epoch> minEpoch,
                       std::optional<Epoch> maxEpoch, double initialIntervalWidth,
                       std::function<void()> onScaleOrScroll, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_granularity(std::max<Epoch>(granularity, 1)),
      m_initialIntervalWidth(initialIntervalWidth),
      m_msPerPx(static_cast<double>(m_granularity) / initialIntervalWidth), m_entries(entries),
      m_onScaleOrScroll(std::move(onScaleOrScroll)) {
    const Epoch now = m_clock();
    const std::size_t count = axisEntryCount(entries);
    m_nowEpoch = count > 0 ? axisEntryEpoch(entries, count - 1) : now;
    m_minEpoch = minEpoch ? *minEpoch : (count > 0 ? axisEntryEpoch(entries, 0) : now);
    m_maxEpoch = maxEpoch ? *maxEpoch : (count > 0 ? axisEntryEpoch(entries, count - 1) : m_nowEpoch);
    m_lastEpoch = now;
    // No gaps are known yet, so this is a provisional bound; takeEntries finds the gaps and clamps
    // it. m_entries is already filled here, but m_hasEntries is still false, which makes
    // takeEntries search the whole list instead of only its end.
    m_rightBoundEpoch = shift(m_maxEpoch, 150);
    takeEntries(entries);
    m_scrollAnimation.setListener([this] {
        const double value = m_scrollAnimation.value();
        // The animation value is the distance in px since the start, so the window moves by the
        // difference: values 30 then 50 scroll by 30, then 20. Each new animation must therefore
        // reset the previous value to 0.
        scrollBy(value - m_previousAnimationValue.value_or(0));
        if (hasHitLimit())
            m_scrollAnimation.stop();
        m_previousAnimationValue = value;
    });
}

Epoch XAxisModel::shift(Epoch epoch, double px) const {
    return shiftEpochByPx(epoch, m_gaps.gaps(), m_msPerPx, px);
}

double XAxisModel::pxBetween(Epoch a, Epoch b) const {
    return static_cast<double>(m_gaps.removeGaps(TimeRange{a, b})) / m_msPerPx;
}

// Cached for the bound's epoch and the gap generation, so painting many x positions looks it up
// once. Zooming alone leaves it valid, because the position is in ms.
Epoch XAxisModel::rightBoundPosition() const {
    if (!m_rightPositionValid || m_rightPositionFor != m_rightBoundEpoch ||
        m_rightPositionGeneration != m_gaps.generation()) {
        m_rightPosition = m_gaps.gapFreePosition(m_rightBoundEpoch);
        m_rightPositionFor = m_rightBoundEpoch;
        m_rightPositionGeneration = m_gaps.generation();
        m_rightPositionValid = true;
    }
    return m_rightPosition;
}

double XAxisModel::xFromEpoch(Epoch epoch) const {
    // width ± pxBetween(...) on either side of the right bound, from positions: one bisection.
    const double w = m_width.value_or(0);
    const Epoch position = m_gaps.gapFreePosition(epoch);
    const Epoch right = rightBoundPosition();
    const double ms =
        position >= right ? static_cast<double>(position - right) : -static_cast<double>(right - position);
    return w + ms / m_msPerPx;
}

Epoch XAxisModel::epochFromX(double x) const {
    return shift(m_rightBoundEpoch, x - m_width.value_or(0));
}

Epoch XAxisModel::leftBoundEpoch() const {
    return shift(m_rightBoundEpoch, -m_width.value_or(0));
}

bool XAxisModel::hasHitLimit() const {
    return m_rightBoundEpoch == maxRightBoundEpoch() || m_rightBoundEpoch == minRightBoundEpoch();
}

std::size_t XAxisModel::entryCount() const {
    return axisEntryCount(m_entries);
}

std::optional<Epoch> XAxisModel::lastEntryEpoch() const {
    const std::size_t count = entryCount();
    if (count == 0)
        return std::nullopt;
    return axisEntryEpoch(m_entries, count - 1);
}

ViewingMode XAxisModel::viewingMode() const {
    // Data fitting takes precedence. Following needs live data, the current epoch left of the
    // right bound and, if there are entries, the last one more than 30 px right of the left bound;
    // otherwise the view is stationary.
    if (m_dataFitMode)
        return ViewingMode::fitData;
    const auto last = lastEntryEpoch();
    if (m_isLive && m_nowEpoch < m_rightBoundEpoch && (!last || *last > shift(leftBoundEpoch(), 30)))
        return ViewingMode::followCurrentTick;
    return ViewingMode::stationary;
}

void XAxisModel::takeEntries(const AxisEntries& entries) {
    const std::size_t newCount = axisEntryCount(entries);
    const std::size_t heldCount = entryCount();
    const bool firstLoad = !m_hasEntries;
    // The new list continues the held one: the entries before the last they share are the same
    // (the last may be a live candle replaced, entries may follow it), so only the gaps from the
    // one before it on can differ, and a live tick reads a few entries, not the history.
    const std::size_t shared = std::min(newCount, heldCount);
    // With 100 entries held and 101 given, shared is 100: the first 99 are compared, from becomes
    // 98 and gaps are searched from entry 98 on. Below 2 shared entries, shared - 2 would wrap
    // around.
    const bool continues = !firstLoad && shared >= 2 && axisSamePrefix(entries, m_entries, shared - 1);
    // Older history put in front: the first entry differs, the last matches and the list grew.
    // With 50 held and 80 new, oldFirstAt is 30 and entries 0 to 30 are searched, which covers the
    // joint between 29 and 30.
    const bool prepend = !firstLoad && !continues && newCount > 0 && heldCount > 0 &&
                         !axisSameEntry(entries, 0, m_entries, 0) &&
                         axisSameEntry(entries, newCount - 1, m_entries, heldCount - 1) && newCount > heldCount;
    const Epoch maxStep = std::max(m_granularity, kAxisMinGapStep);
    if (continues) {
        const std::size_t from = shared - 2;
        m_gaps.replaceFrom(saturatingAdd(axisEntryEpoch(entries, from), maxStep),
                           axisFindGaps(entries, maxStep, from, newCount));
    } else if (firstLoad || !prepend) {
        m_gaps.replaceGaps(axisFindGaps(entries, maxStep, 0, newCount));
    } else {
        // The new front part: the new entries up to and including the first previously held one.
        const std::size_t oldFirstAt = newCount - heldCount;
        m_gaps.insertInFront(axisFindGaps(entries, maxStep, 0, oldFirstAt + 1));
    }
    m_entries = entries;
    m_hasEntries = true;
    clampRightBound();
}

void XAxisModel::clampRightBound() {
    const Epoch lower = minRightBoundEpoch();
    const Epoch upper = maxRightBoundEpoch();
    // std::clamp needs lower <= upper, so crossed limits leave the bound as it is.
    if (upper < lower)
        return;
    m_rightBoundEpoch = std::clamp(m_rightBoundEpoch, lower, upper);
}

void XAxisModel::afterMove(bool /*scaled*/) {
    if (m_onScaleOrScroll)
        m_onScaleOrScroll();
    Q_EMIT changed();
}

void XAxisModel::update(const Update& update) {
    if (update.isLive)
        m_isLive = *update.isLive;
    if (update.granularity && *update.granularity != m_granularity && *update.granularity > 0) {
        m_granularity = *update.granularity;
        // Drops any zoom. It comes before the scroll, whose shift converts the px offset with the
        // new scale.
        m_msPerPx = static_cast<double>(m_granularity) / m_initialIntervalWidth;
        scrollToEpoch(shift(m_maxEpoch, m_maxCurrentTickOffset));
    }
    if (update.entries)
        takeEntries(*update.entries);
    if (update.minEpoch)
        m_minEpoch = *update.minEpoch;
    if (update.maxEpoch)
        m_maxEpoch = *update.maxEpoch;
    if (update.maxCurrentTickOffset)
        m_maxCurrentTickOffset = *update.maxCurrentTickOffset;
}

void XAxisModel::scrollToEpoch(Epoch epoch) {
    if (!m_width || epoch == m_rightBoundEpoch)
        return;
    m_rightBoundEpoch = epoch;
    clampRightBound();
    afterMove(false);
}

// Positive px moves towards later times. Even 0 px clamps and notifies, which onNewFrame relies on
// for a stationary window.
void XAxisModel::scrollBy(double px) {
    m_rightBoundEpoch = shift(m_rightBoundEpoch, px);
    clampRightBound();
    afterMove(false);
}

void XAxisModel::applyScale(double factor) {
    // During a gesture the factor counts from its start, not from the last update. A granularity
    // of 60000 allows 375 to 30000 ms per px: from a base of 3000, factor 2 gives 1500, while
    // factor 10 gives 300, raised to 375.
    const double base = m_gestureStartScale.value_or(m_msPerPx);
    m_msPerPx = std::clamp(base / factor, minMsPerPx(), maxMsPerPx());
}

void XAxisModel::scale(double factor) {
    applyScale(factor);
    afterMove(true);
}

void XAxisModel::zoomAround(double factor, double focalX) {
    m_dataFitMode = false;
    m_gestureStartScale = m_msPerPx;
    if (!m_width) {
        scale(factor);
        return;
    }
    // Read at the old scale, then used at the new one, so this epoch stays under focalX unless the
    // clamp intervenes. With width 800, focalX 600 and 1000 ms per px it lies 200000 ms before the
    // bound; factor 2 makes that 100000 ms.
    const Epoch focalEpoch = shift(m_rightBoundEpoch, -(*m_width - focalX));
    applyScale(factor);
    m_rightBoundEpoch = shift(focalEpoch, *m_width - focalX);
    clampRightBound();
    afterMove(true);
}

void XAxisModel::onScaleAndPanStart() {
    m_scrollAnimation.stop();
    m_gestureStartScale = m_msPerPx;
    m_dataFitMode = false;
}

void XAxisModel::onScaleUpdate(double scaleFactor, double focalX) {
    // While following, the current epoch is the fixed point instead of focalX. The mode is read
    // before the scale changes, and it guarantees m_nowEpoch < m_rightBoundEpoch, the order
    // pxBetween expects.
    if (viewingMode() == ViewingMode::followCurrentTick) {
        const double d = pxBetween(m_nowEpoch, m_rightBoundEpoch);
        applyScale(scaleFactor);
        m_rightBoundEpoch = shift(m_nowEpoch, d);
    } else {
        const double w = m_width.value_or(0);
        const Epoch focalEpoch = shift(m_rightBoundEpoch, -(w - focalX));
        applyScale(scaleFactor);
        m_rightBoundEpoch = shift(focalEpoch, w - focalX);
    }
    clampRightBound();
    afterMove(true);
}

void XAxisModel::onPanUpdate(double dx) {
    scrollBy(-dx);
}

void XAxisModel::onScaleAndPanEnd(double velocityX) {
    m_previousAnimationValue = 0;
    m_scrollAnimation.setValue(0);
    m_scrollAnimation.fling(-velocityX, m_clock());
}

void XAxisModel::scrollToLastTick(bool animate) {
    const Epoch duration = animate ? 600 : 0;
    const Epoch last = lastEntryEpoch().value_or(m_nowEpoch);
    const Epoch target = saturatingAdd(shift(last, m_defaultTickOffset), duration);
    const double distance =
        target > m_rightBoundEpoch ? pxBetween(m_rightBoundEpoch, target) : -pxBetween(target, m_rightBoundEpoch);
    // Takes a bound resting on its lower limit off it; otherwise a first step of 0 px would meet
    // hasHitLimit and stop the animation.
    m_rightBoundEpoch = saturatingAdd(m_rightBoundEpoch, 1);
    m_previousAnimationValue = 0;
    m_scrollAnimation.setValue(0);
    m_scrollAnimation.animateTo(distance, m_clock(), duration, ChartCurve::easeOut);
}

void XAxisModel::fit() {
    if (!m_width || entryCount() == 0)
        return;
    const double available = *m_width - (kDataFitLeftPadding + kDataFitRightPadding);
    // A width of 736 leaves 600 px, so 100 entries of 60000 ms give 10000 ms per px, or 6 px each.
    // Entries are counted, not clock time, so market gaps take no room.
    m_msPerPx = std::clamp(static_cast<double>(entryCount()) * static_cast<double>(m_granularity) / available,
                           minMsPerPx(), maxMsPerPx());
    scrollToEpoch(shift(*lastEntryEpoch(), kDataFitRightPadding));
}

void XAxisModel::fitAvailableData() {
    fit();
    // At the largest scale an interval is 2 px wide and further entries would not fit, so fitting
    // ends. With 600 px available that happens from 300 entries on.
    if (m_msPerPx >= maxMsPerPx())
        m_dataFitMode = false;
}

void XAxisModel::enableDataFit() {
    m_dataFitMode = true;
    Q_EMIT changed();
}

void XAxisModel::disableDataFit() {
    m_dataFitMode = false;
    Q_EMIT changed();
}

void XAxisModel::onNewFrame() {
    const Epoch now = m_clock();
    m_scrollAnimation.tick(now);
    // Clock time since the previous frame, so the first frame after a pause carries the whole
    // pause; clamping in scrollToEpoch holds the bound at its limit.
    const Epoch elapsed = now - m_lastEpoch;
    const auto last = lastEntryEpoch();
    m_nowEpoch = last ? *last : saturatingAdd(m_nowEpoch, elapsed);
    switch (viewingMode()) {
    case ViewingMode::followCurrentTick:
        scrollToEpoch(saturatingAdd(m_rightBoundEpoch, elapsed));
        break;
    case ViewingMode::fitData:
        fitAvailableData();
        break;
    case ViewingMode::stationary:
        scrollBy(0);
        break;
    }
    m_lastEpoch = now;
}

std::vector<Epoch> XAxisModel::getNoOverlapGridTimestamps() const {
    const Epoch interval = timeGridInterval(m_msPerPx);
    const std::vector<Epoch> candidates = gridTimestamps(interval, leftBoundEpoch(), m_rightBoundEpoch);
    // Distances leave gaps out, so times far apart on the clock but close on screen, as across a
    // closed weekend, are thinned too.
    return calculateNoOverlapGridTimestamps(
        candidates, [this](Epoch a, Epoch b) { return pxBetween(a, b); },
        [this](Epoch e) { return m_gaps.isInGap(e); });
}

} // namespace brakenvale::chart
