#pragma once

#include "core/utils/responsive_size.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace brakenvale {

enum class ResizeEdge { left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight };

// The size and placement arithmetic of the dialog frame, free of widgets so it can be tested
// on its own. `window` is the window's size; `scale` its screen-size adapter.
struct DialogGeometry {
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<double> minWidth{};
    std::optional<double> minHeight{};
    bool resizable = false;
    QSizeF window{};
    ResponsiveSize scale{};

    double initialWidth() const;
    double initialHeight() const;
    double maxHeight() const;
    double maxWidth() const { return 0.95 * window.width(); }
    double effectiveMinWidth() const;
    double effectiveMinHeight() const;

    // The size and top-left corner of the first layout.
    QRectF firstLayout() const;

    // The top of a card of this height centred on the window's height, kept below the top margin.
    double centredTop(double height) const;

    // The width drawn when the dialog is not resizable (also the width moves are clamped with).
    double fixedWidth() const;

    // Keeps at least min(w, 120) of the card inside horizontally and its top between 0 and
    // the window bottom less 40.
    QPointF clampPosition(QPointF position, double dialogWidth) const;

    // One update of a pan on a resize handle, from the current rectangle.
    QRectF resize(ResizeEdge edge, const QRectF& current, QPointF delta) const;

    // The rectangle after the content asked for `wanted` width; none when nothing changes.
    std::optional<QRectF> preferredWidth(const QRectF& current, double wanted) const;
};

} // namespace brakenvale
