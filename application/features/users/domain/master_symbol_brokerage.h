#pragma once

#include "features/users/domain/user_form_state.h"

#include <QString>
#include <QStringList>

namespace brakenvale {

// A Master's exchange brokerage carried down to the exchange's loaded symbols.
struct MasterSymbolBrokerageResult {
    TextMap lotBySymbol{};
    TextSet handledSymbolIds{};
    TextMap turnoverBySymbol{};
    bool operator==(const MasterSymbolBrokerageResult&) const = default;
};

class MasterExchangeSymbolBrokerage {
public:
    // Under "Turnover Wise" or "Both" a non-blank exchange turnover amount goes to every symbol
    // not yet applied, and to an applied one only when the exchange amount is a number and the
    // symbol's own amount is missing, not a number or smaller; lot likewise under "Lot Wise" or
    // "Both". Blank ids are skipped; the others come back trimmed as handled.
    static MasterSymbolBrokerageResult apply(const TextSet& appliedSymbolIds, const TextMap& lotBySymbol,
                                             const QString& exchangeLot, const QStringList& symbolIds,
                                             const TextMap& turnoverBySymbol, const QString& exchangeTurnover,
                                             const QString& viewMode);
};

} // namespace brakenvale
