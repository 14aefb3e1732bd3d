/*
 * Builds the trade log columns in the order they are shown, with one factory for text fields and
 * one for numbers, plus two columns written out by hand. A factory adds a sort key only when
 * asked, so the flag at each call decides whether a column can order the rows. The caller supplies
 * the action behind the link and decides whether the user column is present.
 */
#include "features/audit_reports/presentation/desktop/trade_logs_columns.h"

namespace brakenvale {
namespace {

using LogColumn = TableColumnDescription<TradeLog>;

// The flag governs only the sort key. The column's own sortable setting is left as the caller gave
// it.
LogColumn logsText(ViewTableColumn column, QString TradeLog::*field, bool sorted) {
    LogColumn out{.column = std::move(column),
                  .cell = [field](const TradeLog& r) { return CellContent::textCell(r.*field); }};
    if (sorted)
        out.sortKey = [field](const TradeLog& r) { return SortValue(r.*field); };
    return out;
}

// Sorts by the raw double, so 9.5 comes before 10; as text it would come after.
LogColumn logsNumber(ViewTableColumn column, double TradeLog::*field, bool sorted) {
    LogColumn out{.column = std::move(column), .cell = [field](const TradeLog& r) {
                      CellContent cell = CellContent::numberCell(r.*field);
                      cell.colorBySign = true;
                      cell.fontWeight = 700;
                      return cell;
                  }};
    if (sorted)
        out.sortKey = [field](const TradeLog& r) { return SortValue(r.*field); };
    return out;
}

} // namespace

TableColumnDescriptions<TradeLog> tradeLogsColumns(bool withUser, std::function<void(const TradeLog&)> openDetails) {
    QList<LogColumn> out;
    // Not exported, so its id is among the screen-only ids the page leaves out of the file.
    out << LogColumn{.column = {.id = "view", .label = "VIEW", .width = 60, .sortable = false},
                     .cell =
                         [openDetails](const TradeLog& r) {
                             // The handler keeps its own copy of the row, because a click can come
                             // long after this cell was built. Without an action the link is still
                             // drawn but does nothing.
                             return CellContent::linkCell(QStringLiteral("View"), [openDetails, r] {
                                 if (openDetails)
                                     openDetails(r);
                             });
                         },
                     .exported = false};
    // Added between the link and the exchange, so the column takes its place by the order of these
    // statements.
    if (withUser)
        out << logsText({.id = "userName", .label = "U. NAME", .width = 90}, &TradeLog::clientUsername, true);
    out << logsText({.id = "exchange", .label = "EXCH", .width = 80}, &TradeLog::exchange, true)
        << logsText({.id = "symbol", .label = "SYMBOL", .width = 130}, &TradeLog::symbol, true)
        << logsText({.id = "orderUpdateType", .label = "O.U. Type", .width = 90}, &TradeLog::orderType, false)
        << logsNumber({.id = "oldQty", .label = "OLD QTY", .width = 90, .numeric = true}, &TradeLog::oldQty, false)
        << logsNumber({.id = "qty", .label = "QTY", .width = 90, .numeric = true}, &TradeLog::qty, true)
        << logsNumber({.id = "oldPrice", .label = "OLD PRICE", .width = 100, .numeric = true}, &TradeLog::oldPrice,
                      false)
        << logsNumber({.id = "price", .label = "PRICE", .width = 90, .numeric = true}, &TradeLog::price, true)
        << LogColumn{.column = {.id = "updateTime", .label = "UPDATE TIME", .width = 210},
                     .cell = [](const TradeLog& r) { return CellContent::dateTimeCell(r.timestamp); },
                     .sortKey = [](const TradeLog& r) { return SortValue(double(r.timestamp.toMSecsSinceEpoch())); }}
        << logsText({.id = "modifyBy", .label = "MODIFY BY", .width = 100}, &TradeLog::modifiedByUsername, false);
    return TableColumnDescriptions<TradeLog>(std::move(out));
}

} // namespace brakenvale
