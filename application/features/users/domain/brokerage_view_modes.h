#pragma once

#include "features/users/domain/user_form_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Read-only questions on the wizard state about the brokerage step: which view modes a user
// may see, which exchanges are listed, which kind an exchange carries, under which mode its
// brokerage is (or would be) applied, and the status text of its row. Exchange names compare
// by name match throughout; a lookup by name takes the first matching entry.
//
// Kinds: "Client" and "Master's Client" are the client flow (one brokerage kind per exchange,
// tracked per view mode, never "Both"); they and "Master" list every allowed exchange whatever
// the view mode; "Master" alone is the master flow.
class UserFormStateBrokerageGetters {
public:
    static bool isClientBrokerageFlow(const UserFormState& state);
    static bool usesCombinedBrokerageList(const UserFormState& state);
    static bool isMasterBrokerageFlow(const UserFormState& state);

    static const TradeSetting* tradeSettingForExchange(const UserFormState& state, const QString& exchange);
    // The symbol trade settings of the open exchange; none while no exchange is open.
    static QList<TradeSetting> currentBrokerageTradeSymbols(const UserFormState& state);
    static std::optional<TradeSetting> tradeSymbolSetting(const UserFormState& state, const QString& symbolKey);
    // The parent's type narrowed by the exchange's own (a parent's BOTH on a lot-wise exchange
    // offers LOT); none for ids below 1 or without a parent type.
    static std::optional<QString> parentSourceBrokerageTypeForExchangeId(const UserFormState& state, qint64 exchangeId);

    static bool matchesAllowedExchangeName(const UserFormState& state, const QString& name);
    // Allowed, non-equity exchange trade settings.
    static QList<TradeSetting> brokerageTradeSettingsForAllowedExchanges(const UserFormState& state);
    static QStringList combinedBrokerageExchangeNames(const UserFormState& state);
    static QList<TradeSetting> allowedBrokerageTradeSettings(const UserFormState& state);
    static QStringList visibleBrokerageExchangeNames(const UserFormState& state);
    static bool isBrokerageExchangeSelected(const UserFormState& state, const QString& exchange);

    static QString brokerageTypeLabelForExchange(const UserFormState& state, const QString& exchange);
    static bool exchangeShowsLot(const UserFormState& state, const QString& exchange);
    static bool exchangeShowsTurnover(const UserFormState& state, const QString& exchange);
    static bool exchangeSupportsBrokerageMode(const UserFormState& state, const QString& exchange, const QString& mode);
    static bool brokerageSupportsCurrentMode(const UserFormState& state, const QString& exchange);

    // The parent's brokerage types over the allowed non-binary exchanges, else those of every
    // parent constraint.
    static QStringList allowedParentBrokerageTypes(const UserFormState& state);
    // The parent's types that bound the view mode: the open exchange's own when it has one,
    // else `allowedParentBrokerageTypes`.
    static QStringList parentBrokerageSources(const UserFormState& state);
    // The view mode kept when the parent's types allow it, else the first mode they allow (a
    // client is never offered "Both").
    static QString normalizedBrokerageViewMode(const UserFormState& state);
    static QStringList allowedBrokerageViewModes(const UserFormState& state);
    // The modes of the open exchange.
    static QStringList effectiveBrokerageViewModes(const UserFormState& state);
    static QString applyViewModeForExchange(const UserFormState& state, const QString& exchange);

    static bool isAppliedBrokerageExchange(const UserFormState& state, const QString& exchange);
    static bool isAppliedBrokerageExchangeForCurrentView(const UserFormState& state, const QString& exchange);
    // Client flow only; none for other kinds.
    static std::optional<QString> appliedBrokerageViewModeForExchange(const UserFormState& state,
                                                                      const QString& exchange);
    static std::optional<QString> appliedBrokerageViewModeForSymbol(const UserFormState& state, const QString& exchange,
                                                                    const QString& symbolKey);
    static std::optional<QString> masterAppliedBrokerageModeForExchange(const UserFormState& state,
                                                                        const QString& exchange);
    static bool exchangeShowsAppliedBrokerage(const UserFormState& state, const QString& exchange);
    static bool brokerageAppliedOnAnotherMode(const UserFormState& state, const QString& exchange);
    // The state with every listed exchange that shows applied brokerage ticked; the same state
    // when nothing was added.
    static UserFormState withAppliedBrokerageExchangesSelected(const UserFormState& state);

    static std::optional<QString> masterBrokerageTapStatus(const UserFormState& state, bool isApplied,
                                                           bool appliedOnAnotherMode, bool supportsCurrentMode);
    static QString appliedBrokerageStatusTextForExchange(const UserFormState& state, const QString& exchange);
    static QString appliedBrokerageStatusTextForSymbol(const UserFormState& state, const QString& exchange,
                                                       const QString& symbolKey);

    // The side a client's applied mode does not use is empty; else the row under this exact name.
    static QString effectiveBrokerageLotForSave(const UserFormState& state, const QString& exchange);
    static QString effectiveBrokerageTurnoverForSave(const UserFormState& state, const QString& exchange);

    // The client-flow label of an exchange and of one of its symbols.
    static QString clientBrokerageModeForExchange(const UserFormState& state, const QString& exchange);
    static QString clientBrokerageModeForSymbol(const UserFormState& state, const QString& exchange,
                                                const QString& symbolKey);

    // The first entry whose key matches the name; null when none does.
    static const BrokerageData* brokerageRowForExchange(const UserFormState& state, const QString& exchange);
    static bool textSetHoldsMatch(const TextSet& set, const QString& exchange);
};

} // namespace brakenvale
