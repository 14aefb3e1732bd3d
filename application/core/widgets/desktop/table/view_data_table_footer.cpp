#include "core/widgets/desktop/table/view_data_table_footer.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/table/theme_follower.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QPainter>

#include <cmath>

namespace brakenvale {

ViewDataTableFooter::ViewDataTableFooter(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)),
      m_theme(new ThemeFollower(this, [this] { update(); })) {}

bool ViewDataTableFooter::isDark() const {
    return m_options.isDark || m_tableDark || m_theme->isDark();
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
    return QSize(int(std::ceil(w)), kHeight);
}

QColor ViewDataTableFooter::colorFor(int i) const {
    const auto& c = m_options.columns[i];
    const bool dark = isDark();
    QColor chosen;
    if (m_options.valueColors.contains(c.id)) {
        chosen = m_options.valueColors.value(c.id);
    } else if (c.numeric) {
        QString text = m_options.values.value(c.id);
        bool ok = false;
        const double v = text.remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        chosen = ViewTableCellStyles::getValueColor(dark, ok ? v : 0);
    } else {
        chosen = m_options.textColor.value_or(themeColor(ColorRole::cellText, dark));
    }
    // Footer texts are cell texts: the default text colours become the theme's.
    return ViewTableCellStyles::getTextStyle(13, chosen, 800, dark).color;
}

void ViewDataTableFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_options.backgroundColor)
        p.fillRect(rect(), *m_options.backgroundColor);
    const bool dark = isDark();
    p.setFont(ViewTableCellStyles::getTextStyle(13, std::nullopt, 800, dark).font);
    double x = 0;
    const int n = int(m_options.columns.size());
    for (int i = 0; i < n; ++i) {
        const auto& c = m_options.columns[i];
        const QRectF cell(x, 0, c.width, height());
        x += c.width;
        const Qt::Alignment a = c.alignment.value_or(c.numeric ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        const auto h = a & Qt::AlignHorizontal_Mask;
        const bool last = i == n - 1;
        QMarginsF pad = (c.numeric && h == Qt::AlignHCenter)
                            ? QMarginsF(8, 0, 8, 0)
                            : QMarginsF(15 + (h == Qt::AlignLeft ? 8 : 0), 0, (last ? 14 : 15) + (h == Qt::AlignRight ? 8 : 0), 0);
        p.setPen(colorFor(i));
        const Qt::Alignment textAlign = h == Qt::AlignRight ? Qt::AlignRight : h == Qt::AlignHCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        p.drawText(cell.marginsRemoved(pad), int(textAlign | Qt::AlignVCenter), m_options.values.value(c.id));
        if (m_options.showDividers && !last) {
            p.setPen(QPen(withOpacity(themeColor(ColorRole::divider, dark), 0.7), 1));
            const double inset = cell.height() * 0.28;
            p.drawLine(QPointF(cell.right() - 0.5, cell.top() + inset), QPointF(cell.right() - 0.5, cell.bottom() - inset));
        }
    }
}

} // namespace brakenvale
