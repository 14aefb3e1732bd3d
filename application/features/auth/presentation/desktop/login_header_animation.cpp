/*
 * Builds the upper part of the compact pages and stacks it with the form. LoginCompactColumn
 * places header, card and footer by hand instead of through a QLayout, so resizes, layout requests
 * and header height changes all have to run relayout(). LoginCompactHeader paints a brand gradient
 * and keeps a LoginHeaderAnimation under its content. compactHeaderHeight() gives a value fit for
 * setHeaderHeight(), and softKeyboardInset() measures the on-screen keyboard.
 */
#include "features/auth/presentation/desktop/login_header_animation.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/lottie_view.h"
#include "features/auth/presentation/desktop/login_input_field.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brakenvale {
namespace {

constexpr double kHeaderRadius = 28;

// The veil over the illustration, top to bottom.
class HeaderVeil : public QWidget {
public:
    explicit HeaderVeil(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor base = ThemePalette::of(this).role(VisualRole::headerVeil);
        QLinearGradient veil(0, 0, 0, height());
        veil.setColorAt(0, withOpacity(base, 0.10));
        veil.setColorAt(0.42, withOpacity(base, 0.30));
        veil.setColorAt(1, withOpacity(base, 0.70));
        painter.fillRect(rect(), veil);
    }
};

} // namespace

LoginHeaderAnimation::LoginHeaderAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("login_header_animation"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view = new LottieView(QString::fromLatin1(kAssetPath), this);
    m_view->setFit(LottieView::Fit::cover);
    m_view->setVerticalAlignment(0.28);
    m_view->setOpacity(0.88);
    m_view->setFallbackPainter(&LoginHeaderAnimation::paintStillFrame);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Created after the view, so it stacks above it and tints the illustration.
    m_veil = new HeaderVeil(this);
}

void LoginHeaderAnimation::paintStillFrame(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor light = fixedColor(ColorRole::onAccent);
    const double w = area.width();
    const double h = area.height();
    // Two soft glows.
    const auto glow = [&](QPointF centre, double radius, double opacity) {
        QRadialGradient fill(centre, radius);
        fill.setColorAt(0, withOpacity(light, opacity));
        fill.setColorAt(1, withOpacity(light, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(centre, radius, radius);
    };
    glow(QPointF(area.left() + w * 0.18, area.top() + h * 0.24), w * 0.32, 0.16);
    glow(QPointF(area.left() + w * 0.86, area.top() + h * 0.58), w * 0.38, 0.12);
    // A faint rising chart line with a few candles under it.
    static constexpr double kPoints[] = {0.72, 0.66, 0.7, 0.58, 0.62, 0.5, 0.54, 0.42, 0.46, 0.34};
    constexpr int count = int(std::size(kPoints));
    QPainterPath line;
    for (int i = 0; i < count; ++i) {
        // x runs from 4 % to 96 % of the width, 16 to 384 for a width of 400. The heights are
        // fractions measured from the top, so going from 0.72 to 0.34 makes the line rise.
        const QPointF point(area.left() + w * (0.04 + 0.92 * i / (count - 1)), area.top() + h * kPoints[i]);
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    painter.setPen(QPen(withOpacity(light, 0.28), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(light, 0.10));
    for (int i = 0; i < count; ++i) {
        const double x = area.left() + w * (0.04 + 0.92 * i / (count - 1));
        const double top = area.top() + h * (kPoints[i] + 0.06);
        painter.drawRoundedRect(QRectF(x - 4, top, 8, h * 0.12), 2, 2);
    }
    painter.restore();
}

void LoginHeaderAnimation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    m_veil->setGeometry(rect());
}

int compactHeaderHeight(int windowHeight, bool keyboardUp, int topInset) {
    if (keyboardUp)
        return 112 + topInset;
    // A window 800 high gives 304, 600 gives 260 instead of 228, and 1000 gives 340 instead of
    // 380. The inset is added after the clamp and so can exceed the upper limit.
    return std::clamp(qRound(windowHeight * 0.38), 260, 340) + topInset;
}

int softKeyboardInset(const QWidget* widget) {
    const QInputMethod* input = QGuiApplication::inputMethod();
    if (!widget || !input || !input->isVisible())
        return 0;
    const QRectF keyboard = input->keyboardRectangle();
    if (keyboard.isEmpty())
        return 0;
    const int windowHeight = widget->window()->height();
    // The keyboard rectangle is in window coordinates: with its top at 500 in a window 800 high
    // the inset is 300. A keyboard that starts below the window gives 0.
    return std::clamp(windowHeight - int(keyboard.top()), 0, windowHeight);
}

LoginCompactHeader::LoginCompactHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compact_header"));
    m_backdrop = new LoginHeaderAnimation(this);
    m_backdrop->lower();
}

void LoginCompactHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    // The lower corners are rounded for the backdrop as well.
    QPainterPath shape;
    // The rectangle starts 28 pixels above the widget, which pushes its upper rounded corners out
    // of sight and leaves just the lower ones. The mask is needed because a child paints over its
    // parent and would fill the corners that paintEvent() leaves open.
    shape.addRoundedRect(QRectF(0, -kHeaderRadius, width(), height() + kHeaderRadius), kHeaderRadius, kHeaderRadius);
    m_backdrop->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void LoginCompactHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient brand(0, 0, width(), height());
    brand.setColorAt(0, CompactAuthPalette::brandNavy());
    brand.setColorAt(0.6, CompactAuthPalette::buttonBlue(1));
    brand.setColorAt(1, CompactAuthPalette::buttonBlue(2));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, -kHeaderRadius, width(), height() + kHeaderRadius), kHeaderRadius, kHeaderRadius);
    painter.fillPath(shape, brand);
}

