/*
 * Describes the five columns of a breakdown section's table as data: id, heading, width, alignment
 * and the function that turns a row into text. The painted PDF and the on-screen table both ask
 * the resulting description for their texts, so a change here reaches both.
 */
#include "features/settings_views/presentation/desktop/client_breakdown_columns.h"

#include "core/utils/decimal_amount.h"

namespace brakenvale::settings_views {
namespace {

using BreakdownColumn = TableColumnDescription<ClientBreakdownRow>;

// The text source is a plain function pointer, so the lambdas passed for it cannot capture
// anything and must work from the row alone.
BreakdownColumn breakdownColumn(const char* key, const char* title, double width, bool numeric,
                                QString (*text)(const ClientBreakdownRow&)) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width};
    c.numeric = numeric;
    c.alignment =
        numeric ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Sorted by the cells' texts, numbers included, as the screen shows them.
    return textColumnDescription<ClientBreakdownRow>(std::move(c), text, TextCellAlignment::column);
}

} // namespace

TableColumnDescriptions<ClientBreakdownRow> clientBreakdownColumns(bool symbolBased) {
    const auto label = [](const ClientBreakdownRow& r) { return r.label; };
    // The flag changes only the first column's id and heading; its width stays 220 and its text
    // stays the row's label.
    return TableColumnDescriptions<ClientBreakdownRow>(
        {symbolBased ? breakdownColumn("symbol", "SYMBOL", 220, false, label)
                     : breakdownColumn("exchange", "EXCHANGE", 220, false, label),
         breakdownColumn("turnover", "TURNOVER", 160, true, [](const ClientBreakdownRow& r) { return r.turnover; }),
         breakdownColumn("brokerageType", "BROKERAGE TYPE", 180, false,
                         [](const ClientBreakdownRow& r) { return r.brokerageType; }),
         breakdownColumn("brokerRate", "BROKER RATE", 140, true,
                         [](const ClientBreakdownRow& r) { return r.brokerRate; }),
         breakdownColumn("brokerFees", "BROKERAGE AMOUNT", 180, true,
                         [](const ClientBreakdownRow& r) { return realToFixed(r.fee); })});
}

} // namespace brakenvale::settings_views
