#pragma once

#include <QSizeF>

namespace brakenvale {

// The screen-size adapter of a window: design sizes (w, h, r, sp) times the window's factors.
// Each window gives its own size as the design size, so the width, radius and text factors
// are 1, and the height factor is max(window height, 700) / window height.
class ResponsiveSize {
public:
    explicit ResponsiveSize(QSizeF windowSize = {}) { setWindowSize(windowSize); }

    void setWindowSize(QSizeF windowSize);

    double w(double design) const { return design; }
    double r(double design) const { return design; }
    double sp(double design) const { return design; }
    double h(double design) const { return design * m_heightFactor; }
    double heightFactor() const { return m_heightFactor; }

private:
    double m_heightFactor = 1.0;
};

} // namespace brakenvale
