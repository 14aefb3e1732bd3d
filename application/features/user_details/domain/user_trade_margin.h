#pragma once

#include "features/trade_settings/domain/trade_setting.h"
#include "features/user_details/domain/user_settings_catalog_symbol.h"
#include "features/users/domain/user_details.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of a user's trade margin tab: an exchange, or one symbol of it.
struct UserTradeMargin {
    QString id{}; // "exchange_<id>" or "<exchange id>_<symbol id>"
    qint64 exchangeId = 0;
    std::optional<qint64> symbolId{};
    bool isExchangeRow = true;
    QString exchange{};
    QString symbol{};
    QString marginTypeLabel{};
    std::optional<QString> allowedMarginTypeLabel{}; // the parent's or the administrator's
    double intradayMarginPercentage = 0;
    double intradayMarginAmount = 0;
    double carryForwardMarginPercentage = 0;
    double carryForwardMarginAmount = 0;
    std::optional<double> parentMarginPct{};
    std::optional<double> parentMarginAmt{};
    std::optional<double> parentCfMarginPct{};
    std::optional<double> parentCfMarginAmt{};
    bool isSelected = false;
    bool isApplied = false;
    std::optional<QString> appliedMarginTypeLabel{};

    // A floor as a placeholder: none unless above 0; whole floors without a fraction ("5").
    static std::optional<QString> positiveFloorHint(const std::optional<double>& floor);
    std::optional<QString> parentMarginPctHint() const { return positiveFloorHint(parentMarginPct); }
    std::optional<QString> parentMarginAmtHint() const { return positiveFloorHint(parentMarginAmt); }
    std::optional<QString> parentCfMarginPctHint() const { return positiveFloorHint(parentCfMarginPct); }
    std::optional<QString> parentCfMarginAmtHint() const { return positiveFloorHint(parentCfMarginAmt); }
    // A copy carrying the given values (the others kept), never selected.
    UserTradeMargin withValues(std::optional<QString> label, std::optional<double> intradayPct,
                               std::optional<double> intradayAmt, std::optional<double> cfPct,
                               std::optional<double> cfAmt) const;
    bool operator==(const UserTradeMargin&) const = default;
};

struct UserTradeMarginExchangeOption {
    qint64 exchangeId = 0;
    QString exchangeName{};
    bool operator==(const UserTradeMarginExchangeOption&) const = default;
};

// The exchanges of the tab, by name, so the screen finds an exchange's id by its name.
struct UserTradeMarginMetadata {
    QList<UserTradeMarginExchangeOption> exchanges{};
    // One option per entry with an id above 0 and a name, sorted by name upper-cased.
    static UserTradeMarginMetadata fromTradeSettingEntries(const QList<UserDetailsTradeSettingEntry>& entries,
                                                           const QHash<int, QString>& names);
    bool operator==(const UserTradeMarginMetadata&) const = default;
};

// The margin type labels and the view modes ("Percentage Wise", "Amount Wise", "Both") that
// decide which rows a view shows and how their type reads.
struct TradeMarginSettingsUtil {
    // Blank gives "Percentage Wise"; "PERCENTAGE", "Percentage", "AMOUNT", "FIXED AMOUNT",
    // "Amount" and "BOTH" their labels; any other text comes back trimmed.
    static QString normalizeMarginTypeLabel(const std::optional<QString>& label);
    // The allowed label, else the row's; "Both" covers all three modes; no label only
    // "Percentage Wise".
    static bool matchesViewModeFromOperations(const std::optional<QString>& allowedLabel, const QString& rowLabel,
                                              const QString& mode);
    // Either label covers the mode, "Both" covering only the two sides; no label only
    // "Percentage Wise".
    static bool matchesViewModeForClientFlow(const QString& rowLabel, const QString& mode,
                                             const std::optional<QString>& allowedLabel);
    static bool canSwitchMarginSide(const std::optional<QString>& allowedLabel);
    static QString displayMarginType(const QString& rowLabel, const QString& mode,
                                     const std::optional<QString>& allowedLabel);
    static bool isClientAppliedOnView(const std::optional<QString>& appliedLabel, bool isApplied,
                                      const QString& rowLabel, const QString& mode);
};

// How the trade margin tab's exchange rows come together from the user's trade settings, the
// administrator's exchange settings and the parent's floors.
struct UserTradeMarginMapper {
    // "AMOUNT" gives "Amount Wise", "BOTH" "Both", anything else "Percentage Wise".
    static QString marginTypeApiToUi(const std::optional<QString>& type);
    // None for none or blank, else as above.
    static std::optional<QString> marginTypeApiToUiOrNull(const std::optional<QString>& type);
    // None for blank, "-" or a text that is not a number.
    static std::optional<double> nullableParseMarginValue(const std::optional<QString>& text);
    // One entry per exchange-level setting (the first of an exchange), not applied, no symbols.
    static QList<UserDetailsTradeSettingEntry>
    entriesFromAdminTradeSettings(const QList<trade_settings::TradeSetting>& settings);
    // One entry per id (above 0, each once, in order): the user's, the administrator's, a bare
    // one, or both merged (the user's values first) and applied.
    static QList<UserDetailsTradeSettingEntry>
    combinedEntriesFromDetailsAndAdmin(const QList<qint64>& exchangeIds,
                                       const QList<UserDetailsTradeSettingEntry>& user,
                                       const QList<trade_settings::TradeSetting>& settings);
    // The margin type each exchange allows: the administrator's, replaced by the parent's.
    static QHash<qint64, QString> allowedMarginTypes(const QList<UserDetailsTradeSettingEntry>& admin,
                                                     const QList<UserDetailsTradeSettingEntry>& parent);
    // The floors of each exchange: the administrator's entry, replaced whole by the parent's where
    // that speaks of margins (a type or a figure; not an entry of interest alone).
    static QHash<qint64, UserDetailsTradeSettingEntry>
    parentFloorEntries(const QList<UserDetailsTradeSettingEntry>& admin,
                       const QList<UserDetailsTradeSettingEntry>& parent);
    // The exchange rows, by exchange name in upper case.
    static QList<UserTradeMargin> fromAllExchangeEntries(const QHash<qint64, QString>& allowedTypes,
                                                         const QList<UserDetailsTradeSettingEntry>& entries,
                                                         const QHash<int, QString>& exchangeNames,
                                                         const QHash<qint64, UserDetailsTradeSettingEntry>& floors);
    // The symbol rows of one exchange from its catalogue, over the user's entry of the exchange
    // and the parent's floors, by symbol name upper-cased.
    static QList<UserTradeMargin> symbolRowsFromAdminSymbols(const std::optional<QString>& allowedType,
                                                             const UserDetailsTradeSettingEntry& entry,
                                                             qint64 exchangeId, const QString& exchangeName,
                                                             const std::optional<UserDetailsTradeSettingEntry>& floor,
                                                             const QList<UserSettingsCatalogSymbol>& symbols);
};

} // namespace brakenvale
