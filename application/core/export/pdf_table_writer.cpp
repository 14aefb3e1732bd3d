/*
 * Turns a table into PDF bytes in memory by measuring first and drawing after. buildPdf collects
 * what the columns' texts ask for with tableDemands, lets columnWidths divide the page between
 * them, and keeps the outcome in a Layout that Painter reads for the page header and the rows.
 * Rows are then drawn from top to bottom in one pass, with a new page started when the next one
 * would cross the bottom margin. Widths and left edges are fixed before the first row is drawn, so
 * columns line up from page to page.
 */
#include "core/export/pdf_table_writer.h"

#include "core/export/paper_colors.h"
#include "core/themes/open_sans.h"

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
// Rows between two progress reports: a table of 2500 rows reports at 1000, at 2000 and once more
// at its end.
constexpr int kPdfProgressStep = 1000;
// Column widths are measured over the labels and at most this many rows: a later, longer cell
// wraps at its spaces like any other.
constexpr int kPdfMeasuredRows = 5000;

QFont pointFont(double points, bool bold) {
    useOpenSans();
    QFont font(QStringLiteral("Open Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures: the document's text reads, searches and copies as the screen's ("Profit", not
    // "Pro\uFB01t"); scripts that need shaping keep it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Computed once per document and only read afterwards. xs and widths run parallel, one entry per
// column; a table without columns still gets one page-wide entry.
struct Layout {
    QRectF page;          // inside the margins, in points
    double tableTop;      // below the page header
    QList<double> xs;     // left edge of each column
    QList<double> widths; // width of each column
};

// Used both to measure a cell in rowHeight and to draw it in row: with different flags the lines
// would break elsewhere and no longer match the measured height.
constexpr int kPdfWrap = Qt::TextWordWrap;

// Raises the demand to fit one more text and never lowers it, so labels and cells can come in any
// order. A line break ends a line: "Net\nprofit margin" asks for "profit margin" as its natural
// width and for its widest word as the minimum. An empty text asks for the padding alone.
void demandOf(const QString& text, const QFontMetricsF& metrics, ColumnDemand& demand) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        demand.natural = std::max(demand.natural, metrics.horizontalAdvance(line) + 2 * kCellPadding);
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            demand.minimum = std::max(demand.minimum, metrics.horizontalAdvance(word) + 2 * kCellPadding);
    }
}

QList<ColumnDemand> tableDemands(const ExportTable& table, const QFont& labelFont, const QFont& cellFont) {
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF cellMetrics(cellFont);
    // At least one demand even without columns, so that columnWidths returns a width and not an
    // empty list.
    QList<ColumnDemand> out(std::max<qsizetype>(1, table.columns.size()));
    for (int c = 0; c < table.columns.size(); ++c)
        demandOf(table.columns[c].label, labelMetrics, out[c]);
    const int measured = std::min<int>(int(table.rows.size()), kPdfMeasuredRows);
    for (int r = 0; r < measured; ++r) {
        const QStringList& texts = table.rows[r];
        // A row may be shorter or longer than the column list; texts past the last column are
        // ignored.
        for (int c = 0; c < std::min<int>(int(texts.size()), int(table.columns.size())); ++c)
            demandOf(texts[c], cellMetrics, out[c]);
    }
    return out;
}

// Borrows the painter, the table and the layout, which must outlive it. It keeps no position of
// its own: the caller passes y and moves it on.
class Painter {
public:
    Painter(QPainter& p, const ExportTable& t, const Layout& l) : painter(p), table(t), layout(l) {}

    void pageHeader() {
        // The band stops where the gap begins, so it is as tall as the title height buildPdf
        // measured. Heading and record count share it, one aligned left and the other right.
        const QRectF band(layout.page.left(), layout.page.top(), layout.page.width(), layout.tableTop - layout.page.top() - kHeaderGap);
        painter.setFont(pointFont(kTitleSize, true));
        painter.setPen(paperColor(ColorRole::brandDeepBlue));
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, table.heading());
        painter.setFont(pointFont(kRecordsSize, false));
        painter.setPen(paperColor(ColorRole::exportMutedText));
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Records: ") + QString::number(table.rows.size()));
        // The rule runs through the middle of the gap, 5 points above the table.
        const double ruleY = layout.tableTop - kHeaderGap / 2;
        painter.setPen(QPen(paperColor(ColorRole::exportRule), kRuleWidth));
        painter.drawLine(QPointF(layout.page.left(), ruleY), QPointF(layout.page.right(), ruleY));
    }

    // Height of a row of texts wrapped into the column width.
    double rowHeight(const QStringList& texts, const QFont& font) const {
        const QFontMetricsF metrics(font);
        // A row of empty texts, or of none, still gets the height of one line.
        double h = metrics.height();
        for (int c = 0; c < std::min<int>(int(texts.size()), int(layout.widths.size())); ++c) {
            const QString& text = texts[c];
            // Keeps a positive width for the text even when the column is narrower than its
            // padding.
            const double inner = std::max(1.0, layout.widths[c] - 2 * kCellPadding);
            // A text that fits on one line cannot raise the height, so the costlier wrapped
            // measurement is skipped for it.
            if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= inner)
                continue;
            // The rectangle is far taller than a page, so only its width limits the text and the
            // height returned is that of the wrapped lines.
            h = std::max(h, metrics.boundingRect(QRectF(0, 0, inner, 1e6), kPdfWrap, text).height());
        }
        return h + 2 * kCellPadding;
    }

    void row(const QStringList& texts, double y, double h, const QFont& font, bool header) {
        // Filled before the cells are drawn, or it would cover their grid lines and labels.
        if (header)
            painter.fillRect(QRectF(layout.page.left(), y, layout.page.width(), h),
                             paperColor(ColorRole::brandDeepBlue));
        painter.setFont(font);
        // Goes by the columns and not by the texts, so a short row still gets its empty cells with
        // borders.
        for (int c = 0; c < table.columns.size(); ++c) {
            const QRectF cell(layout.xs[c], y, layout.widths[c], h);
            painter.setPen(QPen(paperColor(ColorRole::exportRule), kGridWidth));
            painter.drawRect(cell);
            painter.setPen(header ? paperColor(ColorRole::onAccent) : paperColor(ColorRole::shadow));
            const Qt::Alignment align = (table.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                             int(align) | kPdfWrap, c < texts.size() ? texts[c] : QString());
        }
    }

    QPainter& painter;
    const ExportTable& table;
    const Layout& layout;
};

} // namespace

