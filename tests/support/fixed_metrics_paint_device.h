#pragma once

#include <QPaintDevice>
#include <QSize>

namespace brakenvale::test {

// A paint device of a fixed size at 96 dpi and a device pixel ratio of 1, for the recorders that
// take what a widget paints without rasterising it: a subclass gives the engine.
class FixedMetricsPaintDevice : public QPaintDevice {
public:
    explicit FixedMetricsPaintDevice(QSize size) : m_size(size) {}

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
};

} // namespace brakenvale::test
