#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

struct SymbolFilterOption; // exchange_symbol_filter.h
struct ScriptQuantityFilterContext;

// The exchange and symbol lists of the filter bars, for features that build bars of their own:
// every visible exchange that is not a binary-trade one, and the symbol labels of an exchange.
struct ExchangeSymbolFilterReads {
    std::function<QCoro::Task<Result<QStringList>>()> visibleExchanges;
    std::function<QCoro::Task<Result<QStringList>>(QString exchange)> symbolLabels;
    // The symbol choices of a visible exchange, with their ids and titles.
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString exchange)> symbolOptions;
    // The id of a visible exchange by name, ignoring case (none when unknown).
    std::function<QCoro::Task<Result<std::optional<qint64>>>(QString name)> exchangeId;
    // The signed-in session's scope of exchange lists (the cleared scope when signed out).
    std::function<ScriptQuantityFilterContext()> filterContext;
    // The profile chosen in the views' user filter, when any.
    std::function<std::optional<qint64>()> chosenProfileId;
};

} // namespace brakenvale
