/*
 * Works out the size of the closed field and paints it. The label takes a strip at the top and
 * fieldBox() is the rest; chipLayout() places the chips for a given width, and the height, the
 * painting and the close buttons' rectangles all come from it, so they agree. Height follows
 * width: a resize lays the chips out again and fixes the new height. Painting goes from label and
 * box to leading picture and chevron, then draws chips, a stacked caption with value, or a single
 * line of text.
 */
#include "core/widgets/desktop/common/app_dropdown.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/desktop_filter_kind_icon.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QPainter>

#include <cmath>

// The closed field of a dropdown: its label, its chips and how high they make it, and its painting.
namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr double kChevron = 16;
constexpr double kChipGap = 6;
constexpr double kChipClose = 18;
// Longer chip texts are elided, so a chip is at most 8 + 180 + 8 + 18 + 8 = 222 wide.
constexpr double kChipMaxText = 180;

// Used for measuring in chipLayout() and for drawing in paintEvent(); with two different fonts the
// texts would no longer fit their chips.
TextStyle fieldChipStyle(const ThemePalette& palette) {
    return wt::openSans({.color = palette.role(VisualRole::text), .fontSize = 11, .fontWeight = 600});
}

} // namespace

// Field geometry --------------------------------------------------------------------------

double AppDropdown::labelHeight() const {
    if (!m_options.label)
        return 0;
    // The 5 is the gap between label and box; paintEvent() takes it off again when it draws the
    // label.
    return QFontMetricsF(wt::openSans({.fontSize = 12, .fontWeight = 400}).font).height() + 5;
}

// Places one chip for each selected value, in the order of m_selected, so an index means the same
// in both lists. At width 300 a line runs from 20 to 272; chips with texts 60 wide are 102 wide,
// so two fit at 20 and 128, and the third, which would end at 338, starts a new line.
QList<AppDropdown::Chip> AppDropdown::chipLayout(double width) const {
    QList<Chip> chips;
    if (!chipsShown() || m_selected.isEmpty())
        return chips;
    // Only the font matters for measuring, so a default palette will do.
    const QFontMetricsF fm(fieldChipStyle(ThemePalette()).font);
    const double left = 20, right = width - 8 - kChevron - 4;
    const double chipHeight = std::max(fm.height(), kChipClose) + 8;
    double x = left, y = labelHeight() + 16;
    for (const QString& value : m_selected) {
        const double w = 8 + std::min(kChipMaxText, fm.horizontalAdvance(value)) + 8 + kChipClose + 8;
        // The first chip of a line is never wrapped, as that would leave an empty line above it;
        // if it is too wide, its box is cut to the line below.
        if (x > left && x + w > right) {
            x = left;
            y += chipHeight + kChipGap;
        }
        const QRectF box(x, y, std::min(w, right - left), chipHeight);
        chips.append(
            {box, QRectF(box.right() - 8 - kChipClose, box.center().y() - kChipClose / 2, kChipClose, kChipClose)});
        x += box.width() + kChipGap;
    }
    return chips;
}

// The chips' places include the label, so it is taken off before the 16 below them is added. With
// chips 26 high, one line needs 16 + 26 + 16 = 58 and two lines need 90; the height from the
// options is the minimum.
double AppDropdown::fieldHeightFor(double width) const {
    const auto chips = chipLayout(width);
    double box = m_options.height;
    if (!chips.isEmpty())
        box = std::max(box, chips.last().box.bottom() - labelHeight() + 16);
    return labelHeight() + box;
}

void AppDropdown::updateFieldHeight() {
    // Before the widget has a width, the hinted one stands in for it.
    const int w = width() > 0 ? width() : sizeHint().width();
    setFixedHeight(qCeil(fieldHeightFor(w)));
}

QRectF AppDropdown::fieldBox() const {
    return {0, labelHeight(), double(width()), height() - labelHeight()};
}

// An index outside the chips gives an empty rectangle, which contains no point.
QRectF AppDropdown::chipCloseRect(int index) const {
    const auto chips = chipLayout(width());
    return index >= 0 && index < chips.size() ? chips[index].close : QRectF();
}

QSize AppDropdown::sizeHint() const {
    // A missing or infinite width falls back to 200, as an infinite one has no whole-number size.
    const double w = m_options.width && std::isfinite(*m_options.width) ? *m_options.width : 200;
    return {qCeil(w), qCeil(fieldHeightFor(w))};
}

int AppDropdown::heightForWidth(int width) const {
    return qCeil(fieldHeightFor(width));
}

void AppDropdown::resizeEvent(QResizeEvent*) {
    // Fixing the height can cause another resize, but the height depends only on the width, so the
    // second pass asks for the same value and it ends there.
    if (chipsShown())
        setFixedHeight(qCeil(fieldHeightFor(width())));
    if (m_kindIcon) {
        // Read after the height is fixed, since fieldBox() uses the current height to centre the
        // icon.
        const QRectF box = fieldBox();
        m_kindIcon->setGeometry(qRound(box.left() + 10), qRound(box.center().y() - 13), 26, 26);
    }
}

// Painting ----------------------------------------------------------------------------------

