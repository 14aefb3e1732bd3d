/*
 * Gives a single scroll bar a proxy style that lays out, hit-tests and paints it, and hands other
 * controls to the base style. The geometry comes from subControlRect, which both the hit test and
 * the painting ask, so the handle that is seen is the one that can be grabbed. useThinScrollBar
 * builds the style, ties it to the bar and also installs it as the bar's event filter.
 */
#include "core/widgets/desktop/common/thin_scroll_bar.h"

#include "core/widgets/desktop/common/box_outline.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>

namespace brakenvale {
namespace {

// The radius is half the extent, which makes the handle's ends half circles. thinScrollBarStyle in
// widget_tokens.cpp repeats these numbers in its style sheet, so a change here needs the same
// change there.
constexpr int kExtent = 6;
constexpr int kEndGap = 2;
constexpr int kHandleMinimum = 24;
constexpr int kHandleRadius = 3;

class ThinScrollBarStyle final : public QProxyStyle {
public:
    ThinScrollBarStyle(QColor handle, QColor hover) : m_handle(handle), m_hover(hover) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent:
            return kExtent;
        case PM_ScrollBarSliderMin:
            return kHandleMinimum;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // Returned untouched, so the base style cannot widen the bar beyond the extent given
        // above.
        if (type == CT_ScrollBar)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        // The gap is taken off along the bar's length alone: a vertical bar 100 high has a track
        // of 96, starting at 2.
        const QRect track =
            horizontal ? bar->rect.adjusted(kEndGap, 0, -kEndGap, 0) : bar->rect.adjusted(0, kEndGap, 0, -kEndGap);
        switch (part) {
        case SC_ScrollBarGroove:
            return track;
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
            return {};
        case SC_ScrollBarSlider:
        case SC_ScrollBarAddPage:
        case SC_ScrollBarSubPage: {
            const int length = horizontal ? track.width() : track.height();
            int handle = length;
            // With nothing to scroll the handle fills the track; skipping the division also avoids
            // a zero divisor when the page step is 0.
            if (bar->maximum != bar->minimum) {
                const uint range = uint(bar->maximum - bar->minimum);
                // The handle's share of the track is the page's share of the whole content: on a
                // track of 96, a range of 100 with a page step of 100 gives 9600 / 200 = 48. A
                // range of 900 gives 9, raised to 24. The product is taken in 64 bits so that a
                // large page step cannot overflow it.
                handle = int((qint64(bar->pageStep) * length) / (range + uint(bar->pageStep)));
                if (handle < kHandleMinimum || range > uint(INT_MAX / 2))
                    handle = kHandleMinimum;
                // On a track shorter than the minimum the handle shrinks to the track, so the
                // travel `length - handle` never goes below zero.
                handle = std::min(handle, length);
            }
            // The position is scaled to the travel left beside the handle: in the example of 48 on
            // 96, halfway through the range gives 2 + 24 = 26.
            const int start = (horizontal ? track.left() : track.top()) +
                              sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                      bar->upsideDown);
            QRect slider = horizontal ? QRect(start, track.top(), handle, track.height())
                                      : QRect(track.left(), start, track.width(), handle);
            // A QRect made from two points includes both, so each page area shares one row or
            // column of pixels with the slider.
            if (part == SC_ScrollBarSubPage)
                slider = QRect(track.topLeft(), horizontal ? slider.bottomLeft() : slider.topRight());
            else if (part == SC_ScrollBarAddPage)
                slider = QRect(horizontal ? slider.topRight() : slider.bottomLeft(), track.bottomRight());
            // Everything above is computed left to right; this mirrors it within the track for
            // right-to-left layouts.
            return visualRect(bar->direction, track, slider);
        }
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
                                     const QWidget* widget) const override {
        if (control != CC_ScrollBar)
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        // The slider is asked first because the page areas overlap its edges by a pixel. The gaps
        // at the ends belong to no part and give SC_None.
        for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
            if (subControlRect(control, option, part, widget).contains(point))
                return part;
        }
        return SC_None;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !painter) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (!(bar->subControls & SC_ScrollBarSlider))
            return;
        const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        // A bar no longer than its two end gaps has no track left, and so no handle to paint.
        if (!handle.isValid())
            return;
        // The slider must be the active part with the pointer over the bar; over the bare track
        // the handle keeps its plain colour.
        const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
        paintBoxOutline(*painter, handle, {.radius = kHandleRadius, .fill = hovered ? m_hover : m_handle});
    }

    // An application-wide change of style unpolishes every widget with the style it leaves, this bar
    // too, and polishes again only those that use the application's: the bar asks for hover events
    // again as the pointer comes in (the hover events follow the entry), so its handle still shows
    // the hover colour.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            if (auto* bar = qobject_cast<QScrollBar*>(watched))
                bar->setAttribute(Qt::WA_Hover);
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    QColor m_handle{};
    QColor m_hover{};
};

} // namespace

// The two colours are read from the palette here and copied into the style, which does not look at
// the palette again.
void useThinScrollBar(QScrollBar* bar, const ThemePalette& palette) {
    if (!bar)
        return;
    // The bar does not own its style: the style lives as long as the bar.
    auto* style =
        new ThinScrollBarStyle(palette.role(VisualRole::scrollHandle), palette.role(VisualRole::scrollHandleHover));
    style->setParent(bar);
    bar->setStyle(style);
    // Needed for the style's eventFilter to see the bar's Enter events; setting the style does not
    // install it as a filter.
    bar->installEventFilter(style);
}

} // namespace brakenvale
