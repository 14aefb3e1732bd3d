/*
 * Paints a rounded file-type badge that grows a little while the pointer is over it. The label is
 * reduced once to PDF or not, which picks the colours, glyph and caption. Entering and leaving set
 * the hover flag and run one animation; its values become m_scale and request the repaints, so
 * paintEvent only reads the current state.
 */
#include "core/widgets/desktop/common/export_format_icon.h"

#include "core/themes/box_shadow.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace brakenvale {

namespace wt = widget_tokens;

ExportFormatIcon::ExportFormatIcon(const QString& label, double size, QWidget* parent)
    : QWidget(parent), m_pdf(label.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0), m_size(size) {
    setObjectName(QStringLiteral("export_format_icon"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(140);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        update();
    });
}

QString ExportFormatIcon::caption(bool pdf, double size) {
    if (size < 24)
        return {};
    return pdf ? QStringLiteral("PDF") : QStringLiteral("XLS");
}

// Room around the badge for its shadow and the hover growth.
QSize ExportFormatIcon::sizeHint() const {
    // The factor matches the hover scale in enterEvent, so the two must change together. A size of
    // 24 gives 25.92 + 12, rounded up to 38.
    const int edge = qCeil(m_size * 1.08 + 12);
    return {edge, edge};
}

void ExportFormatIcon::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_grow->stop();
    // Starts from the scale reached so far, so a pointer that comes back while the badge is still
    // shrinking causes no jump. leaveEvent does the same in the other direction.
    m_grow->setStartValue(m_scale);
    m_grow->setEndValue(1.08);
    m_grow->start();
}

void ExportFormatIcon::leaveEvent(QEvent*) {
    m_hovered = false;
    m_grow->stop();
    m_grow->setStartValue(m_scale);
    m_grow->setEndValue(1.0);
    m_grow->start();
}

void ExportFormatIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_size;
    // The origin moves to the badge's centre before scaling, so growth is even on all sides; the
    // one pixel upwards leaves more room for the shadow, which falls downwards.
    p.translate(width() / 2.0, height() / 2.0 - 1);
    p.scale(m_scale, m_scale);
    const QRectF box(-s / 2, -s / 2, s, s);
    const double r = 0.28 * s;
    const QColor start = m_pdf ? wt::pdfBadgeStart() : wt::sheetBadgeStart();
    const QColor end = m_pdf ? wt::pdfBadgeEnd() : wt::sheetBadgeEnd();
    paintShadow(p, box, r, {BoxShadow{withOpacity(end, m_hovered ? 0.55 : 0.35), QPointF(0, 2), m_hovered ? 10.0 : 6.0}});
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, start);
    fill.setColorAt(1, end);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
    QLinearGradient gloss(box.topLeft(), box.bottomLeft());
    gloss.setColorAt(0, withOpacity(wt::white(), 0.22));
    gloss.setColorAt(0.5, withOpacity(wt::white(), 0.04));
    // A stop just past the middle ends the gloss in a sharp edge instead of fading it through the
    // lower half.
    gloss.setColorAt(0.5001, Qt::transparent);
    gloss.setColorAt(1, Qt::transparent);
    p.setBrush(gloss);
    p.drawRoundedRect(box, r, r);

    const double glyph = glyphSize(s);
    const QString text = caption(m_pdf, s);
    QFont captionFont = wt::openSans({.fontSize = 0.22 * s, .fontWeight = 800, .letterSpacing = 0.4}).font;
    // Pixel sizes are whole numbers and must be above zero, hence the rounding and the floor of 1.
    captionFont.setPixelSize(qMax(1, qRound(0.22 * s)));
    const double captionHeight = text.isEmpty() ? 0 : 0.22 * s + 0.02 * s;
    // Centres glyph and caption as one stack: at size 40 the glyph is 18.4 and the caption with
    // its gap 9.6, so the stack starts at -14.
    const double top = -(glyph + captionHeight) / 2;
    SvgIcon::paintGlyph(p, QRectF(-glyph / 2, top, glyph, glyph),
                        m_pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("grid_on"), glyph, wt::white());
    if (!text.isEmpty()) {
        p.setFont(captionFont);
        p.setPen(wt::white());
        p.drawText(QRectF(-s / 2, top + glyph + 0.02 * s, s, 0.22 * s), Qt::AlignCenter, text);
    }
}

} // namespace brakenvale
