/*
 * Describes the four columns of the spread table as plain cell builders, with no sort keys at all.
 */
#include "features/audit_reports/presentation/desktop/spread_report_columns.h"

namespace brakenvale {

// Each column is marked unsortable and has no sort key, and the spread page passes no sort
// function to its rows. Making one sortable takes all three: the flag, a key here and a sortValue
// on the page.
TableColumnDescriptions<SpraedReportEntity> spreadReportColumns() {
    using SpreadColumn = TableColumnDescription<SpraedReportEntity>;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    return TableColumnDescriptions<SpraedReportEntity>(
        {SpreadColumn{
             .column = {.id = "exchange", .label = "EXCHANGE", .width = 250, .sortable = false, .alignment = left},
             .cell = [](const SpraedReportEntity& r) { return CellContent::textCell(r.exchangeName); }},
         SpreadColumn{.column = {.id = "symbol", .label = "SYMBOL", .width = 300, .sortable = false, .alignment = left},
                      .cell =
                          [](const SpraedReportEntity& r) {
                              CellContent cell = CellContent::textCell(r.symbol);
                              cell.fontWeight = 600;
                              cell.fontSize = 12;
                              // This lambda captures nothing, so the alignment is written out
                              // again and not taken from `left`.
                              cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                              return cell;
                          }},
         SpreadColumn{.column = {.id = "spread", .label = "SPRAED %", .width = 250, .numeric = true, .sortable = false},
                      .cell =
                          [](const SpraedReportEntity& r) {
                              // The value goes through spreadNumber first, because the column is
                              // numeric and its cell is built from a number.
                              return CellContent::numberCell(spread_report::spreadNumber(r.spread));
                          }},
         SpreadColumn{
             .column = {.id = "useFloorCeiling", .label = "USE FLOOR CEILING", .width = 180, .sortable = false},
             .cell = [](const SpraedReportEntity& r) {
                 return CellContent::textCell(r.useFloorCeiling ? QStringLiteral("True") : QStringLiteral("False"));
             }}});
}

} // namespace brakenvale
