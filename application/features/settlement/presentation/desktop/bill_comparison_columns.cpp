/*
 * Builds the column set of the bill comparison table from two small factories, one for texts and
 * one for amounts, each pairing what a cell shows with the key it sorts by. The factories capture
 * only functions, member pointers and an alignment, never an entry, so one set serves any row. The
 * type column starts as an ordinary text column and then has its cell function wrapped to add
 * weight and tone.
 */
#include "features/settlement/presentation/desktop/bill_comparison_columns.h"

#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"

#include <functional>

namespace brakenvale {
namespace {

using BillColumn = TableColumnDescription<BillComparisonEntry>;
using Entry = BillComparisonEntry;

BillColumn comparedText(const char* id, const char* label, double width, std::function<QString(const Entry&)> text) {
    BillColumn entry =
        textColumnDescription<Entry>(textLeftNumbersRightColumn(QLatin1String(id), QLatin1String(label), width, false),
                                     text, TextCellAlignment::column);
    // Replaces any key textColumnDescription set. The same `text` feeds cell and key, so the order
    // follows what is shown.
    entry.sortKey = [text](const Entry& e) { return SortValue(text(e).toLower()); };
    return entry;
}

// An amount and whether its pair disagrees.
BillColumn comparedAmount(const char* id, const char* label, double width, DecimalAmount Entry::*field,
                          bool (Entry::*mismatch)() const) {
    ViewTableColumn column = textLeftNumbersRightColumn(QLatin1String(id), QLatin1String(label), width, true);
    // Copied out before `column` is moved away below; the cell function needs its own copy.
    const std::optional<Qt::Alignment> alignment = column.alignment;
    return {.column = std::move(column),
            .cell =
                [field, mismatch, alignment](const Entry& e) {
                    CellContent cell = CellContent::textCell(billComparisonAmountText(e.*field));
                    cell.alignment = alignment;
                    // The tones are the theme's, chosen as the cell is painted: the one red where
                    // a pair disagrees.
                    if ((e.*mismatch)())
                        cell.sideTone = false;
                    return cell;
                },
            .sortKey = [field](const Entry& e) { return SortValue(bhavCopyPriceSortKey((e.*field).toText())); }};
}

} // namespace

TableColumnDescriptions<BillComparisonEntry> billComparisonColumns() {
    BillColumn type = comparedText("type", "TYPE", 120, [](const Entry& e) { return e.comparisonType(); });
    // The plain cell function is copied before `type.cell` is replaced, so the wrapper calls the
    // old one and not itself.
    const auto typeText = type.cell;
    type.cell = [typeText](const Entry& e) {
        CellContent cell = typeText(e);
        cell.fontWeight = 600;
        // The accent's text tone where all agrees, the one red where anything differs.
        cell.sideTone = e.isAllGood();
        return cell;
    };
    // Each amount is listed with the test of its pair, so both halves turn red together: a
    // brokerage mismatch marks bill_brokerage and settlement_brokerage alike.
    return TableColumnDescriptions<BillComparisonEntry>(
        {comparedText("username", "USERNAME", 130, [](const Entry& e) { return e.username; }),
         comparedText("parentUsername", "P. USER", 130, [](const Entry& e) { return e.parentUsername; }),
         comparedText("rootMasterUsername", "M. USER", 130, [](const Entry& e) { return e.rootMasterUsername; }),
         comparedAmount("bill_total", "BILL PROFIT", 210, &Entry::billTotal, &Entry::isTotalMismatch),
         comparedAmount("bill_brokerage", "BILL BROKERAGE", 210, &Entry::billBrk, &Entry::isBrokerageMismatch),
         comparedAmount("bill_net_total", "BILL NET TOTAL", 220, &Entry::billNetTotal, &Entry::isNetTotalMismatch),
         comparedAmount("settlement_total", "SETTLEMENT PROFIT", 220, &Entry::settlementTotal, &Entry::isTotalMismatch),
         comparedAmount("settlement_brokerage", "SETTLEMENT BROKERAGE", 230, &Entry::settlementBrk,
                        &Entry::isBrokerageMismatch),
         comparedAmount("settlement_net_total", "SETTLEMENT NET TOTAL", 230, &Entry::settlementNetTotal,
                        &Entry::isNetTotalMismatch),
         type});
}

} // namespace brakenvale
