#include "features/auth/presentation/desktop/login_backdrop.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/common/lottie_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brakenvale {
namespace {

constexpr int kPanelMargin = 40;
constexpr int kMarkSide = 42;
constexpr int kNoticeHeight = 20;
constexpr int kIllustrationGap = 30;

QColor white() { return themeColor(ColorRole::onAccent, false); }

void glow(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, withOpacity(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

// A still frame of rising candles with a trend line: our own illustration of the market.
void paintIllustration(QPainter& painter, const QRectF& box) {
    if (box.width() < 60 || box.height() < 60)
        return;
    const double side = std::min(box.width(), box.height() * 1.4);
    const QRectF art(box.center().x() - side / 2, box.center().y() - side / 2.8, side, side / 1.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(white(), 0.08));
    painter.drawRoundedRect(art, 24, 24);

    const int count = 9;
    const double step = art.width() / (count + 1);
    const double heights[count] = {0.30, 0.38, 0.34, 0.46, 0.42, 0.55, 0.50, 0.64, 0.72};
    const bool rising[count] = {true, true, false, true, false, true, false, true, true};
    QPainterPath trend;
    for (int i = 0; i < count; ++i) {
        const double x = art.left() + step * (i + 1);
        const double top = art.bottom() - art.height() * heights[i] - 16;
        const double bodyHeight = art.height() * 0.14;
        const QColor colour = rising[i] ? white() : withOpacity(white(), 0.45);
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(x, top - 10), QPointF(x, top + bodyHeight + 10));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(x - step * 0.22, top, step * 0.44, bodyHeight), 3, 3);
        const QPointF point(x, top - 22);
        if (i == 0)
            trend.moveTo(point);
        else
            trend.lineTo(point);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(white(), 0.85), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(trend);
    painter.setBrush(white());
    painter.drawEllipse(trend.currentPosition(), 5, 5);
}

} // namespace

LoginBackdrop::LoginBackdrop(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(rect().topLeft(), rect().bottomRight());
    base.setColorAt(0, themeColor(ColorRole::headerGradientEnd, false));
    base.setColorAt(0.55, themeColor(ColorRole::headerGradientStart, false));
    base.setColorAt(1, themeColor(ColorRole::brandDeepBlue, false));
    painter.fillRect(rect(), base);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(white(), 0.05));
    for (double y = 11; y < height(); y += 22)
        for (double x = 11; x < width(); x += 22)
            painter.drawEllipse(QPointF(x, y), 1, 1);

    glow(painter, QPointF(width() * 0.12, height() * 0.15), std::max(width(), height()) * 0.28,
         withOpacity(white(), 0.18));
    glow(painter, QPointF(width() * 0.85, height() * 0.1), std::max(width(), height()) * 0.22,
         withOpacity(themeColor(ColorRole::accent, true), 0.35));
    glow(painter, QPointF(width() * 0.7, height() * 0.95), std::max(width(), height()) * 0.3,
         withOpacity(white(), 0.12));
    glow(painter, QPointF(width() * 0.05, height() * 0.9), std::max(width(), height()) * 0.2,
         withOpacity(themeColor(ColorRole::priceRise, false), 0.3));
}

LoginShowcasePanel::LoginShowcasePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("login_showcase_panel"));
    m_illustration = new LottieView(QStringLiteral("animations/login_header_animation.json"), this);
    m_illustration->setObjectName(QStringLiteral("login_showcase_animation"));
    m_illustration->setFit(LottieView::Fit::contain);
    m_illustration->setFallbackPainter([](QPainter& painter, const QRect& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintIllustration(painter, QRectF(box));
    });
    m_illustration->setGeometry(illustrationArea(size()));
}

QRect LoginShowcasePanel::illustrationArea(const QSize& size) {
    const int top = kPanelMargin + kMarkSide + kIllustrationGap;
    const int bottom = size.height() - kPanelMargin - kNoticeHeight - kIllustrationGap;
    return QRect(kPanelMargin, top, std::max(0, size.width() - 2 * kPanelMargin), std::max(0, bottom - top));
}

void LoginShowcasePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_illustration->setGeometry(illustrationArea(size()));
}

void LoginShowcasePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = kPanelMargin;

    // The application mark: a rounded tile with a shadow and the initial.
    const QRectF tile(margin, margin, kMarkSide, kMarkSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(themeColor(ColorRole::shadow, false), 0.25));
    painter.drawRoundedRect(tile.translated(0, 3), 10, 10);
    painter.setBrush(white());
    painter.drawRoundedRect(tile, 10, 10);
    QFont mark = font();
    mark.setPixelSize(24);
    mark.setBold(true);
    painter.setFont(mark);
    painter.setPen(themeColor(ColorRole::headerGradientEnd, false));
    painter.drawText(tile, Qt::AlignCenter, QStringLiteral("B"));

    QFont brand = font();
    brand.setPixelSize(20);
    brand.setBold(true);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    painter.setFont(brand);
    painter.setPen(white());
    painter.drawText(QRectF(tile.right() + 14, tile.top(), width(), tile.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("BRAKENVALE"));

    QFont notice = font();
    notice.setPixelSize(12);
    painter.setFont(notice);
    const QRectF noticeBox(margin, height() - margin - kNoticeHeight, width() - 2 * margin, kNoticeHeight);
    painter.setPen(withOpacity(white(), 0.6));
    painter.drawText(noticeBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Trading involves risk. Past performance does not guarantee future results."));
}

} // namespace brakenvale
