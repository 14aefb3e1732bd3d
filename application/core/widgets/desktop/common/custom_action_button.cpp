#include "core/widgets/desktop/common/custom_action_button.h"

#include "core/themes/app_colors.h"
#include "core/themes/theme_colors.h"
#include "core/themes/text_styles.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace wt = widget_tokens;

CustomActionButton::CustomActionButton(Options options, QWidget* parent)
    : QAbstractButton(parent), m_options(std::move(options)) {
    setText(m_options.text);
    setCursor(Qt::PointingHandCursor);
    if (m_options.width)
        setFixedWidth(qRound(*m_options.width));
    setFixedHeight(qRound(m_options.height));
    if (!m_options.semanticsId.isEmpty())
        applySemantics(this, m_options.semanticsId,
                       m_options.semanticsLabel.isEmpty() ? m_options.text : m_options.semanticsLabel);
}

void CustomActionButton::setLoading(bool loading) {
    m_loading = loading;
    update();
}

void CustomActionButton::setDisabledLook(bool disabled) {
    m_disabled = disabled;
    update();
}

QString CustomActionButton::displayText() const {
    if (!m_loading)
        return m_options.text;
    return m_options.loadingText.isEmpty() ? QStringLiteral("Updating...") : m_options.loadingText;
}

double CustomActionButton::paintOpacity() const { return m_disabled && !m_loading ? 0.45 : 1.0; }

QSize CustomActionButton::sizeHint() const {
    return {m_options.width ? qRound(*m_options.width) : 118, qRound(m_options.height)};
}

bool CustomActionButton::hitButton(const QPoint& pos) const {
    return !m_loading && !m_disabled && rect().contains(pos);
}

void CustomActionButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CustomActionButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CustomActionButton::paintEvent(QPaintEvent*) {
    const bool dark = AppColors::isDarkMode(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintOpacity());
    const double scale = m_hovered && !m_loading ? 1.015 : 1.0;
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    if (scale != 1.0) {
        const QPointF c = box.center();
        box = QRectF(c.x() - box.width() * scale / 2, c.y() - box.height() * scale / 2,
                     box.width() * scale, box.height() * scale);
    }
    const QColor base = m_options.color.value_or(wt::accent(dark));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(base, m_hovered ? 0.28 : 0.16));
    p.drawRoundedRect(box.translated(0, 2), m_options.borderRadius, m_options.borderRadius);
    if (m_options.color) {
        p.setBrush(*m_options.color);
    } else {
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, wt::accent(dark));
        g.setColorAt(1, wt::accentDeep(dark));
        p.setBrush(g);
    }
    p.drawRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
    const auto style = wt::openSans({.color = m_options.textColor.value_or(wt::white()),
                                                 .fontSize = m_options.fontSize, .fontWeight = 700});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, displayText());
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, box, m_options.borderRadius, dark);
}

CustomOutlinedActionButton::CustomOutlinedActionButton(Options options, QWidget* parent)
    : QAbstractButton(parent), m_options(std::move(options)) {
    setText(m_options.text);
    setCursor(Qt::PointingHandCursor);
    if (m_options.width)
        setFixedWidth(qRound(*m_options.width));
    setFixedHeight(qRound(m_options.height));
    if (!m_options.semanticsId.isEmpty())
        applySemantics(this, m_options.semanticsId,
                       m_options.semanticsLabel.isEmpty() ? m_options.text : m_options.semanticsLabel);
}

void CustomOutlinedActionButton::setLoading(bool loading) {
    m_loading = loading;
    update();
}

QString CustomOutlinedActionButton::displayText() const {
    return m_loading ? QStringLiteral("Loading...") : m_options.text;
}

QSize CustomOutlinedActionButton::sizeHint() const {
    return {m_options.width ? qRound(*m_options.width) : 118, qRound(m_options.height)};
}

bool CustomOutlinedActionButton::hitButton(const QPoint& pos) const {
    return !m_loading && rect().contains(pos);
}

void CustomOutlinedActionButton::paintEvent(QPaintEvent*) {
    const bool dark = AppColors::isDarkMode(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_options.borderColor.value_or(wt::chromeBorder(dark)), 1));
    p.setBrush(wt::fieldFill(dark));
    p.drawRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
    const QColor color = m_options.textColor.value_or(wt::primaryText(dark));
    const auto style = m_loading ? wt::openSans({.color = color, .fontWeight = 600})
                                 : wt::openSans({.color = color, .fontSize = m_options.fontSize,
                                                             .fontWeight = 700});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, displayText());
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, box, m_options.borderRadius, dark);
}

} // namespace brakenvale
