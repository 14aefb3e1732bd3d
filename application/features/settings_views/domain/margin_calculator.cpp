/*
 * Works out what the margin calculator starts from and shows: the symbol to look up, its price and
 * lot size, the lot button steps and the text of a total. The canonical symbol is found first,
 * since the price and the lot size both look up by it and use the row's own symbol when it is
 * empty. A null snapshot is accepted throughout and leads to plain defaults.
 */
#include "features/settings_views/domain/margin_calculator.h"
#include "core/utils/decimal_amount.h"

#include <cmath>

namespace brakenvale::settings_views {

QString marginCalculatorCanonicalSymbol(const TradeMargin& row, const TradeMarketSnapshot* snapshot,
                                        const std::optional<QString>& resolved) {
    if (resolved && !resolved->trimmed().isEmpty())
        return resolved->trimmed();
    const QString symbol = row.symbol.trimmed();
    if (symbol.isEmpty())
        return QString();
    if (snapshot) {
        const QString exchange = row.exchangeName.trimmed();
        const TradeSymbolRecord* loose = nullptr;
        for (const TradeSymbolRecord& record : snapshot->records) {
            if (record.exchangeName.trimmed().compare(exchange, Qt::CaseInsensitive) != 0)
                continue;
            // A match by id ends the scan at once, while a loose match is only remembered, because
            // the record with the right id may still follow.
            if (row.symbolId > 0 && record.symbolId == row.symbolId)
                return record.symbol.trimmed();
            if (!loose && symbolsLooselyMatch(record.symbol, symbol))
                loose = &record;
        }
        if (loose)
            return loose->symbol.trimmed();
    }
    return symbol;
}

double marginCalculatorPrice(const TradeMargin& row, const TradeMarketSnapshot* snapshot, const QString& canonical) {
    if (!snapshot)
        return 0;
    const QString symbol = canonical.isEmpty() ? row.symbol : canonical;
    if (const std::optional<MarketQuoteTick> quote = liveQuoteForSymbol(*snapshot, symbol)) {
        if (quote->last > 0)
            return quote->last;
        // A bid of 100 and an ask of 102 give 101; a quote with no positive figure falls through
        // to the market watch row.
        if (quote->bid > 0 && quote->ask > 0)
            return (quote->bid + quote->ask) / 2;
        if (quote->bid > 0)
            return quote->bid;
        if (quote->ask > 0)
            return quote->ask;
    }
    if (const std::optional<MarketItem> item = findMarketWatchItem(*snapshot, row.exchangeName, symbol)) {
        if (item->ltp > 0)
            return item->ltp;
        if (item->close > 0)
            return item->close;
    }
    return 0;
}

qint64 marginCalculatorLotSize(const TradeMargin& row, const TradeMarketSnapshot* snapshot, const QString& canonical) {
    if (!snapshot)
        return 1;
    const QString symbol = canonical.isEmpty() ? row.symbol : canonical;
    const std::optional<MarketItem> item = findMarketWatchItem(*snapshot, row.exchangeName, symbol);
    // The row's id is passed on only when positive, as 0 means that the row has none.
    const qint64 size = resolveTradeLotSize(row.exchangeName, item ? &*item : nullptr, snapshot, symbol, std::nullopt,
                                            row.symbolId > 0 ? std::optional<qint64>(row.symbolId) : std::nullopt);
    return size < 1 ? 1 : size;
}

TradeLotQuantityValues marginCalculatorLotUp(const TradeLotQuantity& converter, double lots) {
    // 2.5 lots go up to 3 and 2 lots also to 3, while 0.4 goes to 1.
    return converter.fromLot(lots >= 1 ? std::floor(lots) + 1 : 1);
}

std::optional<TradeLotQuantityValues> marginCalculatorLotDown(const TradeLotQuantity& converter, qint64 quantity,
                                                              double lots) {
    if (lots < 1)
        return quantity > 1 ? std::optional<TradeLotQuantityValues>(converter.fromQuantity(quantity - 1))
                            : std::nullopt;
    // 2.5 lots floor to 2 and step to 1; exactly 1 lot asks the converter for 0.
    const double whole = std::floor(lots);
    return whole > 0 ? std::optional<TradeLotQuantityValues>(converter.fromLot(whole - 1)) : std::nullopt;
}

QString formatMarginCalculatorValue(double value) {
    // Written as a negated test so that NaN, which fails every comparison, also gives "-".
    if (!(value > 0) || !std::isfinite(value))
        return QStringLiteral("-");
    // A value within 1e-9 of a whole number prints as that number, so rounding noise in a product
    // does not add decimals.
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-9)
        return QString::number(qint64(whole));
    return realToFixed(value);
}

} // namespace brakenvale::settings_views