QList<double> columnWidths(const QList<ColumnDemand>& demands, double pageWidth) {
    const qsizetype n = demands.size();
    QList<double> out(n, 0.0);
    if (n == 0)
        return out;
    double natural = 0;
    double minimum = 0;
    for (const ColumnDemand& d : demands) {
        natural += std::max(d.natural, d.minimum);
        minimum += d.minimum;
    }
    // Nothing asks for space, as in a table without columns: equal shares, which also keeps the
    // division below away from zero.
    if (natural <= 0) {
        out.fill(pageWidth / double(n));
        return out;
    }
    // Naturals of 50 and 100 on a page of 300 become 100 and 200.
    if (natural <= pageWidth) {
        for (qsizetype c = 0; c < n; ++c)
            out[c] = std::max(demands[c].natural, demands[c].minimum) * pageWidth / natural;
        return out;
    }
    // Minimums of 300 and 500 on a page of 400 become 150 and 250.
    if (minimum >= pageWidth) {
        for (qsizetype c = 0; c < n; ++c)
            out[c] = demands[c].minimum * pageWidth / minimum;
        return out;
    }
    // Every word stands whole; columns that need less than a common level stand on one line, and
    // the longer ones share the rest at that level (found by halving: the sum grows with it).
    const auto widthAt = [&demands](qsizetype c, double level) {
        // The larger of the two, because clamp needs an upper bound that is not below its lower
        // one.
        const double full = std::max(demands[c].natural, demands[c].minimum);
        return std::clamp(level, demands[c].minimum, full);
    };
    // At level 0 the columns stand at their minimums, which sum to less than the page; at level
    // pageWidth they sum to at least the page. Each step keeps the answer between low and high.
    // Naturals of 100, 400 and 600 with minimums of 50 on a page of 700 settle at level 300: 100 +
    // 300 + 300.
    double low = 0;
    double high = pageWidth;
    for (int step = 0; step < 60; ++step) {
        const double level = (low + high) / 2;
        double sum = 0;
        for (qsizetype c = 0; c < n; ++c)
            sum += widthAt(c, level);
        (sum < pageWidth ? low : high) = level;
    }
    double sum = 0;
    for (qsizetype c = 0; c < n; ++c) {
        out[c] = widthAt(c, high);
        sum += out[c];
    }
    // What the halving leaves over (far below a point) goes to the widest column.
    const auto widest = std::max_element(out.begin(), out.end());
    *widest += pageWidth - sum;
    return out;
}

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
        // The painter's origin is the corner inside the margins, hence 0,0. Landscape A4 of 842 by
        // 595 points leaves 802 by 555.
        layout.page = QRectF(QPointF(0, 0), writer.pageLayout().paintRect(QPageLayout::Point).size());
        const double titleHeight = std::max(QFontMetricsF(pointFont(kTitleSize, true)).height(),
                                            QFontMetricsF(pointFont(kRecordsSize, false)).height());
        layout.tableTop = layout.page.top() + titleHeight + kHeaderGap;
        const QFont labelFont = pointFont(kLabelSize, true);
        const QFont cellFont = pointFont(kCellSize, false);
        layout.widths = columnWidths(tableDemands(table, labelFont, cellFont), layout.page.width());
        double x = layout.page.left();
        for (const double width : layout.widths) {
            layout.xs.append(x);
            x += width;
        }

        Painter draw(painter, table, layout);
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
            // Tested before each row, so a cancelled export stops within one row; the bytes drawn
            // so far are dropped.
            if (table.cancelled()) {
                painter.end();
                return ExportFailure(exportCancelledText());
            }
            const auto& texts = table.rows[r];
            // Capped at the space below the page header: a taller row would not fit on a fresh
            // page either, and the fit is not tested again after the break.
            const double h = std::min(draw.rowHeight(texts, cellFont), layout.page.bottom() - layout.tableTop);
            if (y + h > layout.page.bottom()) {
                // The new page repeats the page header but not the row of labels.
                writer.newPage();
                draw.pageHeader();
                y = layout.tableTop;
            }
            draw.row(texts, y, h, cellFont, false);
            y += h;
            if (progress && (r + 1) % kPdfProgressStep == 0)
                progress(r + 1, total);
        }
        // Finishes the document while the writer and the buffer still exist; the bytes are
        // complete only after this.
        painter.end();
    }
    // Reports the full count even when it is no multiple of the step; an empty table reports 0 of
    // 0.
    if (progress)
        progress(int(table.rows.size()), int(table.rows.size()));
    return bytes;
}

} // namespace brakenvale::pdf_table