LoginCompactCard::LoginCompactCard(QWidget* parent) : QWidget(parent) {}

void LoginCompactCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette theme = ThemePalette::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.color(ColorRole::shadow), 0.10));
    // The shadow goes first and the surface covers most of it. At a height of 300 the shadow spans
    // 6 to 300 and the surface 0 to 294, so the lowest 6 pixels show shadow only.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 6, -2, 0), 22, 22);
    painter.setBrush(CompactAuthPalette::cardSurface(theme));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -6), 22, 22);
}

LoginCompactColumn::LoginCompactColumn(QWidget* header, QWidget* card, QWidget* footer, QWidget* parent)
    : QWidget(parent), m_header(header), m_card(card), m_footer(footer) {
    for (QWidget* part : {header, card, footer})
        if (part)
            part->setParent(this);
    // Header and card are required, the footer may be null. The card has to be on top because it
    // overlaps the header.
    m_card->raise();
}

void LoginCompactColumn::setHeaderHeight(int height) {
    if (height == m_headerHeight)
        return;
    m_headerHeight = height;
    relayout();
    updateGeometry();
}

int LoginCompactColumn::cardHeight() const {
    const int cardWidth = std::max(0, width() - 2 * kSideMargin);
    const int forWidth = m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : -1;
    // The larger value wins, so a card with wrapping text grows on narrow widths but does not drop
    // below its own hint. Without height-for-width the -1 loses to any real hint.
    return std::max(forWidth, m_card->sizeHint().height());
}

int LoginCompactColumn::contentHeight() const {
    // With the default header of 300 and a card of 400 this is 628; a footer of 40 adds 56 and the
    // bottom margin 24, 708 in all.
    int height = m_headerHeight - kCardOverlap + cardHeight();
    if (m_footer && !m_footer->isHidden())
        height += 16 + m_footer->sizeHint().height();
    return height + 24;
}

QSize LoginCompactColumn::sizeHint() const {
    return {380, contentHeight()};
}
QSize LoginCompactColumn::minimumSizeHint() const {
    return {240, contentHeight()};
}

bool LoginCompactColumn::event(QEvent* event) {
    // Qt posts this to a visible parent without a layout when a child calls updateGeometry(). The
    // parts are placed again and the new height is reported upwards.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

void LoginCompactColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void LoginCompactColumn::relayout() {
    m_header->setGeometry(0, 0, width(), m_headerHeight);
    const int cardWidth = std::max(0, width() - 2 * kSideMargin);
    const int cardTop = m_headerHeight - kCardOverlap;
    const int height = cardHeight();
    m_card->setGeometry(kSideMargin, cardTop, cardWidth, height);
    // The gap of 16 has to match contentHeight(). isHidden() stays false for a footer that merely
    // waits for its window to be shown, so it is placed before the first show.
    if (m_footer && !m_footer->isHidden())
        m_footer->setGeometry(kSideMargin, cardTop + height + 16, cardWidth, m_footer->sizeHint().height());
}

} // namespace brakenvale
