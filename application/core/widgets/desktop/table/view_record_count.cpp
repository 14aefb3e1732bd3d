/*
 * Paints a label and a number as a rounded pill and keeps the widget's size, accessible name and
 * drawing in step with that number. The string from text() feeds all three, so the measured pill
 * fits what is drawn. A later count comes in through setCount, which renames the widget, asks for
 * a new layout and repaints, while a theme change only repaints.
 */
#include "core/widgets/desktop/table/view_record_count.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QPainter>

#include <cmath>

namespace brakenvale {

namespace {

constexpr double kPadX = 10;
constexpr double kPadY = 4;
constexpr double kRightSpace = 4;

} // namespace

ViewRecordCount::ViewRecordCount(int count, QString label, QWidget* parent)
    : QWidget(parent), m_count(count), m_label(std::move(label)),
      m_theme(new ThemeFollower(this, [this] { update(); })) {
    setObjectName(QStringLiteral("recordCount"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The count is painted: assistive tools read it from the name.
    setAccessibleName(text());
}

int ViewRecordCount::forTable(int loadedCount, int totalCount, int visibleCount) {
    if (visibleCount < 1)
        return 0;
    // With 50 rows loaded out of 125 and 50 visible the result is 125; with 12 visible it is 12.
    if (visibleCount == loadedCount)
        return std::max(loadedCount, totalCount);
    return visibleCount;
}

TextStyle ViewRecordCount::textStyle(bool dark, double fontSize) {
    return textStyle(ThemePalette(dark), fontSize);
}

TextStyle ViewRecordCount::textStyle(const ThemePalette& palette, double fontSize) {
    OpenSansArgs args;
    args.fontSize = fontSize;
    args.fontWeight = 700;
    args.letterSpacing = 0.6;
    args.color = palette.color(ColorRole::mutedText);
    return tableTextStyle(args);
}

void ViewRecordCount::setCount(int count) {
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(text());
    // The pill widens with its digits, as from 99 to 100, so the layout has to ask for sizeHint
    // again.
    updateGeometry();
    update();
}

QString ViewRecordCount::text() const {
    return m_label.toUpper() + QStringLiteral("  ") + QString::number(m_count);
}

QSizeF ViewRecordCount::pillSize() const {
    // The themes differ only in the colour handed on, so one of them serves for measuring.
    const QFontMetricsF fm(textStyle(false).font);
    return {fm.horizontalAdvance(text()) + 2 * kPadX, fm.height() + 2 * kPadY};
}

QSize ViewRecordCount::sizeHint() const {
    const QSizeF pill = pillSize();
    return QSize(int(std::ceil(pill.width() + kRightSpace)), int(std::ceil(pill.height())));
}

void ViewRecordCount::paintEvent(QPaintEvent*) {
    const ThemePalette palette = m_theme->palette();
    const TextStyle style = textStyle(palette);
    const QSizeF size = pillSize();
    // Spare width stays on the left: in a widget 200 wide, a pill of 90 starts at 106 and ends 4
    // short of the edge.
    const QRectF pill(width() - kRightSpace - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(ColorRole::hoverFill));
    const double radius = pill.height() / 2; // a radius of 999 is a full pill
    p.drawRoundedRect(pill, radius, radius);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(pill, Qt::AlignCenter, text());
}

} // namespace brakenvale
