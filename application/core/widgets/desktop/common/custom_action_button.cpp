/*
 * Builds, measures and paints two text buttons, one filled and one outlined, from the options each
 * of them keeps. A constructor hands the base class its loading text, stores the options and then
 * applies them through a shared helper. Painting asks the base class for the loading state and the
 * text to show, and looks up the theme colours anew each time, so nothing drawn depends on the
 * theme at construction. The filled button's disabled look is a flag of its own, read by both
 * `paintOpacity` and `acceptsPress`.
 */
#include "core/widgets/desktop/common/custom_action_button.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// What both buttons set up alike from their options: the label, the pointer, the fixed size and
// what assistive technology reads.
template <class Options>
void setUpActionButton(ActionButtonBase& button, const Options& options) {
    button.setText(options.text);
    button.setCursor(Qt::PointingHandCursor);
    // Without a width only the height is fixed, and a layout takes the width from `sizeHint`.
    if (options.width)
        button.setFixedWidth(qRound(*options.width));
    button.setFixedHeight(qRound(options.height));
    if (!options.semanticsId.isEmpty())
        applySemantics(&button, options.semanticsId,
                       options.semanticsLabel.isEmpty() ? options.text : options.semanticsLabel);
}

// The set width, else one the whole label fits ("Update Investigation" is never clipped), in
// either of its texts.
template <class Options>
QSize actionButtonSizeHint(const ActionButtonBase& button, const Options& options) {
    if (options.width)
        return {qRound(*options.width), qRound(options.height)};
    const QFontMetricsF metrics(wt::openSans({.fontSize = options.fontSize, .fontWeight = 700}).font);
    const double label =
        std::max(metrics.horizontalAdvance(button.text()), metrics.horizontalAdvance(button.displayText()));
    // The label gets 16 px on either side, and the width never falls below 118: a label of 80.2 px
    // gives 81 + 32 = 113, so 118, while one of 120.5 px gives 121 + 32 = 153.
    return {std::max(118, qCeil(label) + 32), qRound(options.height)};
}

} // namespace

// The base class is initialised before `m_options`, so the loading text is read from `options`
// before the move empties it.
CustomActionButton::CustomActionButton(Options options, QWidget* parent)
    : ActionButtonBase(
          {.loadingText = options.loadingText.isEmpty() ? QStringLiteral("Updating...") : options.loadingText}, parent),
      m_options(std::move(options)) {
    setUpActionButton(*this, m_options);
}

// Qt's own enabled state is left as it is: `acceptsPress` turns presses down by this flag instead.
void CustomActionButton::setDisabledLook(bool disabled) {
    m_disabled = disabled;
    // Told to whoever reads the window (an inactive control's faded label is exempt from contrast).
    setProperty("inactive", disabled);
    update();
}

// Loading outranks the disabled look: a button that is both is drawn at full opacity.
double CustomActionButton::paintOpacity() const {
    return m_disabled && !isLoading() ? 0.45 : 1.0;
}

QSize CustomActionButton::sizeHint() const {
    return actionButtonSizeHint(*this, m_options);
}

void CustomActionButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintOpacity());
    const double scale = isHovered() && !isLoading() ? 1.015 : 1.0;
    // The uneven inset leaves room below for the shadow, which is this box moved down by 2: at a
    // height of 38 the box spans 1 to 35 and the shadow 3 to 37.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    if (scale != 1.0) {
        const QPointF c = box.center();
        // The box grows about its centre so that it does not drift under the pointer: on a button
        // 118 wide, 116 becomes 117.74, which is 0.87 px more on each side and still within the
        // margin of 1.
        box = QRectF(c.x() - box.width() * scale / 2, c.y() - box.height() * scale / 2, box.width() * scale,
                     box.height() * scale);
    }
    // A role outranks `color`. With neither, `fill` stays empty and the gradient is drawn, while
    // the plain accent colours the shadow.
    const std::optional<QColor> fill =
        m_options.fillRole ? std::optional<QColor>(palette.role(*m_options.fillRole)) : m_options.color;
    const QColor base = fill.value_or(palette.role(VisualRole::accent));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(base, isHovered() ? 0.28 : 0.16));
    p.drawRoundedRect(box.translated(0, 2), m_options.borderRadius, m_options.borderRadius);
    if (fill) {
        p.setBrush(*fill);
    } else {
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, palette.role(VisualRole::accentFill));
        g.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        p.setBrush(g);
    }
    p.drawRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
    const auto style = wt::openSans(
        {.color = m_options.textColor.value_or(wt::white()), .fontSize = m_options.fontSize, .fontWeight = 700});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, displayText());
    // The ring lies on the button's own fill, where the dark theme's ring (an accent line with a
    // dark inner one) melts into the accent: a filled control wears the light theme's ring, whose
    // inner line is white, in both themes.
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, box, m_options.borderRadius, ThemePalette(false));
}

CustomOutlinedActionButton::CustomOutlinedActionButton(Options options, QWidget* parent)
    : ActionButtonBase(
          {.loadingText = options.loadingText.isEmpty() ? QStringLiteral("Loading...") : options.loadingText}, parent),
      m_options(std::move(options)) {
    setUpActionButton(*this, m_options);
}

QSize CustomOutlinedActionButton::sizeHint() const {
    return actionButtonSizeHint(*this, m_options);
}

void CustomOutlinedActionButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the centre of the 1-px pen in the middle of a pixel, so the line
    // stays sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A tone replaces border and label colour together; without one, each falls back on its own to
    // the option and then to the theme's role.
    const std::optional<QColor> tone =
        m_options.toneRole ? std::optional<QColor>(palette.role(*m_options.toneRole)) : std::nullopt;
    p.setPen(QPen(tone.value_or(m_options.borderColor.value_or(palette.role(VisualRole::border))), 1));
    p.setBrush(palette.role(VisualRole::surfaceRaised));
    p.drawRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
    const QColor color = tone.value_or(m_options.textColor.value_or(palette.role(VisualRole::text)));
    const auto style = isLoading() ? wt::openSans({.color = color, .fontWeight = 600})
                                   : wt::openSans({.color = color, .fontSize = m_options.fontSize, .fontWeight = 700});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, displayText());
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, box, m_options.borderRadius, palette);
}

} // namespace brakenvale
