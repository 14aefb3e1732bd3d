#pragma once

#include "features/users/domain/user_form_state.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace brakenvale {

// The exchanges whose brokerage the person or an apply has touched during one wizard: they are
// never auto-applied again. Names are kept trimmed, and the set only grows.
class BrokerageTouchedSet {
public:
    bool isTouched(const QString& exchange) const;
    void mark(const QString& exchange);
    void markAll(const QStringList& exchanges);
    const TextSet& names() const { return m_names; }

private:
    TextSet m_names;
};

// The brokerage step's state transitions: applying exchanges (or some of their symbols) under
// a view mode, removing them, clearing a mode's amounts, carrying a Master's exchange amounts
// onto its loaded symbols, and filling unset amounts with "0". Each takes a state and returns a
// new one built by the wizard's copy rule; the given state is returned itself when nothing is
// to change.
//
// In the client flow an exchange or symbol carries one kind, so applying one mode takes the
// other away; for other kinds an exchange sits under exactly one mode, or all three after
// "Both", and its amounts are copied onto its loaded symbols.
class BrokerageApplyRules {
public:
    static const BrokerageData* brokerageRow(const UserFormState& state, const QString& exchange);
    // The non-empty symbol keys of the exchange's loaded symbol trade settings, in list order.
    static QStringList loadedBrokerageSymbolIds(const UserFormState& state, const QString& exchange);
    static QString storedBrokerageMode(const UserFormState& state, const QString& exchange);
    static bool requiredBrokerageUnset(const UserFormState& state, const QString& exchange, const QString& mode);

    // Without symbol targets (none, not merely empty) a non-client apply also copies the
    // exchanges' amounts onto their loaded symbols, overwriting applied ones.
    static UserFormState withAppliedBrokerageForMode(const UserFormState& state, BrokerageTouchedSet& touched,
                                                     const QStringList& exchanges, const QString& mode,
                                                     const std::optional<TextSetMap>& symbolTargetsByExchange = {});
    static UserFormState clearOppositeBrokerageForApply(const UserFormState& state, const QStringList& exchanges,
                                                        const std::optional<TextSetMap>& symbolTargets,
                                                        const QString& mode);
    static UserFormState copyAppliedExchangeOntoLoadedSymbols(const UserFormState& state, const QStringList& exchanges,
                                                              bool overwriteApplied);
    // The amounts an exchange at its floor (the amount the step offers) carried onto its symbols,
    // each raised to the symbol's own floor where that is higher: the least amount the step
    // offers never falls below a floor of a symbol it does not show. An exchange amount above its
    // floor is the person's, and stays as it is.
    static UserFormState withSymbolAmountsAtLeastTheirFloors(const UserFormState& state, const QString& exchange);
    static UserFormState removeAppliedBrokerageForExchange(const UserFormState& state, const QString& exchange,
                                                           const QString& mode);
    static UserFormState clearBrokerageValuesForExchangeOnMode(const UserFormState& state, const QString& exchange,
                                                               const QString& mode,
                                                               const std::optional<QString>& symbolId = {});
    static UserFormState zeroDefaultUnsetBrokerage(const UserFormState& state, const TextSet& exchanges,
                                                   const QString& mode);
    static UserFormState coerceAppliedUnsetBrokerage(const UserFormState& state);
    static UserFormState applyZeroDefaultForUnsetSelection(const UserFormState& state, BrokerageTouchedSet& touched,
                                                           const QStringList& exchanges);
};

// One group of exchanges auto-applied together under one view mode.
struct BrokerageArrivalApplyGroup {
    QString groupMode{};
    QStringList groupExchanges{};
    bool operator==(const BrokerageArrivalApplyGroup&) const = default;
};

// Which exchanges a new user's brokerage step applies by itself, and under which modes.
class BrokerageAutoApplySelection {
public:
    // The names trimmed, in order, without blank ones and those matching a touched name.
    static QStringList pendingExchanges(const QStringList& exchanges, const BrokerageTouchedSet& touched);
    // The exchanges that pass `matchesCurrentMode` form the current mode's group (first, when
    // not empty); each other one joins the group of its own mode, in order of arrival; an
    // exchange without a mode is dropped.
    static QList<BrokerageArrivalApplyGroup>
    arrivalGroups(const QString& currentMode, const std::function<QString(const QString&)>& modeOfExchange,
                  const QStringList& pending, const std::function<bool(const QString&)>& matchesCurrentMode);
    // The listed exchanges the person has not touched get brokerage under the current mode (on
    // the combined list, under the mode each supports), unset amounts as "0"; never in edit
    // mode, and only the zero defaults of applied rows while an exchange's symbols are open.
    static UserFormState withUntouchedBrokerageApplied(const UserFormState& state, BrokerageTouchedSet& touched);
};

} // namespace brakenvale
