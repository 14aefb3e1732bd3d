/*
 * Draws a wizard's steps as a row of dots joined by connectors, with the current step as a wider
 * labelled chip. The geometry is worked out in unscaled row coordinates by markerRect, and
 * connectorRect, rowWidth and sizeHint build on it. rowTransform then fits that row into the
 * widget, and painting and tooltip lookup both go through it, so what is hovered matches what is
 * drawn.
 */
#include "core/widgets/desktop/common/app_step_indicator.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kDot = 18;
constexpr double kConnector = 30;
constexpr double kConnectorThickness = 2;
TextStyle chipStyle() { return wt::openSans({.color = wt::white(), .fontSize = 12, .fontWeight = 600}); }
} // namespace

// A negative total counts as zero, which leaves the loops with nothing to draw or hit.
AppStepIndicator::AppStepIndicator(int currentStep, int totalSteps, QStringList stepLabels, QWidget* parent)
    : QWidget(parent), m_current(currentStep), m_total(std::max(0, totalSteps)), m_labels(std::move(stepLabels)) {
    setObjectName(QStringLiteral("AppStepIndicator"));
    setMouseTracking(true);
}

// The chip is as wide as its own label, so a new step can change the row's width and the layout
// has to ask for the size again.
void AppStepIndicator::setCurrentStep(int step) {
    m_current = step;
    updateGeometry();
    update();
}

double AppStepIndicator::rowHeight() const {
    const QFontMetricsF fm(chipStyle().font);
    return std::max(kDot, fm.height() + 20);
}

// Walks from the left because the chip's width shifts each marker after it. With step 1 current
// and a label 40 wide, dot 0 spans 0 to 18, the chip 48 to 120, and dot 2 starts at 150. A step
// outside the row gives an empty rectangle.
QRectF AppStepIndicator::markerRect(int step) const {
    const QFontMetricsF fm(chipStyle().font);
    double x = 0;
    for (int i = 0; i < m_total; ++i) {
        const double w = i == m_current ? fm.horizontalAdvance(m_labels.value(i)) + 32 : kDot;
        const double h = i == m_current ? fm.height() + 20 : kDot;
        if (i == step)
            return {x, (rowHeight() - h) / 2, w, h};
        x += w + kConnector;
    }
    return {};
}

QRectF AppStepIndicator::connectorRect(int index) const {
    const QRectF before = markerRect(index);
    return {before.right(), (rowHeight() - kConnectorThickness) / 2, kConnector, kConnectorThickness};
}

double AppStepIndicator::rowWidth() const { return m_total == 0 ? 0 : markerRect(m_total - 1).right(); }

QSize AppStepIndicator::sizeHint() const { return {qCeil(rowWidth()), qCeil(rowHeight())}; }

QTransform AppStepIndicator::rowTransform() const {
    const double w = rowWidth();
    // A row of 200 in a widget of 100 is halved; in a widget of 300 it keeps its size and starts
    // at 50.
    const double scale = w > width() && w > 0 ? width() / w : 1.0;
    QTransform t;
    t.translate((width() - w * scale) / 2, (height() - rowHeight() * scale) / 2);
    t.scale(scale, scale);
    return t;
}

bool AppStepIndicator::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The mouse position is in widget pixels, so it is mapped back into row coordinates before
        // the markers are tested.
        const QPointF at = rowTransform().inverted().map(QPointF(help->pos()));
        for (int i = 0; i < m_total; ++i) {
            if (markerRect(i).contains(at)) {
                QToolTip::showText(help->globalPos(), m_labels.value(i), this);
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

void AppStepIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(rowTransform());
    p.setPen(Qt::NoPen);
    // There is one connector fewer than markers, hence the i + 1 bound.
    for (int i = 0; i + 1 < m_total; ++i) {
        p.setBrush(connectorDone(i) ? wt::navy() : withOpacity(wt::inactiveGrey(), 0.3));
        p.drawRect(connectorRect(i));
    }
    const auto style = chipStyle();
    for (int i = 0; i < m_total; ++i) {
        const QRectF r = markerRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(wt::navy());
        if (i != m_current) {
            p.drawEllipse(r);
            continue;
        }
        p.drawRoundedRect(r, 10, 10);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(r, Qt::AlignCenter, m_labels.value(i));
    }
}

} // namespace brakenvale
