#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"
#include "core/widgets/desktop/table/view_table_delegate.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

struct Line {
    QString id;
    QString text;
    Qt::Alignment align;
};

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// A cell's text is drawn from its laid-out copy where it can be: each must land on exactly the
// pixels Qt's aligned rectangle drawing gives that text, elided where the cell is too narrow,
// and again so when the same texts are drawn a second time from the kept copies; the text it
// reports as shown is the one drawn.
TEST(ViewTableDelegateTest, CellTextsLandWhereAlignedTextDrawingPutsThem) {
    const QString longText = QStringLiteral("A comment far too long for its narrow column");
    const std::vector<Line> lines = {
        {"left", "Weekly credit", Qt::AlignLeft},        {"right", "17/12/26 09:15", Qt::AlignRight},
        {"centre", "Credit transfer", Qt::AlignHCenter}, {"narrow", longText, Qt::AlignLeft},
        {"narrowRight", longText, Qt::AlignRight},       {"breaks", "two\nlines", Qt::AlignLeft},
    };
    QList<ViewTableColumn> columns;
    for (const Line& l : lines)
        columns.append(ViewTableColumn{
            .id = l.id, .label = l.id, .width = l.id.startsWith("narrow") ? 90.0 : 170.0, .noCellPadding = true});
    LiveTableRows<int>::Functions fn;
    fn.rowKey = [](int r) { return QString::number(r); };
    fn.cellBuilder = [&lines](int, const ViewTableColumn& c) {
        for (const Line& l : lines)
            if (l.id == c.id) {
                CellContent cell = CellContent::textCell(l.text);
                cell.alignment = l.align | Qt::AlignVCenter;
                return cell;
            }
        return CellContent::textCell(QString());
    };
    auto rows = std::make_shared<LiveTableRows<int>>(std::vector<int>{1}, fn);
    ViewDataTableModel model;
    model.setColumns(columns);
    model.setRows(rows, 1);
    ViewTableDelegate delegate(model, {.dark = [] { return false; },
                                       .hoveredRow = [] { return -1; },
                                       .selectedKey = [] { return QString(); },
                                       .rowDividers = [] { return false; }});
    const QFont font = ViewTableCellStyles::getTextFont();
    const QFontMetricsF fm(font);
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < int(lines.size()); ++c) {
            SCOPED_TRACE(lines[std::size_t(c)].id.toStdString() + (pass ? ", drawn again" : ""));
            const QRect cell(0, 0, int(columns[c].width), 36);
            QImage drawn = blank(cell.size());
            {
                QPainter p(&drawn);
                QStyleOptionViewItem option;
                option.rect = cell;
                delegate.paint(&p, option, model.index(0, c));
            }
            QImage expected = blank(cell.size());
            {
                QPainter p(&expected);
                p.fillRect(cell, delegate.rowBackground(0));
                p.setFont(font);
                p.setPen(ViewTableCellStyles::resolveTextColor(std::nullopt, false));
                const Line& l = lines[std::size_t(c)];
                p.drawText(QRectF(cell), l.align | Qt::AlignVCenter,
                           fm.elidedText(l.text, Qt::ElideRight, cell.width()));
            }
            EXPECT_TRUE(drawn == expected);
            // What it reports as shown is the text it drew (the break leaves the single-line path).
            if (!lines[std::size_t(c)].text.contains(u'\n')) {
                EXPECT_EQ(delegate.shownText(model.index(0, c), cell),
                          fm.elidedText(lines[std::size_t(c)].text, Qt::ElideRight, cell.width()));
            }
        }
    }
}
