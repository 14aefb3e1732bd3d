/*
 * Paints text into an in-memory PDF and returns its bytes, as plain lines on one page or as a
 * ruled table over several. Both functions return an empty array before touching a painter when
 * the application object is missing or is no GUI application. After that the writer is configured
 * first, then painted on, then closed by ending the painter.
 */
#include "sandbox/text_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace brakenvale::sandbox {

QByteArray textPdfOf(const QStringList& lines, QPageLayout::Orientation orientation, qreal margin, int lineStep) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the coordinates below are points.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(margin, margin, margin, margin)));
    QPainter painter(&writer);
    double y = 20;
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += lineStep;
    }
    // Ending the painter writes the closing part of the PDF into the buffer, so it must come
    // before the return.
    painter.end();
    return bytes;
}

QByteArray tablePdfOf(const QStringList& title, const QList<QStringList>& rows) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20)));
    QPainter painter(&writer);
    QFont body = painter.font();
    body.setPointSizeF(7);
    body.setStyleStrategy(QFont::PreferNoShaping); // no ligatures: the text reads as written
    QFont bold = body;
    bold.setBold(true);
    QFont heading = body;
    heading.setPointSizeF(11);
    heading.setBold(true);
    const QRectF page(QPointF(0, 0), writer.pageLayout().paintRectPoints().size());
    // Each column as wide as its longest text, scaled down together when they overrun the page.
    int columns = 0;
    // Rows may differ in length: the longest sets the column count, and drawRow fills a short row
    // with empty cells.
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    QList<double> widths(columns, 0);
    const QFontMetricsF boldMetrics(bold), bodyMetrics(body);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            widths[c] = std::max(widths[c], (r == 0 ? boldMetrics : bodyMetrics).horizontalAdvance(rows[r][c]) + 8);
    double total = 0;
    for (double w : std::as_const(widths))
        total += w;
    // A table wider than the page is drawn smaller, texts and cells together.
    const double fit = total > page.width() ? page.width() / total : 1;
    for (double& w : widths)
        w *= fit;
    // Example: columns totalling 1604 on the 802 points between the margins give a fit of 0.5, so
    // 7 point text becomes 3.5. The heading font and the row height keep their size.
    body.setPointSizeF(body.pointSizeF() * fit);
    bold.setPointSizeF(bold.pointSizeF() * fit);
    const double rowHeight = 14;
    double y = 0;
    const auto drawRow = [&](const QStringList& row, bool header) {
        painter.setFont(header ? bold : body);
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[c], rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(4 * fit, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, row.value(c));
            x += widths[c];
        }
        y += rowHeight;
    };
    painter.setFont(heading);
    for (const QString& line : title) {
        painter.drawText(QRectF(0, y, page.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 18;
    }
    y += 6;
    for (int r = 0; r < rows.size(); ++r) {
        // Two title lines put the header at y = 42, so 36 rows with the header fit in the page's
        // 555 points; a later page starts at 0 and holds 39 with its repeated header. The test on
        // r keeps the header from being drawn twice.
        if (r > 0 && y + rowHeight > page.height()) {
            writer.newPage();
            y = 0;
            drawRow(rows.first(), true);
        }
        drawRow(rows[r], r == 0);
    }
    painter.end();
    return bytes;
}

} // namespace brakenvale::sandbox
