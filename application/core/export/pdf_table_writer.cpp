#include "core/export/pdf_table_writer.h"

#include "core/themes/theme_colors.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace brakenvale::pdf_table {

namespace {

constexpr double kMargin = 20;        // points, all four sides
constexpr double kTitleSize = 14;
constexpr double kRecordsSize = 9;
constexpr double kHeaderGap = 10;     // below the page header
constexpr double kRuleWidth = 0.5;
constexpr double kLabelSize = 8;
constexpr double kCellSize = 7;
constexpr double kCellPadding = 3;
constexpr double kGridWidth = 0.5;
constexpr int kPdfProgressStep = 1000;

QFont pointFont(double points, bool bold) {
    QFont font(QStringLiteral("Open Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

struct Layout {
    QRectF page;       // inside the margins, in points
    double tableTop;   // below the page header
    QList<double> xs;  // left edge of each column
    double columnWidth;
};

class Painter {
public:
    Painter(QPainter& p, const ExportTable& t, const Layout& l) : painter(p), table(t), layout(l) {}

    void pageHeader() {
        const QRectF band(layout.page.left(), layout.page.top(), layout.page.width(), layout.tableTop - layout.page.top() - kHeaderGap);
        painter.setFont(pointFont(kTitleSize, true));
        painter.setPen(themeColor(ColorRole::brandDeepBlue, false));
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, table.title);
        painter.setFont(pointFont(kRecordsSize, false));
        painter.setPen(themeColor(ColorRole::exportMutedText, false));
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Records: ") + QString::number(table.rows.size()));
        const double ruleY = layout.tableTop - kHeaderGap / 2;
        painter.setPen(QPen(themeColor(ColorRole::exportRule, false), kRuleWidth));
        painter.drawLine(QPointF(layout.page.left(), ruleY), QPointF(layout.page.right(), ruleY));
    }

    // Height of a row of texts wrapped into the column width.
    double rowHeight(const QStringList& texts, const QFont& font) const {
        const QFontMetricsF metrics(font);
        double h = metrics.height();
        const double inner = std::max(1.0, layout.columnWidth - 2 * kCellPadding);
        for (const auto& text : texts) {
            if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= inner)
                continue;
            h = std::max(h, metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWrapAnywhere, text).height());
        }
        return h + 2 * kCellPadding;
    }

    void row(const QStringList& texts, double y, double h, const QFont& font, bool header) {
        if (header)
            painter.fillRect(QRectF(layout.page.left(), y, layout.page.width(), h),
                             themeColor(ColorRole::brandDeepBlue, false));
        painter.setFont(font);
        for (int c = 0; c < table.columns.size(); ++c) {
            const QRectF cell(layout.xs[c], y, layout.columnWidth, h);
            painter.setPen(QPen(themeColor(ColorRole::exportRule, false), kGridWidth));
            painter.drawRect(cell);
            painter.setPen(header ? themeColor(ColorRole::onAccent, false) : themeColor(ColorRole::shadow, false));
            const Qt::Alignment align = (table.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                             int(align) | Qt::TextWrapAnywhere, c < texts.size() ? texts[c] : QString());
        }
    }

    QPainter& painter;
    const ExportTable& table;
    const Layout& layout;
};

} // namespace

Result<QByteArray> buildPdf(const ExportTable& table, const ExportProgressSink& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        writer.setTitle(table.title);
        writer.setCreator(QStringLiteral("Brakenvale"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            return ExportFailure(QStringLiteral("Could not start the PDF document"));

        Layout layout;
        layout.page = QRectF(QPointF(0, 0), writer.pageLayout().paintRect(QPageLayout::Point).size());
        const double titleHeight = std::max(QFontMetricsF(pointFont(kTitleSize, true)).height(),
                                            QFontMetricsF(pointFont(kRecordsSize, false)).height());
        layout.tableTop = layout.page.top() + titleHeight + kHeaderGap;
        const int columns = std::max<int>(1, int(table.columns.size()));
        layout.columnWidth = layout.page.width() / columns;
        for (int c = 0; c < columns; ++c)
            layout.xs.append(layout.page.left() + c * layout.columnWidth);

        Painter draw(painter, table, layout);
        const QFont labelFont = pointFont(kLabelSize, true);
        const QFont cellFont = pointFont(kCellSize, false);
        QStringList labels;
        for (const auto& c : table.columns)
            labels.append(c.label);

        draw.pageHeader();
        double y = layout.tableTop;
        const double headerHeight = draw.rowHeight(labels, labelFont);
        draw.row(labels, y, headerHeight, labelFont, true);
        y += headerHeight;
        const int total = int(table.rows.size());
        for (int r = 0; r < total; ++r) {
            const auto& texts = table.rows[r];
            const double h = std::min(draw.rowHeight(texts, cellFont), layout.page.bottom() - layout.tableTop);
            if (y + h > layout.page.bottom()) {
                writer.newPage();
                draw.pageHeader();
                y = layout.tableTop;
            }
            draw.row(texts, y, h, cellFont, false);
            y += h;
            if (progress && (r + 1) % kPdfProgressStep == 0)
                progress(r + 1, total);
        }
        painter.end();
    }
    if (progress)
        progress(int(table.rows.size()), int(table.rows.size()));
    return bytes;
}

} // namespace brakenvale::pdf_table