void AppDropdown::paintEvent(QPaintEvent*) {
    const ThemePalette palette = themePalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_options.label) {
        // Without a colour of its own the label takes the theme's text colour: the page, the
        // cards and the report frame's filter card are all of the theme's side (white only on a
        // field forced dark).
        const QColor fallback = palette.color(ColorRole::primaryText);
        const QColor ink =
            m_options.labelRole ? palette.color(*m_options.labelRole) : m_options.labelColor.value_or(fallback);
        const auto style = wt::openSans({.color = ink, .fontSize = 12, .fontWeight = 400});
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(QRectF(0, 0, width(), labelHeight() - 5), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(style.font).elidedText(*m_options.label, Qt::ElideRight, width()));
    }
    const QRectF box = fieldBox();
    // An open dropdown keeps the focused look even when the field itself does not have the focus.
    const bool focused = m_hasFocus || m_open;
    // Painted before the box, whose fill then covers the inner part of the glow.
    if (focused)
        paintShadow(p, box.adjusted(1, 1, -1, -1), 10, DesktopChrome::fieldFocusGlow(palette));
    p.setPen(focused ? QPen(m_options.focusedBorderColor.value_or(palette.role(VisualRole::accent)), 1.5)
                     : QPen(palette.role(VisualRole::border), 1));
    p.setBrush(palette.role(VisualRole::surfaceRaised));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
    // The accent outline of a focused field is no ring the keys can be followed by: once Tab
    // brought the keyboard here, the field wears the ring of every custom-drawn control.
    if (wt::showsFocusRing(this))
        wt::paintFocusRing(p, box, 10, palette);

    double left = box.left() + (filterIconShown() ? 10 : 20);
    if (filterIconShown()) {
        // The icon is a widget placed by resizeEvent(), so only its room is kept here: text starts
        // at 10 + 26 + 7 = 43 instead of 20.
        left += 26 + 7;
    } else if (m_options.leadingBuilder && !chipsShown() && m_options.value && !m_options.value->isEmpty() &&
               !isAllValue()) {
        const QPixmap leading = m_options.leadingBuilder(*m_options.value);
        // A null picture takes no room, so the text stays at its usual start.
        if (!leading.isNull()) {
            const QSizeF size = leading.deviceIndependentSize();
            p.drawPixmap(QPointF(left, box.center().y() - size.height() / 2), leading);
            left += size.width() + 8;
        }
    }
    const QRectF chevron(box.right() - 8 - kChevron, box.center().y() - kChevron / 2, kChevron, kChevron);
    SvgIcon::paintGlyph(p, chevron, m_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), kChevron,
                        palette.role(VisualRole::muted));
    // The right edge, 4 before the chevron, is the same one chipLayout() wraps at.
    const QRectF content(left, box.top() + 10, chevron.left() - 4 - left, box.height() - 20);

    if (chipsShown() && !m_selected.isEmpty()) {
        const auto chips = chipLayout(width());
        const auto style = fieldChipStyle(palette);
        const QFontMetricsF fm(style.font);
        const QColor closeColor = m_options.borderColor.value_or(palette.role(VisualRole::border));
        for (int i = 0; i < chips.size(); ++i) {
            const Chip& chip = chips[i];
            p.setPen(QPen(palette.role(VisualRole::border), 1));
            p.setBrush(palette.role(VisualRole::surfaceRaised));
            p.drawRoundedRect(chip.box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            // Undoes the sum in chipLayout(): in a chip 102 wide the close button starts at 76,
            // which leaves 76 - 8 - 8 = 60 for the text.
            const QRectF text(chip.box.left() + 8, chip.box.top(), chip.close.left() - 8 - chip.box.left() - 8,
                              chip.box.height());
            p.setFont(style.font);
            p.setPen(style.color);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(m_selected[i], Qt::ElideRight, text.width()));
            p.setPen(QPen(closeColor, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(chip.close.adjusted(0.5, 0.5, -0.5, -0.5));
            SvgIcon::paintGlyph(p, chip.close, QStringLiteral("close"), 12, closeColor);
        }
        return;
    }
    if (stackedLabelShown()) {
        const auto caption = wt::openSans(
            {.color = palette.role(VisualRole::muted), .fontSize = 8.5, .fontWeight = 800, .letterSpacing = 0.4});
        const auto value = wt::openSans({.color = palette.role(VisualRole::text), .fontSize = 12, .fontWeight = 800});
        const QFontMetricsF cm(caption.font), vm(value.font);
        // Caption and value are centred as one block, so the value starts right below the caption.
        const double top = content.center().y() - (cm.height() + vm.height()) / 2;
        p.setFont(caption.font);
        p.setPen(caption.color);
        p.drawText(QRectF(content.left(), top, content.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(m_options.hint.toUpper(), Qt::ElideRight, content.width()));
        p.setFont(value.font);
        p.setPen(value.color);
        p.drawText(
            QRectF(content.left(), top + cm.height(), content.width(), vm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            vm.elidedText(somethingChosen() ? displayText() : QStringLiteral("All"), Qt::ElideRight, content.width()));
        return;
    }
    // Fields with chips to show have already returned, so a weight of 600 here means a chip field
    // with nothing selected.
    const auto style =
        wt::openSans({.color = somethingChosen() ? palette.role(VisualRole::text) : palette.role(VisualRole::muted),
                      .fontSize = 12,
                      .fontWeight = chipsShown() ? 600 : 800,
                      .letterSpacing = 0.15});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(style.font).elidedText(displayText(), Qt::ElideRight, content.width()));
}
} // namespace brakenvale
