/*
 * Builds the column lists of the trade settings tables, one function for the page's tabs and one
 * for the equity view. Each list starts with the exchange or symbol column, goes on with the
 * columns of the tab asked for and ends with the two update columns. Every column is made by one
 * helper, which binds a text function for display, an optional one for sorting and an optional
 * link callback into closures. No state is kept between calls: the closures hold copies of what
 * they were given, so a changed exchange or callback needs a new list.
 */
#include "features/trade_settings/presentation/desktop/trade_settings_columns.h"

namespace brakenvale::trade_settings {

namespace {

using Row = TradeSetting;
using Description = TableColumnDescription<Row>;
using Text = std::function<QString(const Row&)>;

// Unset and empty both come out as "-". Text of spaces only is kept as it is, unlike in eqPresent,
// which counts it as missing.
QString tsDash(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

QString tsDash(const QString& value) {
    return value.isEmpty() ? QStringLiteral("-") : value;
}

// Used for sort keys: an unset value becomes empty text, not the "-" that the cell shows, so the
// dash never takes part in the ordering.
QString tsOptionalText(const std::optional<QString>& value) {
    return value ? *value : QString();
}

// A column of `text`, left or (`centred`, for values) centred; `sortText` (none: every row as
// equal) is what it sorts by; a link calling `openExchange` when one is given.
Description tsColumn(const char* id, const char* title, double width, bool centred, Text text, Text sortText = {},
                     TradeSettingsOpenExchange openExchange = {}) {
    ViewTableColumn column{.id = QLatin1String(id), .label = QString::fromUtf8(title), .width = width};
    column.alignment = centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    // The cell closure captures by value because it runs later, once for a row, when `text` and
    // `column` of this call are gone.
    Description out{.column = column, .cell = [text, openExchange, alignment = column.alignment](const Row& row) {
                        const QString shown = text(row);
                        CellContent cell = CellContent::textCell(shown);
                        // The link holds its own copy of the row, so a click still passes the
                        // right data after the table's rows have been replaced.
                        if (openExchange)
                            cell = CellContent::linkCell(shown, [openExchange, row] { openExchange(row); });
                        // Set after the choice above, since linkCell builds a new cell and an
                        // alignment given to the text cell would be lost with it.
                        cell.alignment = alignment;
                        return cell;
                    }};
    if (sortText)
        out.sortKey = [sortText](const Row& row) { return SortValue(sortText(row)); };
    return out;
}

QString exchangeText(const Row& row) {
    return row.exchange;
}

QString symbolText(const Row& row) {
    return row.symbol && !row.symbol->isEmpty() ? *row.symbol : row.exchange;
}

QString symbolSortText(const Row& row) {
    return row.symbol.value_or(row.exchange);
}

// The exchange or the symbol, first in every list.
Description firstColumn(bool symbols, double exchangeWidth, TradeSettingsOpenExchange openExchange) {
    // The callback reaches the exchange column only. In a symbol list it is dropped, so a symbol
    // is never a link, whatever the caller passes.
    return symbols ? tsColumn("symbol", "SYMBOL", 180, false, symbolText, symbolSortText)
                   : tsColumn("exchange", "EXCHANGE", exchangeWidth, false, exchangeText, exchangeText,
                              std::move(openExchange));
}

void addUpdatedColumns(QList<Description>& out, double byWidth) {
    const Text on = [](const Row& r) { return r.updatedOn; };
    const Text by = [](const Row& r) { return r.updatedBy; };
    out.append(tsColumn("updatedOn", "UPDATED ON", 250, false, on, on));
    out.append(tsColumn("updatedBy", "UPDATED BY", byWidth, false, by, by));
}

// A value of the row as the server sent it, shown with "-" for none.
Description valueColumn(const char* id, const char* title, double width, bool centred,
                        std::optional<QString> Row::*field) {
    // `field` is a pointer to a member, applied to each row with `r.*field`, so one function
    // serves every optional text of the row. The cell goes through tsDash and the sort key through
    // tsOptionalText: an unset value shows "-" but sorts as empty text.
    return tsColumn(
        id, title, width, centred, [field](const Row& r) { return tsDash(r.*field); },
        [field](const Row& r) { return tsOptionalText(r.*field); });
}

// Blank counts as missing: "  " gives nullopt, so the caller moves on to its next fallback. A
// value that is present comes back untrimmed, so " 5 " keeps its spaces.
std::optional<QString> eqPresent(const std::optional<QString>& value) {
    if (value && !value->trimmed().isEmpty())
        return value;
    return std::nullopt;
}

// An equity value of the row, or its exchange's marked " (exchange)" for a symbol without one.
Description equityValueColumn(const char* id, const char* title, double width, bool symbols,
                              const std::optional<Row>& exchange, std::optional<QString> (*value)(const Row&)) {
    // `exchange` is copied into the closure, so the inherited values are those at the time the
    // columns were built. No sort text is passed, because the shown text may belong to the
    // exchange and not to the row.
    return tsColumn(id, title, width, true, [symbols, exchange, value](const Row& row) -> QString {
        if (const std::optional<QString> own = value(row))
            return *own;
        // The same `value` function reads the exchange's row, so any fallback inside it applies
        // there too. With no own value and "200" on the exchange, the cell reads "200 (exchange)".
        // In an exchange list the step is skipped and a missing value is "-" at once.
        if (symbols && exchange) {
            if (const std::optional<QString> inherited = value(*exchange))
                return *inherited + QStringLiteral(" (exchange)");
        }
        return QStringLiteral("-");
    });
}

} // namespace

TableColumnDescriptions<TradeSetting> tradeSettingsColumns(int tab, bool symbols,
                                                           TradeSettingsOpenExchange openExchange) {
    // Tab 2 gets an empty callback, which makes tsColumn produce plain text cells in place of
    // links.
    QList<Description> out{firstColumn(symbols, 120, tab != 2 ? std::move(openExchange) : nullptr)};
    switch (tab) {
    case 0: {
        out.append(tsColumn(
            "marginType", "MARGIN TYPE", 150, false, [](const Row& r) { return tsDash(r.marginType); },
            [](const Row& r) { return r.marginType; }));
        // `shown` and `raw` turn member pointers into text functions: the cell shows what the
        // row's display method returns, while sorting uses the stored field. Being text, a stored
        // "10" sorts before "9".
        const auto shown = [](QString (Row::*display)() const) {
            return [display](const Row& r) { return (r.*display)(); };
        };
        const auto raw = [](std::optional<QString> Row::*field) {
            return [field](const Row& r) { return tsOptionalText(r.*field); };
        };
        out.append(tsColumn("intMarginPercentage", "MARGIN (%)", 150, true, shown(&Row::displayIntMarginPercentage),
                            raw(&Row::intMarginPercentage)));
        out.append(tsColumn("intMarginAmt", "MARGIN (Amt.)", 150, true, shown(&Row::displayIntMarginAmt),
                            raw(&Row::intMarginAmt)));
        out.append(tsColumn("cfMarginPercentage", "CF MARGIN (%)", 150, true, shown(&Row::displayCfMarginPercentage),
                            raw(&Row::cfMarginPercentage)));
        out.append(tsColumn("cfMarginAmt", "CF MARGIN (Amt.)", 150, true, shown(&Row::displayCfMarginAmt),
                            raw(&Row::cfMarginAmt)));
        // Left out of symbol lists, as the headers' form offers this time in exchange mode only.
        // Rows sort by the stored UTC text, not by the IST text in the cell.
        if (!symbols)
            out.append(tsColumn("cfExecutedAt", "CF EXECUTED AT (IST)", 170, false, shown(&Row::displayCfExecutedAtIst),
                                raw(&Row::cfExecutedAtUtc)));
        break;
    }
    case 1:
        out.append(valueColumn("brokerageType", "BROKERAGE TYPE", 150, false, &Row::brokerageType));
        out.append(valueColumn("brokerageTurnover", "T/O BROKERAGE", 150, true, &Row::brokerageTurnover));
        out.append(valueColumn("brokerageLot", "LOT BROKERAGE", 150, true, &Row::brokerageLot));
        break;
    case 2:
        out.append(tsColumn(
            "leverageMultiplier", "LEVERAGE", 200, true, [](const Row& r) { return tsDash(r.leverageMultiplier); },
            [](const Row& r) { return r.leverageMultiplier; }));
        break;
    case 3:
        out.append(valueColumn("tradeSecondsLimit", "TRADE SECONDS", 200, true, &Row::tradeSecondsLimit));
        break;
    // An unknown tab is no error: the list then has just the first column and the update columns.
    default:
        break;
    }
    addUpdatedColumns(out, 100);
    return TableColumnDescriptions<TradeSetting>(std::move(out));
}

TableColumnDescriptions<TradeSetting> equityTradeSettingsColumns(int tab, bool symbols,
                                                                 std::optional<TradeSetting> exchange,
                                                                 TradeSettingsOpenExchange openExchange) {
    QList<Description> out{firstColumn(symbols, 180, std::move(openExchange))};
    const double width = symbols && tab == 1 ? 200 : 180;
    // Every tab other than 0 is taken as the interest tab.
    if (tab == 0) {
        // The intraday turnover falls back to the turnover brokerage.
        out.append(equityValueColumn("intraday", "INTRADAY (Rs/1 Cr)", 180, symbols, exchange, [](const Row& r) {
            // The row's own turnover brokerage wins over anything of the exchange: a symbol with
            // no intraday value but a turnover of "500" shows "500", even when its exchange has an
            // intraday value of "300".
            return eqPresent(r.intradayBrokerageTurnover) ? r.intradayBrokerageTurnover
                                                          : eqPresent(r.brokerageTurnover);
        }));
        out.append(equityValueColumn("longTerm", "LONG TERM (Rs/1 Cr)", 180, symbols, exchange,
                                     [](const Row& r) { return eqPresent(r.cfBrokerageTurnover); }));
    } else {
        out.append(equityValueColumn("interestPct", "INTEREST % (PER MONTH)", width, symbols, exchange,
                                     [](const Row& r) { return eqPresent(r.interestPctPerAnnum); }));
        out.append(equityValueColumn("interestStartDay", "INTEREST START DAY", width, symbols, exchange,
                                     [](const Row& r) { return eqPresent(r.interestStartDay); }));
    }
    addUpdatedColumns(out, 120);
    return TableColumnDescriptions<TradeSetting>(std::move(out));
}

} // namespace brakenvale::trade_settings
