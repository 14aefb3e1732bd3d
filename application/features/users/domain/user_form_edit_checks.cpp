/*
 * Runs the checks that can refuse an edit, and stops at the first one that does. The brokerage
 * floors come first, then the equity amounts of the applied exchanges and symbols, then the
 * sharing rules for a Master. The state is only read, and the returned text is the message itself,
 * so an empty optional is the sole sign that none of them objects.
 */
#include "features/users/domain/user_form_edit_checks.h"

#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_sharing_rules.h"
#include "features/users/domain/user_form_state.h"

namespace brakenvale {

namespace {

using OptNumber = std::optional<BrokerageNumber>;

// An amount typed below its floor, as the server words it; blank or unreadable text is the
// step's own check, not a floor's.
std::optional<QString> belowFloor(const QString& text, const OptNumber& floor) {
    const std::optional<BrokerageNumber> amount = BrokerageNumber::parse(text.trimmed());
    // An amount equal to the floor passes: with a floor of 100, 99.5 is refused and 100 is not.
    // Without a floor nothing is refused.
    if (!amount || !floor || !(*amount < *floor))
        return std::nullopt;
    return QStringLiteral("Brokerage cannot be less than parent value (%1)").arg(floor->toText());
}

std::optional<QString> equityBelowFloor(const UserFormState& state) {
    using Eq = UserFormStateEquityGetters;
    // Only applied exchanges are visited; amounts entered for others are not looked at here.
    for (const QString& exchange : state.appliedEquityExchanges) {
        const EquitySettingValues values = Eq::equityExchangeValues(state, exchange);
        if (auto refused = belowFloor(values.intradayPerCr, Eq::equityIntradayFloor(state, exchange)))
            return refused;
        if (auto refused = belowFloor(values.carryForwardPerCr, Eq::equityCarryForwardFloor(state, exchange)))
            return refused;
        // Symbols are checked only under an applied exchange, after its own two amounts, so the
        // exchange's refusal is reported first.
        for (const QString& symbol : state.appliedEquitySymbols.value(exchange)) {
            const EquitySettingValues own = Eq::equitySymbolValues(state, exchange, symbol);
            // The symbol's floor also takes in what was entered for its exchange, so this can
            // refuse an amount that would pass the exchange's own floor.
            if (auto refused = belowFloor(own.intradayPerCr, Eq::equitySymbolIntradayFloor(state, exchange, symbol)))
                return refused;
            if (auto refused =
                    belowFloor(own.carryForwardPerCr, Eq::equitySymbolCarryForwardFloor(state, exchange, symbol)))
                return refused;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> UserFormEditChecks::refusalBeforeWriting(const UserFormState& state) {
    if (auto refused = BrokerageFloorRules::brokerageBelowMinErrorForApplied(state))
        return refused;
    if (auto refused = equityBelowFloor(state))
        return refused;
    // Other user types end here without their shares being looked at.
    if (state.userType == QLatin1String("Master"))
        return UserFormSharingRules::validate(state);
    return std::nullopt;
}

} // namespace brakenvale
