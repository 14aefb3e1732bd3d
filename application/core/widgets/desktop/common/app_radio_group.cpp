#include "core/widgets/desktop/common/app_radio_group.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kGap = 8;
}

AppRadioGroup::AppRadioGroup(QList<RadioOption> options, QVariant groupValue, Options look, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_groupValue(std::move(groupValue)), m_look(look) {
    setObjectName(QStringLiteral("AppRadioGroup"));
    setCursor(Qt::PointingHandCursor);
}

void AppRadioGroup::setGroupValue(QVariant groupValue) {
    m_groupValue = std::move(groupValue);
    update();
}

int AppRadioGroup::selectedIndex() const {
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_groupValue.isValid() && m_options[i].value == m_groupValue)
            return i;
    }
    return -1;
}

QRectF AppRadioGroup::optionRect(int index) const {
    const QFontMetricsF fm(wt::openSans({.fontSize = m_look.fontSize, .fontWeight = 500}).font);
    const double h = std::max(ringSize(), fm.height());
    double x = 0;
    for (int i = 0; i < m_options.size(); ++i) {
        const double w = ringSize() + kGap + fm.horizontalAdvance(m_options[i].label);
        if (i == index)
            return {x, 0, w, h};
        x += w + m_look.spacing;
    }
    return {};
}

QSize AppRadioGroup::sizeHint() const {
    const QRectF last = m_options.isEmpty() ? QRectF() : optionRect(int(m_options.size()) - 1);
    return {qCeil(last.right()) + 1, qCeil(std::max(last.height(), ringSize()))};
}

void AppRadioGroup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_options.size(); ++i) {
        if (optionRect(i).contains(event->position())) {
            Q_EMIT chosen(m_options[i].value);
            return;
        }
    }
}

void AppRadioGroup::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int selected = selectedIndex();
    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = optionRect(i);
        const QRectF ring(r.left(), r.center().y() - ringSize() / 2, ringSize(), ringSize());
        AppRadioButton::paintOption(p, palette, ring, r.adjusted(ringSize() + kGap, 0, 0, 0), i == selected,
                                    m_options[i].label, m_look.fontSize);
    }
}

} // namespace brakenvale
