#pragma once

#include "features/users/domain/user_form_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// How the wizard names exchanges. Names are never compared with plain equality: two names match
// when their reduced forms (trimmed, upper case, only A-Z and 0-9 kept) are equal or one is the
// other followed by "S", so "USSTOCK" matches "USSTOCKS" and "CE/PE" matches "CEPE".
class ExchangeNameRules {
public:
    static QString normalizeExchangeName(const QString& name);
    static bool exchangeNamesMatch(const QString& a, const QString& b);
    static bool isBinaryExchangeAllowName(const QString& text);
    static bool isBinaryExchangeAllowItem(const ExchangeAllowItem& item);
    // Some non-blank key equals the item's trimmed id or name, or matches its name.
    static bool matchesSelectedExchange(const QList<QString>& selectionKeys, const ExchangeAllowItem& item);
    // The trimmed names of the default groups; else the first group name; else none.
    static QStringList defaultGroupNames(const ExchangeAllowItem& item);
    // BINARY, or an exchange that owns a group.
    static bool isExchangeAllowItemSelectable(const ExchangeAllowItem& item);
};

// What the wizard state says about its allowed exchanges.
class UserFormStateExchangeGetters {
public:
    // The loaded options; else one item per exchange-setting option; else none.
    static QList<ExchangeAllowItem> resolvedExchangeItems(const UserFormState& state);
    // The confirmed exchanges; else the resolved items the selection names, in option order.
    static QList<ExchangeAllowItem> resolveAllowedExchangeItems(const UserFormState& state);
    static QList<ExchangeAllowItem> nonBinaryAllowedExchangeItems(const UserFormState& state);
    // The exchange keys of the setting table, spread files, brokerage and equity data.
    static QStringList nonBinaryAllowedExchangeNames(const UserFormState& state);
    // The first exchange-level trade setting whose exchange matches; null when none does.
    static const TradeSetting* tradeSettingForExchange(const UserFormState& state, const QString& exchange);
    static std::optional<qint64> exchangeIdForName(const UserFormState& state, const QString& exchange);
    // The parent's brokerage constraint of the exchange; null without an id of 1 or more.
    static const UserDetailsBrokerageSettingConstraint* parentBrokerageForExchange(const UserFormState& state,
                                                                                   const QString& exchange);
    // The parent's per-crore (per-lot) brokerage of the exchange when it is 1 or more.
    static std::optional<qint64> parentTurnoverBrokerageValue(const UserFormState& state, const QString& exchange);
    static std::optional<qint64> parentLotBrokerageValue(const UserFormState& state, const QString& exchange);

    // The broker-fee step (its members live in user_form_broker_fee_getters.cpp).
    // Brokerage of the kind applied to the exchange in the brokerage step: a client's by the
    // mode it was applied in, any other kind's when the exchange is applied at all.
    static bool hasAppliedTurnoverBrokerageForExchange(const UserFormState& state, const QString& exchange);
    static bool hasAppliedLotBrokerageForExchange(const UserFormState& state, const QString& exchange);
    static bool hasBrokerageConfiguredForBrokerFeeExchange(const UserFormState& state, const QString& exchange);
    // The exchanges the broker-fee step offers: the allowed ones with brokerage applied.
    static QStringList brokerFeeExchanges(const UserFormState& state);
    static bool isBrokerFeeExchangeSelected(const UserFormState& state, const QString& exchange);
    static bool isAppliedBrokerFeeExchange(const UserFormState& state, const QString& exchange);
    static bool hasBrokerFeeTableSelection(const UserFormState& state);
    static ClientBrokerFeeValues storedBrokerFeeValuesForExchange(const UserFormState& state, const QString& exchange);
    static ClientBrokerFeeValues storedBrokerFeeValuesForSymbol(const UserFormState& state, const QString& exchange,
                                                                const QString& symbolId);
    // The symbol rows of an open broker-fee exchange: every symbol when brokerage is applied to
    // the whole exchange, else the symbols with brokerage of their own.
    static QStringList brokerFeeSymbolRowIdsForExchange(const UserFormState& state, const QString& exchange);
    static QList<BrokerageSymbolOption> brokerFeeSymbolsForExchange(const UserFormState& state,
                                                                    const QString& exchange);
    static bool isAppliedBrokerFeeSymbol(const UserFormState& state, const QString& exchange, const QString& symbolId);
    static bool brokerFeeShowsTurnoverForSymbol(const UserFormState& state, const QString& exchange,
                                                const QString& symbolId);
    static bool brokerFeeShowsLotForSymbol(const UserFormState& state, const QString& exchange,
                                           const QString& symbolId);

    // The client's brokerage a fee belongs to: the exchange's (or symbol's) amount of the kind
    // applied to it; none when that kind is not applied or the amount is blank or not a number.
    // A symbol without an amount of its own takes the exchange's.
    static const BrokerageData* clientBrokerageForExchange(const UserFormState& state, const QString& exchange);
    static std::optional<double> clientBrokerageTurnoverTarget(const UserFormState& state, const QString& exchange);
    static std::optional<double> clientBrokerageLotTarget(const UserFormState& state, const QString& exchange);
    static std::optional<double> clientBrokerageSymbolTurnoverTarget(const UserFormState& state,
                                                                     const QString& exchange, const QString& symbolId);
    static std::optional<double> clientBrokerageSymbolLotTarget(const UserFormState& state, const QString& exchange,
                                                                const QString& symbolId);
    // The most a broker's fee can take: the target less the parent's brokerage of that kind, or
    // 0 without a target or when nothing is left. The fee checks refuse nothing above it.
    static double clientBrokerMaxTurnoverFee(const UserFormState& state, const QString& exchange);
    static double clientBrokerMaxLotFee(const UserFormState& state, const QString& exchange);
    static double clientBrokerMaxSymbolTurnoverFee(const UserFormState& state, const QString& exchange,
                                                   const QString& symbolId);
    static double clientBrokerMaxSymbolLotFee(const UserFormState& state, const QString& exchange,
                                              const QString& symbolId);
};

} // namespace brakenvale
