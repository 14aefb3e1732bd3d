/*
 * Shows one button in its enabled, loading and disabled looks and turns a left click into
 * `tapped`. The flags in the options decide everything: both setters end in refresh(), which shows
 * or hides the progress line and the child widget, while paintEvent() draws the shape and, where
 * neither of those stands in for it, the label. A left press sets the highlight, and the release
 * clears it and decides whether the tap counts. Colours are looked up at each paint from the
 * palette of the moment, so none are stored here.
 */
#include "core/widgets/mobile/bv_button.h"

#include "core/themes/color_plt.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/mobile/bv_progress_indicator.h"
#include "core/widgets/mobile/mobile_palette.h"
#include "core/widgets/mobile/mobile_widgets_logging.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace {

// Shared by paintEvent() and sizeHint(), so the measured width is that of the text as drawn.
QFont labelFont() {
    OpenSansArgs args;
    args.fontSize = 14;
    args.fontWeight = 600;
    return kNormalTextStyleOpenSans(args).font;
}

} // namespace

// The child is held through a QPointer: if it is deleted elsewhere the pointer turns null, and the
// next paint draws the label instead.
BvButton::BvButton(BvButtonOptions options, QWidget* child, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_child(child) {
    setObjectName(m_options.semanticsId.isEmpty() ? QStringLiteral("bvButton") : m_options.semanticsId);
    setAccessibleName(m_options.label);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    m_progress = new BvProgressIndicator(this);
    layout->addWidget(m_progress, 0, Qt::AlignCenter);
    if (m_child) {
        m_child->setParent(this);
        layout->addWidget(m_child, 0, Qt::AlignCenter);
    }
    const int height = qRound(m_options.height.value_or(35));
    setFixedHeight(height);
    if (m_options.width)
        setFixedWidth(qRound(*m_options.width));
    // Has to come after the progress line exists, since refresh() uses m_progress without a null
    // check.
    refresh();
}

void BvButton::setLoading(bool loading) {
    m_options.loading = loading;
    refresh();
}

void BvButton::setDisabled(bool disabled) {
    m_options.disabled = disabled;
    refresh();
}

bool BvButton::showsProgress() const {
    return !m_options.disabled && m_options.loading;
}

// The progress line and the child are never visible together, because loading makes the button not
// actionable. When disabled both are hidden and the label is painted, hence the repaint request at
// the end.
void BvButton::refresh() {
    m_progress->setVisible(showsProgress());
    if (m_child)
        m_child->setVisible(isActionable());
    setProperty("semanticsEnabled", isActionable());
    update();
}

QColor BvButton::roleColor(BtnClr role, bool dark) {
    return roleColor(role, ThemePalette(dark));
}

QColor BvButton::roleColor(BtnClr role, const ThemePalette& palette) {
    return role == BtnClr::red ? MobilePalette::buttonRed() : palette.role(VisualRole::mobilePrimaryButton);
}

QColor BvButton::labelColor(BtnClr role, BtnType type, bool dark) {
    return labelColor(role, type, ThemePalette(dark));
}

// The outlined test comes first, as such a label has no fill behind it and takes the role colour,
// red included. Among filled buttons the primary label follows the palette and the red one is
// white.
QColor BvButton::labelColor(BtnClr role, BtnType type, const ThemePalette& palette) {
    if (type == BtnType::outlined)
        return roleColor(role, palette);
    if (role == BtnClr::primary)
        return palette.role(VisualRole::mobilePrimaryLabel);
    return MobilePalette::white();
}

double BvButton::cornerRadius() const {
    // At the default height of 35 an enabled button gets min(100, 17.5) = 17.5, a full pill, and a
    // disabled one gets 5.
    const double radius = m_options.radius.value_or(m_options.disabled ? 5 : 100);
    return qMin(radius, height() / 2.0); // a large radius makes a pill
}

QSize BvButton::sizeHint() const {
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(m_options.label);
    int contentWidth = textWidth;
    if (m_child)
        contentWidth = qMax(contentWidth, m_child->sizeHint().width());
    // A label 60 wide with a child 80 wide gives 80 + 32 = 112; an explicit width is used without
    // the extra 32.
    return {m_options.width ? qRound(*m_options.width) : contentWidth + 32, qRound(m_options.height.value_or(35))};
}

void BvButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    // The half-pixel inset keeps the 1-wide outline, which is centred on its path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius(), cornerRadius());
    if (m_options.background)
        painter.fillPath(shape, *m_options.background);

    if (m_options.disabled) {
        painter.fillPath(shape, ColorPlt::mobileButtonDisabledFill(palette));
        painter.setFont(labelFont());
        painter.setPen(MobilePalette::buttonDisabledLabel());
        painter.drawText(rect(), Qt::AlignCenter, m_options.label);
        return;
    }

    const QColor role = roleColor(m_options.color, palette);
    if (m_options.type == BtnType::filled) {
        painter.fillPath(shape, m_options.background.value_or(role));
    } else {
        painter.setPen(QPen(role, 1));
        painter.drawPath(shape);
    }
    if (m_pressed && !m_options.loading)
        painter.fillPath(shape, withOpacity(MobilePalette::white(), 0.2));
    if (!m_options.loading && !m_child) {
        painter.setFont(labelFont());
        painter.setPen(labelColor(m_options.color, m_options.type, palette));
        painter.drawText(rect(), Qt::AlignCenter, m_options.label);
    }
}

void BvButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The highlight is set only if a tap would act, yet the press is taken in either case and does
    // not travel on to the parent.
    m_pressed = isActionable();
    update();
}

void BvButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // Qt sends the release to the widget that got the press, even with the pointer elsewhere, so
    // dragging off the button cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (m_options.disabled) {
        qCDebug(lcMobileWidgets) << "Button Disabled - No Action";
        return;
    }
    // The flags are read again here, so loading that began between press and release also stops
    // the tap.
    if (m_options.loading)
        return;
    Q_EMIT tapped();
}

} // namespace brakenvale
