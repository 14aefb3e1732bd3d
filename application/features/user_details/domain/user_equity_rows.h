#pragma once

#include "features/trade_settings/domain/trade_setting.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "features/users/domain/user_details.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of a user's equity tab: an equity exchange ("ex-<X>") or one of its symbols
// ("sym-<X>-<S>"); the four values as typed.
struct UserEquityRow {
    QString id{};
    QString exchange{};
    std::optional<QString> symbol{};
    qint64 exchangeId = 0;
    std::optional<qint64> symbolId{}; // none on exchange rows
    QString intradayPerCr{};
    QString carryForwardPerCr{};
    QString interestPct{};
    QString interestStartDay{};
    std::optional<BrokerageNumber> intradayFloor{};
    std::optional<BrokerageNumber> carryForwardFloor{};
    bool applied = false;
    std::optional<QString> parentHint{}; // exchange rows only
    bool isExchangeRow() const { return !symbolId; }
    bool operator==(const UserEquityRow&) const = default;
};

// What the equity tab's rules read: the user's saved sections, the administrator's exchange
// settings, the parent's brokerage floors and each opened exchange's symbol settings.
struct UserEquityData {
    QHash<QString, UserDetailsBrokerageSettingConstraint> parentConstraints{}; // by exchange id text
    QList<trade_settings::TradeSetting> catalogue{};                           // exchange settings
    QList<UserDetailsBrokerageSettingEntry> brokerage{};
    QList<UserDetailsTradeSettingEntry> trade{};
    QHash<qint64, QList<trade_settings::TradeSetting>> symbols{}; // symbol settings by exchange id
};

// The equity tab's rows, checks and the two section bodies of a save.
struct UserEquityRules {
    // The allowed exchanges that are equity ones, in section order.
    static QList<UserEquityRow> exchangeRows(const UserEquityData& data,
                                             const QList<UserDetailsExchangeAllowEntry>& allow);
    static UserEquityRow exchangeRow(const UserEquityData& data, qint64 exchangeId, const QString& name);
    static UserEquityRow symbolRow(const UserEquityData& data, const QString& exchangeLabel, qint64 exchangeId,
                                   const trade_settings::TradeSetting& setting);
    // "intraday_per_cr", "carry_forward_per_cr", "interest_pct_per_annum" or "interest_start_day".
    static UserEquityRow withField(UserEquityRow row, const QString& key, const QString& value);
    // The first failure of the rows in order, or none.
    static std::optional<QString> validate(const QList<UserEquityRow>& rows);
    // The saved exchanges with the symbols they carry: an exchange row brings every symbol of
    // its exchange's settings (as shown where the table holds them), else the symbol rows given.
    static QList<BrokerageSettingsExchangePayload>
    brokeragePayloads(const UserEquityData& data, const QList<UserEquityRow>& shown, const QList<UserEquityRow>& rows);
    static QList<UpdateUserTradeSettingsExchangePayload>
    tradePayloads(const UserEquityData& data, const QList<UserEquityRow>& shown, const QList<UserEquityRow>& rows);
    // The margin type and margins an exchange's interest values are saved with.
    static UpdateUserTradeSettingsExchangePayload marginFields(const UserEquityData& data, qint64 exchangeId);
};

} // namespace brakenvale
