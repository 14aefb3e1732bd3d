/*
 * Lays out a row of radio options inside one widget and turns clicks and keys into the value of an
 * option. Measuring, hit testing, painting and the focus ring all take their geometry from
 * optionRect, so they cannot drift apart. The selection is not stored as an index: selectedIndex
 * looks it up from m_groupValue each time. Input only emits `chosen`, and the picture changes when
 * the owner calls setGroupValue.
 */
#include "core/widgets/desktop/common/app_radio_group.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kGap = 8;
}

AppRadioGroup::AppRadioGroup(QList<RadioOption> options, QVariant groupValue, Options look, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_groupValue(std::move(groupValue)), m_look(look) {
    setObjectName(QStringLiteral("AppRadioGroup"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void AppRadioGroup::setGroupValue(QVariant groupValue) {
    m_groupValue = std::move(groupValue);
    update();
}

int AppRadioGroup::selectedIndex() const {
    for (int i = 0; i < m_options.size(); ++i) {
        // An invalid group value selects nothing, even if an option's own value is invalid too. Of
        // options with equal values the first wins.
        if (m_groupValue.isValid() && m_options[i].value == m_groupValue)
            return i;
    }
    return -1;
}

// Walks the row from the left, adding up widths. With a ring of 20, labels 40 and 50 wide and
// spacing 24, the first option covers x 0 to 68 and the second starts at 92 and is 78 wide. The
// spacing belongs to no option, so a click there reports nothing. An index outside the list gives
// an empty rectangle.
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
    // The last option's right edge is the width of the row. An empty group still asks for one
    // ring's height.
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

void AppRadioGroup::keyPressEvent(QKeyEvent* event) {
    const int count = int(m_options.size());
    const int selected = selectedIndex();
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Arrows stop at the ends and do not wrap: Left on option 0 stays at 0. With nothing
        // selected, any handled key goes to the first option.
        next = selected < 0 ? 0 : std::max(0, selected - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        next = selected < 0 ? 0 : std::min(count - 1, selected + 1);
        break;
    case Qt::Key_Space:
        next = selected < 0 ? 0 : selected;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // An empty group arrives here with next at 0, so the count must be tested before m_options is
    // indexed. A held arrow keeps reporting as the owner moves the selection; a held Space does
    // not.
    if (count == 0 || (event->isAutoRepeat() && event->key() == Qt::Key_Space))
        return;
    // An arrow at either end reports nothing; Space reports the chosen one again, as a click does.
    if (next != selected || event->key() == Qt::Key_Space)
        Q_EMIT chosen(m_options[next].value);
}

void AppRadioGroup::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void AppRadioGroup::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void AppRadioGroup::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int selected = selectedIndex();
    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = optionRect(i);
        // Centres the ring on the option's height, which exceeds the ring when the font is taller.
        const QRectF ring(r.left(), r.center().y() - ringSize() / 2, ringSize(), ringSize());
        AppRadioButton::paintOption(p, palette, ring, r.adjusted(ringSize() + kGap, 0, 0, 0), i == selected,
                                    m_options[i].label, m_look.fontSize);
    }
    // The ring goes round the chosen option's label, clear of its radio ring.
    if (!m_options.isEmpty() && wt::showsFocusRing(this))
        wt::paintFocusRing(
            p, optionRect(std::max(0, selected)).adjusted(ringSize() + kGap / 2, 0, 0, 0) & QRectF(rect()), 4, palette);
}

} // namespace brakenvale
