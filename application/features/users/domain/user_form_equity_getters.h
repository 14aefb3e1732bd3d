#pragma once

#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// What the wizard state says about the equity step: its rows, its values and its floors.
// Exchange rows are keyed by the allowed exchange's own name, the key the equity values and
// the saved sections use.
class UserFormStateEquityGetters {
public:
    using OptNumber = std::optional<BrokerageNumber>;

    // The field keys of the four equity values, in their order.
    static const QStringList& fieldKeys();
    // The value of a field key; empty for an unknown key.
    static QString fieldValue(const EquitySettingValues& values, const QString& fieldKey);
    // The values with the field's text replaced (trimmed); an unknown key changes nothing.
    static EquitySettingValues withField(EquitySettingValues values, const QString& fieldKey, const QString& text);
    static bool isEmpty(const EquitySettingValues& values);

    // The allowed non-binary exchanges whose trade setting is of the equity market, in the
    // trade settings' order.
    static QStringList equityExchangeNames(const UserFormState& state);
    static bool hasAllowedEquityExchange(const UserFormState& state);
    // The equity trade setting of an exchange; null when none is held.
    static const TradeSetting* equityTradeSetting(const UserFormState& state, const QString& exchange);
    // The symbol trade settings of the open equity exchange (by exact key, else by name).
    static QList<TradeSetting> currentEquityTradeSymbols(const UserFormState& state);
    static EquitySettingValues equityExchangeValues(const UserFormState& state, const QString& exchange);
    static EquitySettingValues equitySymbolValues(const UserFormState& state, const QString& exchange,
                                                  const QString& symbolKey);
    static bool isEquityExchangeApplied(const UserFormState& state, const QString& exchange);
    static bool isEquitySymbolApplied(const UserFormState& state, const QString& exchange, const QString& symbolKey);
    static bool hasEquityTableSelection(const UserFormState& state);

    // Floors: the larger of the positive sources, or none.
    static OptNumber equityIntradayFloor(const UserFormState& state, const QString& exchange);
    static OptNumber equityCarryForwardFloor(const UserFormState& state, const QString& exchange);
    static OptNumber equitySymbolIntradayFloor(const UserFormState& state, const QString& exchange,
                                               const QString& symbolKey);
    static OptNumber equitySymbolCarryForwardFloor(const UserFormState& state, const QString& exchange,
                                                   const QString& symbolKey);
    // "Parent Intraday: N | Parent CF: M", either half only when above 0; empty otherwise.
    static QString parentHint(const UserFormState& state, const QString& exchange);

    // The first failure of a row's values, its message beginning with `rowName`; exchange rows
    // need both brokerage values.
    static std::optional<QString> rowError(const QString& rowName, const EquitySettingValues& values, bool exchangeRow,
                                           const OptNumber& intradayFloor, const OptNumber& carryForwardFloor);
    // The cell check of the step: blank is fine, text that is not a number is not, and each
    // field's range or floor.
    static bool cellHasError(const QString& fieldKey, const QString& text, const OptNumber& floor);
};

} // namespace brakenvale
