/*
 * Works out the size and position of a dialog card from optional requested sizes, a screen-size
 * scale and the window's size. firstLayout gives the opening rectangle; resize and preferredWidth
 * each take the current rectangle and return the next one, so the caller carries the state between
 * calls. Both axes share one pattern: the minimum is first lowered to the maximum, then the size
 * is clamped, so a small window overrides a minimum size.
 */
#include "core/widgets/desktop/common/dialog_geometry.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {
// Clamp that tolerates lo > hi by letting hi win, as the layout rules ask for.
double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
} // namespace

double DialogGeometry::initialWidth() const { return width.value_or(scale.w(400)); }
double DialogGeometry::initialHeight() const { return height.value_or(scale.h(400)); }
// The floor of 200 holds even in a window shorter than that, so the card can be taller than its
// window.
double DialogGeometry::maxHeight() const { return std::max(200.0, window.height() - 2 * scale.h(28)); }

double DialogGeometry::centredTop(double height) const {
    return std::max(scale.h(28), (window.height() - height) / 2);
}

double DialogGeometry::effectiveMinWidth() const {
    // With a scale that leaves numbers unchanged, a width of 800 gives a minimum of 440, while 400
    // gives 360 because 55% of it is only 220.
    return minWidth.value_or(std::max(scale.w(360), 0.55 * initialWidth()));
}

double DialogGeometry::effectiveMinHeight() const {
    return minHeight.value_or(std::max(scale.h(280), 0.55 * initialHeight()));
}

QRectF DialogGeometry::firstLayout() const {
    const double w = clampTo(initialWidth(), std::min(effectiveMinWidth(), maxWidth()), maxWidth());
    const double h = clampTo(initialHeight(), std::min(effectiveMinHeight(), maxHeight()), maxHeight());
    const QPointF pos((window.width() - w) / 2, centredTop(h));
    return {pos, QSizeF(w, h)};
}

double DialogGeometry::fixedWidth() const {
    const double hi = 0.9 * window.width();
    return clampTo(width.value_or(scale.w(400)), std::min(scale.w(200), hi), hi);
}

QPointF DialogGeometry::clampPosition(QPointF position, double dialogWidth) const {
    const double visible = std::min(dialogWidth, scale.w(120));
    // Negative for a card wider than the visible strip: 400 wide with a strip of 120 may go to x =
    // -280, and to x = 880 in a window 1000 wide.
    const double left = visible - dialogWidth;
    const double right = std::max(left, window.width() - visible);
    const double bottom = std::max(0.0, window.height() - scale.h(40));
    return {clampTo(position.x(), left, right), clampTo(position.y(), 0, bottom)};
}

QRectF DialogGeometry::resize(ResizeEdge edge, const QRectF& current, QPointF delta) const {
    const double maxW = maxWidth();
    const double maxH = maxHeight();
    const double minW = std::min(effectiveMinWidth(), maxW);
    const double minH = std::min(effectiveMinHeight(), maxH);
    double x = current.x(), y = current.y(), w = current.width(), h = current.height();
    const bool leftSide = edge == ResizeEdge::left || edge == ResizeEdge::topLeft || edge == ResizeEdge::bottomLeft;
    const bool rightSide = edge == ResizeEdge::right || edge == ResizeEdge::topRight || edge == ResizeEdge::bottomRight;
    const bool topSide = edge == ResizeEdge::top || edge == ResizeEdge::topLeft || edge == ResizeEdge::topRight;
    const bool bottomSide = edge == ResizeEdge::bottom || edge == ResizeEdge::bottomLeft || edge == ResizeEdge::bottomRight;
    if (leftSide) {
        const double nw = clampTo(w - delta.x(), minW, maxW);
        // Moves x by the width really lost, not by delta, so the right edge stays put when the
        // clamp cuts in: 500 wide dragged by 200 with a minimum of 360 moves x by 140.
        x += w - nw;
        w = nw;
    } else if (rightSide) {
        w = clampTo(w + delta.x(), minW, maxW);
    }
    if (bottomSide) {
        h = clampTo(h + delta.y(), minH, maxH);
    } else if (topSide) {
        const double nh = clampTo(h - delta.y(), minH, maxH);
        y += h - nh;
        h = nh;
        if (y < 0) {
            // A negative y is the overshoot above the window. Taking it off the height keeps the
            // bottom edge still (y = -30, h = 400 becomes y = 0, h = 370) unless the minimum
            // height stops it.
            h = clampTo(h + y, minH, maxH);
            y = 0;
        }
    }
    return {clampPosition({x, y}, w), QSizeF(w, h)};
}

std::optional<QRectF> DialogGeometry::preferredWidth(const QRectF& current, double wanted) const {
    if (!resizable)
        return std::nullopt;
    const double nw = clampTo(wanted, std::min(effectiveMinWidth(), maxWidth()), maxWidth());
    if (std::abs(nw - current.width()) < 0.5)
        return std::nullopt;
    // Half of the width change goes to each side, so the card grows about its centre until a
    // window edge stops it.
    const double x = clampTo(current.x() - (nw - current.width()) / 2, 0,
                             std::max(0.0, window.width() - nw));
    return QRectF(QPointF(x, current.y()), QSizeF(nw, current.height()));
}

} // namespace brakenvale
