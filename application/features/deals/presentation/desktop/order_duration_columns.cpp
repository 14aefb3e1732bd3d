#include "features/deals/presentation/desktop/order_duration_columns.h"

namespace brakenvale {
namespace {

using DurationColumn = TableColumnDescription<OrderDurationRow>;

QString orderDurationOrDash(const std::optional<QString>& t) {
    return t ? *t : QStringLiteral("-");
}

// A text of the deal, the same on every row.
DurationColumn dealText(ViewTableColumn column, QString (*text)(const DealDetail&)) {
    return {.column = std::move(column),
            .cell = [text](const OrderDurationRow& r) { return CellContent::textCell(text(*r.detail)); }};
}

} // namespace

TableColumnDescriptions<OrderDurationRow> orderDurationColumns(bool isClient) {
    using Mapper = DealDurationTradeUiMapper;
    QList<DurationColumn> out;
    out << DurationColumn{.column = {.id = "id", .label = "ID", .width = 70, .numeric = true},
                          .cell = [](const OrderDurationRow& r) {
                              CellContent cell = CellContent::textCell(r.number);
                              cell.centered = true;
                              return cell;
                          }};
    if (!isClient)
        out << dealText({.id = "userName", .label = "U. NAME", .width = 120},
                        [](const DealDetail& d) { return d.userName; })
            << dealText({.id = "pUser", .label = "P USER", .width = 120}, [](const DealDetail& d) { return d.pUser; })
            << dealText({.id = "exchange", .label = "EXCH", .width = 100},
                        [](const DealDetail& d) { return d.exchangeName; });
    out << dealText({.id = "symbol", .label = "SYMBOL", .width = 110},
                    [](const DealDetail& d) { return d.displaySymbol(); })
        << DurationColumn{.column = {.id = "buySell", .label = "B/S", .width = 150},
                          .cell =
                              [](const OrderDurationRow& r) {
                                  return CellContent::buySellCell(Mapper::typeFromOrder(r.order));
                              }}
        << DurationColumn{.column = {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                          .cell =
                              [](const OrderDurationRow& r) {
                                  return CellContent::numberCell(Mapper::qtyValueFromOrder(r.order));
                              },
                          .fitText = [](const OrderDurationRow& r) { return Mapper::qtyFromOrder(r.order); }}
        << DurationColumn{.column = {.id = "price", .label = "PRICE", .width = 100, .numeric = true},
                          .cell =
                              [](const OrderDurationRow& r) {
                                  CellContent cell = CellContent::numberCell(Mapper::priceValueFromOrder(r.order));
                                  cell.colorBySign = true;
                                  return cell;
                              },
                          .fitText = [](const OrderDurationRow& r) { return Mapper::priceFromOrder(r.order); }}
        << DurationColumn{
               .column = {.id = "executionDateTime", .label = "EXECUTION D/T", .width = 200},
               .cell = [](const OrderDurationRow& r) { return CellContent::dateTimeCell(r.order.executedAt); },
               .fitText = [](const OrderDurationRow& r) { return Mapper::executionDateTimeFromOrder(r.order); }}
        << DurationColumn{.column = {.id = "pl", .label = "P/L", .width = 100, .numeric = true},
                          .cell =
                              [](const OrderDurationRow& r) {
                                  const std::optional<double> pnl = Mapper::pnlValueFromOrder(*r.detail, r.order);
                                  if (!pnl)
                                      return CellContent::textCell(QStringLiteral("-"));
                                  CellContent cell = CellContent::numberCell(*pnl);
                                  cell.decimals = 2;
                                  cell.colorBySign = true;
                                  return cell;
                              },
                          .fitText =
                              [](const OrderDurationRow& r) {
                                  return Mapper::pnlFromOrder(*r.detail, r.order).value_or(QStringLiteral("-"));
                              }};
    if (isClient)
        return TableColumnDescriptions<OrderDurationRow>(std::move(out));
    out << dealText({.id = "deviceId", .label = "DEVICE ID", .width = 220},
                    [](const DealDetail& d) { return orderDurationOrDash(d.deviceId); })
        << dealText({.id = "device", .label = "DEVICE", .width = 100},
                    [](const DealDetail& d) { return orderDurationOrDash(d.device); })
        << DurationColumn{.column = {.id = "ipAddress", .label = "IP ADDRESS", .width = 130, .numeric = true},
                          .cell = [](const OrderDurationRow& r) {
                              CellContent cell = CellContent::textCell(orderDurationOrDash(r.detail->ipAddress));
                              cell.centered = true;
                              return cell;
                          }};
    return TableColumnDescriptions<OrderDurationRow>(std::move(out));
}

} // namespace brakenvale
