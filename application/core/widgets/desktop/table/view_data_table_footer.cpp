/*
 * Paints a one-line bar of totals under a table's columns. Options hold the columns, texts and
 * colours; paintEvent walks the columns, asking textPlace where a text goes and colorFor how to
 * colour it. Texts are looked up by column id, so a column with no entry counts as an empty cell.
 * The palette is worked out afresh at each use, so a setter that changes something, or a theme
 * change, has only to ask for a repaint.
 */
#include "core/widgets/desktop/table/view_data_table_footer.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace brakenvale {

ViewDataTableFooter::ViewDataTableFooter(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_theme(new ThemeFollower(this, [this] { update(); })) {}

ThemePalette ViewDataTableFooter::themePalette() const {
    return m_options.forceDark || m_tableDark ? ThemePalette(true) : m_theme->palette();
}

void ViewDataTableFooter::setTableDark(bool dark) {
    if (dark == m_tableDark)
        return;
    m_tableDark = dark;
    update();
}

void ViewDataTableFooter::setValues(QHash<QString, QString> values) {
    if (values == m_options.values)
        return;
    m_options.values = std::move(values);
    update();
}

QSize ViewDataTableFooter::sizeHint() const {
    double w = 0;
    for (const auto& c : m_options.columns)
        w += c.width;
    // Rounded up so that fractional widths still fit: columns of 100.4 and 50.3 give 151, not 150.
    return QSize(int(std::ceil(w)), kHeight);
}

QColor ViewDataTableFooter::colorFor(int i) const {
    const auto& c = m_options.columns[i];
    const ThemePalette palette = themePalette();
    QColor chosen;
    // A colour set for the column's id wins over the sign colour of a numeric column, and
    // textColor reaches only columns that are neither.
    if (m_options.valueColors.contains(c.id)) {
        chosen = m_options.valueColors.value(c.id);
    } else if (c.numeric) {
        // A total that is missing or cannot be read as a number is coloured as 0.
        const double v = realFromText(m_options.values.value(c.id), NumberText::grouped).value_or(0);
        chosen = ViewTableCellStyles::getValueColor(palette, v);
    } else {
        chosen = m_options.textColor.value_or(palette.color(ColorRole::cellText));
    }
    // Footer texts are cell texts: the default text colours become the theme's.
    return ViewTableCellStyles::getTextStyle(13, chosen, 800, palette).color;
}

ViewDataTableFooter::TextPlace ViewDataTableFooter::textPlace(int i, const QFontMetricsF& metrics) const {
    double left = 0;
    for (int j = 0; j < i; ++j)
        left += m_options.columns[j].width;
    const auto& c = m_options.columns[i];
    const QRectF cell(left, 0, c.width, height());
    const Qt::Alignment a = c.alignment.value_or(c.numeric ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    const auto h = a & Qt::AlignHorizontal_Mask;
    const int n = int(m_options.columns.size());
    const bool last = i == n - 1;
    // A centred number gets narrow, equal margins so that it stays centred. Other texts lose more:
    // a left-aligned cell 100 wide that is not the last gives up 23 on the left and 15 on the
    // right, leaving 62.
    const QMarginsF pad =
        (c.numeric && h == Qt::AlignHCenter)
            ? QMarginsF(8, 0, 8, 0)
            : QMarginsF(15 + (h == Qt::AlignLeft ? 8 : 0), 0, (last ? 14 : 15) + (h == Qt::AlignRight ? 8 : 0), 0);
    TextPlace place{cell, cell.marginsRemoved(pad),
                    h == Qt::AlignRight     ? Qt::AlignRight
                    : h == Qt::AlignHCenter ? Qt::AlignHCenter
                                            : Qt::AlignLeft};
    const QString text = m_options.values.value(c.id);
    const double needed = metrics.horizontalAdvance(text);
    if (text.isEmpty() || needed <= place.text.width())
        return place;
    // A label wider than its column (a "Total" over a narrow icon column) runs on over the empty
    // footer cells after it, from the cell's own start, rather than being cut.
    constexpr double kInset = 8;
    // With widths 40, 100 and 60 and a first text needing 70, the first cell offers 24 after its
    // insets; if the second is empty, the place grows to 140 - 16 = 124 and the loop stops. A
    // filled cell ends the growth even when the text still does not fit.
    double right = cell.right();
    for (int j = i + 1; j < n && right - cell.left() - 2 * kInset < needed; ++j) {
        if (!m_options.values.value(m_options.columns[j].id).isEmpty())
            break;
        right += m_options.columns[j].width;
    }
    place.text = QRectF(cell.left() + kInset, 0, right - cell.left() - 2 * kInset, height());
    place.align = Qt::AlignLeft;
    return place;
}

QRectF ViewDataTableFooter::textRect(int column) const {
    // Measured with the same font as paintEvent, so the answer matches what is drawn.
    return textPlace(column,
                     QFontMetricsF(ViewTableCellStyles::getTextStyle(13, std::nullopt, 800, themePalette()).font))
        .text;
}

void ViewDataTableFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_options.backgroundColor)
        p.fillRect(rect(), *m_options.backgroundColor);
    const ThemePalette palette = themePalette();
    p.setFont(ViewTableCellStyles::getTextStyle(13, std::nullopt, 800, palette).font);
    const QFontMetricsF metrics(p.font());
    const int n = int(m_options.columns.size());
    for (int i = 0; i < n; ++i) {
        const TextPlace place = textPlace(i, metrics);
        p.setPen(colorFor(i));
        p.drawText(place.text, int(place.align | Qt::AlignVCenter), m_options.values.value(m_options.columns[i].id));
        if (m_options.showDividers && i != n - 1) {
            p.setPen(QPen(withOpacity(palette.color(ColorRole::divider), 0.7), 1));
            // At a height of 35 the inset is 9.8, so the line runs from 9.8 to 25.2. Half a pixel
            // in from the right edge, the 1-wide pen stays within its own cell.
            const double inset = place.cell.height() * 0.28;
            p.drawLine(QPointF(place.cell.right() - 0.5, place.cell.top() + inset),
                       QPointF(place.cell.right() - 0.5, place.cell.bottom() - inset));
        }
    }
}

} // namespace brakenvale
