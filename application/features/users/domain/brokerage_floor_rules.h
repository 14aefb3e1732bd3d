#pragma once

#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_state.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// A child may not be given brokerage below what its parent pays nor below the floor the
// administrator's trade settings set for an exchange or symbol. These are the floors of each
// exchange and symbol as the brokerage step sees them, the checks that refuse amounts below
// them or missing amounts, and the brokerage type the payloads carry for an exchange. Every
// check gives the first message or none; nothing here changes the state.
class BrokerageFloorRules {
public:
    using OptNumber = std::optional<BrokerageNumber>;

    // What the person typed for the exchange, when above 0: the floor of its symbols.
    static OptNumber enteredExchangeTurnoverFloor(const UserFormState& state, const QString& exchange);
    static OptNumber enteredExchangeLotFloor(const UserFormState& state, const QString& exchange);
    static OptNumber effectiveTurnoverMinForExchange(const UserFormState& state, const QString& exchange);
    static OptNumber effectiveLotMinForExchange(const UserFormState& state, const QString& exchange);
    static std::optional<qint64> parentSymbolTurnoverFor(const UserFormState& state, const QString& exchange,
                                                         const QString& symbolKey);
    static std::optional<qint64> parentSymbolLotFor(const UserFormState& state, const QString& exchange,
                                                    const QString& symbolKey);
    // The parent's own symbol value, when it has one, overrides the amount typed for the exchange.
    static OptNumber effectiveSymbolTurnoverMinFor(const UserFormState& state, const QString& exchange,
                                                   const QString& symbolKey);
    static OptNumber effectiveSymbolLotMinFor(const UserFormState& state, const QString& exchange,
                                              const QString& symbolKey);
    // The symbol trade setting of the exchange's loaded symbols with this key.
    static std::optional<TradeSetting> symbolTradeSettingFor(const UserFormState& state, const QString& exchange,
                                                             const QString& symbolKey);

    static std::optional<QString> brokerageBelowMinErrorForExchangeNames(const UserFormState& state,
                                                                         const QStringList& exchanges);
    static std::optional<QString> brokerageBelowMinErrorForSymbolIds(const UserFormState& state,
                                                                     const QString& exchange,
                                                                     const QStringList& symbolKeys);
    // The applied exchanges, then those of the applied symbols, then the applied symbols.
    static std::optional<QString> brokerageBelowMinErrorForApplied(const UserFormState& state);
    static std::optional<QString> missingBrokerageForAllowedExchangesError(const UserFormState& state);

    // An API brokerage type text for the exchange of `setting`.
    static QString exchangeBrokerageTypeForPayload(const UserFormState& state, const TradeSetting& setting);
    static QString parentSourceBrokerageTypeForPayload(const UserFormState& state, qint64 exchangeId,
                                                       const TradeSetting* setting);
    // A Master's draft type: the parent's (else the setting's), narrowed to the applied mode when BOTH.
    static QString masterExchangeBrokerageType(const UserFormState& state, const TradeSetting& setting,
                                               const std::optional<QString>& parentType);
    static bool isEquityExchangeName(const UserFormState& state, const QString& exchange);
    static bool hasBrokerageConfiguredForExchange(const UserFormState& state, const QString& exchange);
};

} // namespace brakenvale
