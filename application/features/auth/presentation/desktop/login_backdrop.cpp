#include "features/auth/presentation/desktop/login_backdrop.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/common/lottie_view.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include <QBrush>
#include <QFutureWatcher>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>

namespace brakenvale {
namespace {

constexpr int kPanelMargin = 40;
constexpr int kMarkSide = 42;
// Two lines of the notice: in a half-screen window it wraps on to a second.
constexpr int kNoticeHeight = 36;
constexpr int kIllustrationGap = 30;
const char kIllustrationAsset[] = "animations/login_header_animation.json";

QColor white() {
    return signInColor(ColorRole::onAccent);
}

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
    // The shade covers every pixel: the page and the window behind it are not filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LoginBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (area.isEmpty())
        return;
    const QColor from = signInColor(ColorRole::headerGradientEnd);
    const QColor middle = signInColor(ColorRole::headerGradientStart);
    const QColor to = signInColor(ColorRole::brandDeepBlue);
    const QColor lightGlow = withOpacity(white(), 0.18);
    const QColor accentGlow = withOpacity(themeColor(ColorRole::accent, true), 0.35);
    const QColor faintGlow = withOpacity(white(), 0.12);
    const QColor riseGlow = withOpacity(signInColor(ColorRole::priceRise), 0.3);
    const QList<QRgb> key = {from.rgba(),       middle.rgba(),    to.rgba(),      lightGlow.rgba(),
                             accentGlow.rgba(), faintGlow.rgba(), riseGlow.rgba()};

    // The gradient and the glows change slowly across the page: they are drawn once per size
    // into an image an eighth as wide and high and stretched smoothly from there (the glows'
    // smallest radius is still over 30 of its pixels: the stretch differs from a full-size
    // drawing by less than one level of a channel), so that the first frame touches little fresh
    // memory and later repaints (the entrance animation repaints the parts under the card many
    // times) only copy pixels.
    if (m_shadeSize != area.size() || m_shadeColours != key) {
        const QSize small((area.width() + kShadeScale - 1) / kShadeScale,
                          (area.height() + kShadeScale - 1) / kShadeScale);
        m_shade = QImage(small, QImage::Format_RGB32);
        m_shadeSize = area.size();
        m_shadeColours = key;
        QPainter shade(&m_shade);
        shade.setRenderHint(QPainter::Antialiasing);
        shade.scale(double(small.width()) / area.width(), double(small.height()) / area.height());
        QLinearGradient base(area.topLeft(), area.bottomRight());
        base.setColorAt(0, from);
        base.setColorAt(0.55, middle);
        base.setColorAt(1, to);
        shade.fillRect(area, base);
        const double w = area.width();
        const double h = area.height();
        glow(shade, QPointF(w * 0.12, h * 0.15), std::max(w, h) * 0.28, lightGlow);
        glow(shade, QPointF(w * 0.85, h * 0.1), std::max(w, h) * 0.22, accentGlow);
        glow(shade, QPointF(w * 0.7, h * 0.95), std::max(w, h) * 0.3, faintGlow);
        glow(shade, QPointF(w * 0.05, h * 0.9), std::max(w, h) * 0.2, riseGlow);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area), m_shade);

    // The dot grid, one dot every 22 pixels, from a tile of one dot.
    if (m_dotTile.isNull()) {
        m_dotTile = QImage(kDotPitch, kDotPitch, QImage::Format_ARGB32_Premultiplied);
        m_dotTile.fill(Qt::transparent);
        QPainter dot(&m_dotTile);
        dot.setRenderHint(QPainter::Antialiasing);
        dot.setPen(Qt::NoPen);
        dot.setBrush(withOpacity(white(), 0.05));
        dot.drawEllipse(QPointF(kDotPitch / 2.0, kDotPitch / 2.0), 1, 1);
    }
    painter.fillRect(area, QBrush(m_dotTile));
}

LoginShowcasePanel::LoginShowcasePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("login_showcase_panel"));
}

void LoginShowcasePanel::loadIllustration() {
    // Read and checked on a worker; the view is made once the animation is in memory (or its
    // reading failed, when the view shows the still drawing).
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_illustration = new LottieView(QString::fromLatin1(kIllustrationAsset), this);
        m_illustration->setObjectName(QStringLiteral("login_showcase_animation"));
        m_illustration->setFit(LottieView::Fit::contain);
        m_illustration->setFallbackPainter([](QPainter& painter, const QRect& box) {
            painter.setRenderHint(QPainter::Antialiasing);
            paintIllustration(painter, QRectF(box));
        });
        m_illustration->setGeometry(illustrationArea(size()));
        m_illustration->show();
    });
    watcher->setFuture(LottieView::preload(QString::fromLatin1(kIllustrationAsset)));
}

QRect LoginShowcasePanel::illustrationArea(const QSize& size) {
    const int top = kPanelMargin + kMarkSide + kIllustrationGap;
    const int bottom = size.height() - kPanelMargin - kNoticeHeight - kIllustrationGap;
    return QRect(kPanelMargin, top, std::max(0, size.width() - 2 * kPanelMargin), std::max(0, bottom - top));
}

void LoginShowcasePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_illustration)
        m_illustration->setGeometry(illustrationArea(size()));
}

void LoginShowcasePanel::paintEvent(QPaintEvent*) {
    // The illustration comes after the first frame: its reading and its first rendering are
    // the costliest part of the page.
    if (!m_illustrationRequested) {
        m_illustrationRequested = true;
        QTimer::singleShot(0, this, [this] { loadIllustration(); });
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = kPanelMargin;

    // The application mark: a rounded tile with a shadow and the initial.
    const QRectF tile(margin, margin, kMarkSide, kMarkSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(signInColor(ColorRole::shadow), 0.25));
    painter.drawRoundedRect(tile.translated(0, 3), 10, 10);
    painter.setBrush(white());
    painter.drawRoundedRect(tile, 10, 10);
    QFont mark = font();
    mark.setPixelSize(24);
    mark.setBold(true);
    painter.setFont(mark);
    painter.setPen(signInColor(ColorRole::headerGradientEnd));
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
    painter.setPen(white()); // read at 4.5:1 on the backdrop's blue
    painter.drawText(noticeBox, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                     QStringLiteral("Trading involves risk. Past performance does not guarantee future results."));
}

} // namespace brakenvale
