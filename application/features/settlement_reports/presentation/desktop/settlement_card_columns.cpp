/*
 * Describes the columns of a settlement card once, in `settlementCardColumnList`;
 * `settlementCardColumns` hands out the table part of that same list. Names of masters are painted
 * as chips, and the tooltip test measures them with the same font and room as the painter, so the
 * two agree on when a label is cut. Figures go through `cardAmount`, which ties text, sorting and
 * footer sum to one field.
 */
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_format.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale {
namespace {

using CardColumn = TableColumnDescription<SettlementCardRow>;

// A master's name: a rounded tinted chip with the name and a chevron in the side's colour.
CellContent settlementChipCell(const SettlementCardRow& row, bool profitSide, std::function<void()> tap) {
    // The painting function gets its own copy of the label, because it runs later, when `row` may
    // no longer be there.
    const QString label = row.label;
    CellContent c = CellContent::customCell(
        [label, profitSide](QPainter& painter, const QRectF& cell, bool dark) {
            const QColor accent = ThemePalette(dark).role(profitSide ? VisualRole::accentText : VisualRole::negative);
            const QFont font = settlementChipFont(painter.font());
            const QFontMetricsF metrics(font);
            // A short label gives a narrow chip and a long one stops at the room: in a cell 170
            // wide the text gets at most 126, and the chip at most 160.
            const double textWidth = std::min(metrics.horizontalAdvance(label), settlementChipTextRoom(cell.width()));
            const QRectF chip(cell.left() + 8, cell.center().y() - 12, textWidth + 34, 24);
            QPainterPath path;
            path.addRoundedRect(chip, 8, 8);
            // The painter is lent by the table; without save and restore, the bold font, the pen
            // and the antialiasing would carry over into whatever is painted next.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, withOpacity(accent, 0.10));
            painter.setPen(QPen(withOpacity(accent, 0.28), 1));
            painter.drawPath(path);
            painter.setFont(font);
            painter.setPen(accent);
            // Of the chip's 34 beyond the text, 10 lie before it, 4 between text and chevron and
            // 14 under the chevron, which leaves 6 at the right edge.
            const QRectF text(chip.left() + 10, chip.top(), textWidth, chip.height());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(label, Qt::ElideRight, textWidth));
            painter.drawText(QRectF(text.right() + 4, chip.top(), 14, chip.height()), Qt::AlignCenter,
                             QStringLiteral("›"));
            painter.restore();
        },
        label);
    // The position is ignored, so the handler treats every tap it is given alike. An empty
    // std::function would throw when called, hence the check.
    c.onTapAt = [tap = std::move(tap)](QPointF, QSizeF) {
        if (tap)
            tap();
    };
    return c;
}

// `field` is a member pointer used for the shown text, the sort value and the footer sum, so a
// column cannot show one figure and sort by another. Sorting uses the number itself, not its
// formatted text. Giving a `tone` also marks the column as the total.
SettlementCardColumn cardAmount(const char* id, QString label, double width, double SettlementCardRow::*field,
                                std::optional<bool> tone = std::nullopt) {
    return {.table = {.column = textLeftColumn(QLatin1String(id), std::move(label), width, true),
                      .cell =
                          [field, tone](const SettlementCardRow& r) {
                              CellContent cell = CellContent::numberCell(r.*field);
                              cell.text = settlementCardAmount(r.*field);
                              cell.sideTone = tone;
                              return cell;
                          },
                      .sortKey = [field](const SettlementCardRow& r) { return SortValue(r.*field); }},
            .footerSum = field,
            .total = tone.has_value()};
}

// The whole label of a name its cell cuts short (a master's chip has less room); empty when it fits.
QString cardNameCutShort(const SettlementCardRow& row, double cellWidth, const QFont& font) {
    // In a cell 170 wide a master's label is cut beyond 126 in the chip font, a plain name beyond
    // 141 in the cell's own font.
    const bool cut = row.master ? QFontMetricsF(settlementChipFont(font)).horizontalAdvance(row.label) >
                                      settlementChipTextRoom(cellWidth)
                                : QFontMetricsF(font).horizontalAdvance(row.label) > cellWidth - 29;
    return cut ? row.label : QString();
}

} // namespace

QString settlementCardAmount(double v) {
    return NumberFormatter::formatIndianDecimal(v, 4);
}

QFont settlementChipFont(QFont base) {
    base.setPointSizeF(9.5);
    base.setBold(true);
    return base;
}

double settlementChipTextRoom(double cellWidth) {
    // The 44 are the 8 left of the chip, the 34 the chip adds around its text and 2 to spare at
    // the right. A change to the chip's painted sizes must be made here as well, or text and
    // tooltip go wrong.
    return cellWidth - 44;
}

QList<SettlementCardColumn> settlementCardColumnList(const SettlementCardLayout& layout) {
    const bool profit = layout.profitSide;
    // Copied out of `layout`, as the cell functions below live on after this call and must not
    // refer to the caller's object.
    const SharedSettlementTable::UserTap tap = layout.onUserTap;
    QList<SettlementCardColumn> out{
        SettlementCardColumn{
            .table = {.column = textLeftColumn(QStringLiteral("username"), QStringLiteral("Username"), 170, false),
                      .cell =
                          [profit, tap](const SettlementCardRow& r) {
                              // A master's tap handler keeps a copy of the row, since the tap
                              // comes after this call. The cell shows `label`, while the column
                              // sorts by `username`, so anything the label adds does not affect
                              // the order.
                              if (r.master)
                                  return settlementChipCell(r, profit, [tap, r] {
                                      if (tap)
                                          tap(r.userId, r.username, r.userType, r.share);
                                  });
                              CellContent cell = CellContent::textCell(r.label);
                              cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                              return cell;
                          },
                      .sortKey = [](const SettlementCardRow& r) { return SortValue(r.username); }},
            .tooltip = cardNameCutShort},
        cardAmount("pnl", layout.pnlLabel, 120, &SettlementCardRow::pnl),
        cardAmount("middle", layout.middleLabel, 120, &SettlementCardRow::middle)};
    // The order of appending is the order on screen: the optional columns fall between the middle
    // figure and the total, which stays last.
    if (layout.interest)
        out << cardAmount("interest", layout.interestLabel, 110, &SettlementCardRow::interest);
    if (layout.brokerFee)
        out << cardAmount("broker_fee", layout.brokerFeeLabel, 120, &SettlementCardRow::brokerFee);
    out << cardAmount("total", QStringLiteral("Total"), 120, &SettlementCardRow::total, profit);
    return out;
}

TableColumnDescriptions<SettlementCardRow> settlementCardColumns(const SettlementCardLayout& layout) {
    QList<CardColumn> out;
    // The list is a temporary that lives until the loop ends, so its table parts can be moved out;
    // tooltip, footer sum and total mark are left behind.
    for (SettlementCardColumn& c : settlementCardColumnList(layout))
        out.append(std::move(c.table));
    return TableColumnDescriptions<SettlementCardRow>(std::move(out));
}

} // namespace brakenvale
