/*
 * Describes the columns of a margin table once, for both screen and export: how each cell is
 * painted, sorted, edited and written out. The value columns run on an index k from 0 to 3 that
 * picks the id, the heading, the number and the sort value alike, so those four orders must stay
 * in step. Even k is a percentage and odd k an amount; 0 and 1 are intraday, 2 and 3 carry
 * forward. The builder takes its callbacks from the inputs and leaves out the value kinds that are
 * switched off.
 */
#include "features/user_details/presentation/desktop/user_trade_margin_columns.h"

#include "core/themes/theme_palette.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/user_activity/user_details_table_export.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace brakenvale {

const QString kUserTradeMarginValueColumns[4] = {QStringLiteral("pct"), QStringLiteral("amt"), QStringLiteral("cf_pct"),
                                                 QStringLiteral("cf_amt")};

// There is no range check: a k other than 0, 1 or 2 yields the carry-forward amount.
double userTradeMarginValue(const UserTradeMargin& row, int k) {
    return k == 0   ? row.intradayMarginPercentage
           : k == 1 ? row.intradayMarginAmount
           : k == 2 ? row.carryForwardMarginPercentage
                    : row.carryForwardMarginAmount;
}

namespace {

using MarginRow = UserTradeMarginLook;
using MarginColumn = TableColumnDescription<MarginRow>;
using trade_settings::TradeMarginTypeLabels;

// The name painted with its "Applied" note under it; coloured as it is painted, as a cell is built
// once and kept across a switch of theme.
CellContent marginNameCell(const MarginRow& look, const std::function<void(const QString&)>& openExchange) {
    const QString title = look.link ? look.margin.exchange : look.margin.symbol;
    const bool link = look.link;
    const bool applied = look.applied;
    // The painter captures copies of the title and flags, not the row, so it can run after the row
    // passed in is gone.
    CellContent cell = CellContent::customCell(
        [title, link, applied](QPainter& painter, const QRectF& rect, bool dark) {
            const ThemePalette palette(dark);
            const QColor text = palette.role(link ? VisualRole::accentText : VisualRole::text);
            const QColor accent = palette.role(VisualRole::accentText);
            painter.save();
            QFont font = painter.font();
            font.setUnderline(link);
            painter.setFont(font);
            painter.setPen(text);
            // With the note, the name takes the upper 55% and sits on its bottom edge. In a cell
            // 40 high that is 22; the note starts 2 lower at 24 and is 16 high, ending exactly at
            // 40.
            const QRectF top(rect.left() + 6, rect.top(), rect.width() - 12,
                             applied ? rect.height() * 0.55 : rect.height());
            painter.drawText(top, Qt::AlignLeft | (applied ? Qt::AlignBottom : Qt::AlignVCenter), title);
            if (applied) {
                QFont small = painter.font();
                // The small font is copied from the painter's, which carries the link's underline,
                // so that has to be switched off again.
                small.setUnderline(false);
                small.setWeight(QFont::DemiBold);
                // Two points smaller but never under 7: 11 becomes 9, and 8 becomes 7. A font
                // sized in pixels reports -1 and also ends at 7.
                small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
                painter.setFont(small);
                painter.setPen(accent);
                painter.drawText(QRectF(top.left(), top.bottom() + 2, top.width(), rect.height() * 0.4),
                                 Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Applied"));
            }
            painter.restore();
        },
        applied ? title + QStringLiteral(" Applied") : title);
    // A row that is not a link gets no tap handler, nor does a link when no callback was supplied.
    // The handler keeps its own copy of both callback and name.
    if (link && openExchange) {
        const QString name = look.margin.exchange;
        cell.onTapAt = [openExchange, name](QPointF, QSizeF) { openExchange(name); };
    }
    return cell;
}

// A value column: on screen an editor over an empty cell; exported by the export's number rule,
// empty for a side the row's type does not use.
MarginColumn marginValueColumn(int k, const char* label) {
    const bool percent = k % 2 == 0;
    // The id is left blank here and must be set by the caller, which does so from
    // kUserTradeMarginValueColumns.
    return {.column = tableColumn("", label, 140, true),
            .cell = {},
            .sortKey = [k](const MarginRow& look) { return SortValue(look.sortValues[k]); },
            .exportText =
                [k, percent](const MarginRow& look) {
                    const QString type = TradeMarginSettingsUtil::normalizeMarginTypeLabel(look.margin.marginTypeLabel);
                    // A side is dropped only when the type is the opposite one: an amount-wise row
                    // exports empty text for k = 0 and 2, while a type that is neither exports all
                    // four.
                    const bool used = type != (percent ? TradeMarginTypeLabels::amountWise()
                                                       : TradeMarginTypeLabels::percentageWise());
                    return used ? UserDetailsTableExport::number(userTradeMarginValue(look.margin, k)) : QString();
                }};
}

} // namespace

TableColumnDescriptions<UserTradeMarginLook> userTradeMarginColumns(UserTradeMarginColumnInputs inputs) {
    const bool symbols = inputs.symbols;
    MarginColumn tick{.column = tableColumn("checkbox", "", 44), .cell = {}, .exported = false};
    tick.column.sortable = false;
    tick.column.headerContent = std::move(inputs.selectAll);
    tick.column.editor = std::move(inputs.tickEditor);
    QList<MarginColumn> out{
        tick,
        {.column = tableColumn("name", symbols ? "SYMBOL" : "EXCHANGE", 180),
         .cell = [open = std::move(inputs.openExchange)](const MarginRow& look) { return marginNameCell(look, open); },
         .sortKey =
             [](const MarginRow& look) {
                 // Lower case makes the order ignore case, so "abc" and "ABC" sort as equal.
                 return SortValue((look.margin.isExchangeRow ? look.margin.exchange : look.margin.symbol).toLower());
             },
         .exportAs = [symbols](const MarginRow& look) { return symbols ? look.margin.symbol : look.margin.exchange; }},
        {.column = tableColumn("type", "MARGIN TYPE", 180),
         .cell = [](const MarginRow& look) { return CellContent::textCell(look.type); },
         .sortKey = [](const MarginRow& look) { return SortValue(look.type); }}};
    const char* labels[4] = {symbols ? "INT MARGIN (%)" : "MARGIN (%)", symbols ? "INT MARGIN (Amt.)" : "MARGIN (Amt.)",
                             "CF MARGIN (%)", "CF MARGIN (Amt.)"};
    for (int k = 0; k < 4; ++k) {
        // Skipping leaves k untouched, so it remains the value's index and not the column's
        // position: with percentages off, the two columns shown are k = 1 and 3.
        if (!(k % 2 == 0 ? inputs.percentage : inputs.amount))
            continue;
        MarginColumn value = marginValueColumn(k, labels[k]);
        value.column.id = kUserTradeMarginValueColumns[k];
        // Without an editor factory the column stays a plain one. Both callbacks are copied, not
        // moved, because the next value columns need them too; a missing refresh is simply not
        // called.
        if (inputs.valueEditor)
            value.column.editor = {
                .make = [make = inputs.valueEditor, k](const QString& rowId,
                                                       QWidget* parent) { return make(rowId, k, parent); },
                .refresh =
                    [refresh = inputs.valueRefresh, k](const QString& rowId, QWidget* editor) {
                        if (refresh)
                            refresh(rowId, k, editor);
                    }};
        out.append(std::move(value));
    }
    return TableColumnDescriptions<MarginRow>(std::move(out));
}

} // namespace brakenvale
