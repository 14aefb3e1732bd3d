/*
 * Carries a master's exchange-level turnover and lot amounts down to the symbols of that exchange.
 * The view mode decides which of the two maps may change, both exchange amounts are trimmed and
 * parsed once, and each non-blank id then goes through msbCarry for the maps in play. The result
 * begins as a copy of the incoming maps, so symbols outside the id list keep their amounts.
 */
#include "features/users/domain/master_symbol_brokerage.h"

#include "features/users/domain/brokerage_rules.h"

namespace brakenvale {
namespace {

// Writes the exchange amount onto one symbol of `amounts` by the carry-down rule.
void msbCarry(TextMap& amounts, const QString& symbol, bool applied, const QString& exchangeAmount,
              const std::optional<BrokerageNumber>& exchangeNumber) {
    if (!applied) {
        amounts.insert(symbol, exchangeAmount);
        return;
    }
    // Text that is not a number stops here for an applied symbol, though the branch above copies
    // it as it stands to a symbol not yet applied.
    if (!exchangeNumber)
        return;
    const std::optional<BrokerageNumber> own = BrokerageNumber::parse(amounts.value(symbol));
    // With an exchange amount of 50, an applied symbol at 30 rises to 50, while one at 50 or 80
    // keeps its own.
    if (!own || *own < *exchangeNumber)
        amounts.insert(symbol, exchangeAmount);
}

} // namespace

MasterSymbolBrokerageResult MasterExchangeSymbolBrokerage::apply(const TextSet& appliedSymbolIds,
                                                                 const TextMap& lotBySymbol, const QString& exchangeLot,
                                                                 const QStringList& symbolIds,
                                                                 const TextMap& turnoverBySymbol,
                                                                 const QString& exchangeTurnover,
                                                                 const QString& viewMode) {
    MasterSymbolBrokerageResult out{lotBySymbol, {}, turnoverBySymbol};
    // Any other view mode leaves both flags false, so ids are still collected but no amount
    // changes.
    const bool writeTurnover = viewMode == QLatin1String("Turnover Wise") || viewMode == QLatin1String("Both");
    const bool writeLot = viewMode == QLatin1String("Lot Wise") || viewMode == QLatin1String("Both");
    const QString turnover = exchangeTurnover.trimmed();
    const QString lot = exchangeLot.trimmed();
    const std::optional<BrokerageNumber> turnoverNumber = BrokerageNumber::parse(turnover);
    const std::optional<BrokerageNumber> lotNumber = BrokerageNumber::parse(lot);
    for (const QString& raw : symbolIds) {
        const QString symbol = raw.trimmed();
        if (symbol.isEmpty())
            continue;
        // Recorded ahead of the amount checks, so a symbol counts as handled even when nothing is
        // written for it.
        out.handledSymbolIds.insert(symbol);
        const bool applied = appliedSymbolIds.contains(symbol);
        if (writeTurnover && !turnover.isEmpty())
            msbCarry(out.turnoverBySymbol, symbol, applied, turnover, turnoverNumber);
        if (writeLot && !lot.isEmpty())
            msbCarry(out.lotBySymbol, symbol, applied, lot, lotNumber);
    }
    return out;
}

} // namespace brakenvale
