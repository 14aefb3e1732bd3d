/*
 * Shows a server's logo in a fixed square, or a drawn placeholder while there is none. Setting a
 * logo resolves its address and takes the picture from the shared cache or asks for it; a later
 * ready signal then fills it in. Failures are not listened to, so a logo that cannot be loaded
 * simply leaves the placeholder in place.
 */
#include "core/widgets/common/server_logo_avatar_widget.h"

#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/common/server_logo_avatar.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace {

QColor navyAt(double opacity) {
    QColor color = widget_tokens::navy();
    color.setAlphaF(opacity);
    return color;
}

} // namespace

// Sizes below 1 and negative radii are raised to their limits, and a missing radius becomes 4.
ServerLogoAvatarWidget::ServerLogoAvatarWidget(NetworkImageCache* cache, const Options& options, QWidget* parent)
    : QWidget(parent),
      m_cache(cache),
      m_apiBase(options.apiBase),
      m_size(qMax(1.0, options.size)),
      m_radius(qMax(0.0, options.radius.value_or(4.0))) {
    setObjectName(QStringLiteral("server_logo_avatar"));
    // Rounded up so a fractional size fits: 20.5 gives a widget of 21, while painting still uses
    // 20.5.
    const int edge = qCeil(m_size);
    setFixedSize(edge, edge);
    if (m_cache)
        connect(m_cache, &NetworkImageCache::imageReady, this, &ServerLogoAvatarWidget::onImageReady);
    setLogo(options.logo);
}

void ServerLogoAvatarWidget::setLogo(const std::optional<QString>& logo) {
    m_url = ServerLogoAvatar::resolveUrl(logo, m_apiBase);
    // Cleared first, so the previous logo does not stay on show while the new one loads.
    m_image = QImage();
    if (m_url && m_cache) {
        if (const auto cached = m_cache->image(*m_url))
            m_image = *cached;
        else
            m_cache->load(*m_url);
    }
    update();
}

// Warms the cache without a widget. It resolves the address the same way as setLogo, so a later
// widget with the same logo and base finds the entry.
void ServerLogoAvatarWidget::prefetch(NetworkImageCache* cache, const std::optional<QString>& logo,
                                      const QString& apiBase) {
    const auto url = ServerLogoAvatar::resolveUrl(logo, apiBase);
    if (url && cache)
        cache->load(*url);
}

void ServerLogoAvatarWidget::onImageReady(const QString& url) {
    // The cache reports every picture to all its listeners; the comparison also drops a late
    // arrival for a logo that has since been replaced.
    if (!m_url || *m_url != url || !m_cache)
        return;
    if (const auto cached = m_cache->image(url)) {
        m_image = *cached;
        update();
    }
}

QSize ServerLogoAvatarWidget::sizeHint() const {
    const int edge = qCeil(m_size);
    return {edge, edge};
}

void ServerLogoAvatarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    // A radius over half the size is cut to half, which gives a circle.
    const double radius = qMin(m_radius, m_size / 2);
    if (m_image.isNull()) {
        paintPlaceholder(painter, box, radius);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    // Scales the picture to fit whole: 200 by 100 in a box of 40 becomes 40 by 20, centred with 10
    // free above and below.
    QSizeF fitted = m_image.size().toSizeF().scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(box.center());
    painter.drawImage(target, m_image);
}

void ServerLogoAvatarWidget::paintPlaceholder(QPainter& painter, const QRectF& box, double radius) const {
    // Half a unit of inset keeps the one-unit border inside the box.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(navyAt(0.25), 1));
    painter.setBrush(navyAt(0.08));
    painter.drawRoundedRect(inner, radius, radius);
    const double iconSize = 0.55 * m_size;
    const QColor ink = navyAt(0.7);
    if (AppFonts::hasIconFont()) {
        painter.setFont(AppFonts::iconFont(iconSize));
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("dns"));
        return;
    }
    // Without the icon font: two stacked server units, each with its status light.
    QRectF icon(0, 0, iconSize, iconSize);
    icon.moveCenter(box.center());
    // For a size of 40 the icon is 22 and each unit 9.24 high; the second starts at 12.76, leaving
    // a gap of 3.52 between them.
    const double unit = iconSize * 0.42;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        const QRectF slab(icon.left(), icon.top() + i * (iconSize - unit), iconSize, unit);
        painter.setBrush(ink);
        painter.drawRoundedRect(slab, unit * 0.2, unit * 0.2);
        painter.setBrush(widget_tokens::white());
        painter.drawEllipse(QPointF(slab.left() + unit * 0.5, slab.center().y()), unit * 0.15, unit * 0.15);
    }
}

} // namespace brakenvale
