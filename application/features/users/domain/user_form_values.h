#pragma once

#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/users/domain/ordered_collections.h"
#include "features/users/domain/trigger_setting_definitions.h"
#include "features/users/domain/user_create_draft.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "features/users/domain/user_details.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The administrator's trade settings record (features/trade_settings) under the wizard's name.
// The market watch has a smaller record of the same name: the two are distinct types, and no
// file of the users feature includes the market watch's.
using trade_settings::TradeSetting;

// One exchange's brokerage row of the wizard.
struct BrokerageData {
    QString exchange{};
    QString brokerageType{};
    QString turnoverWise = QStringLiteral("0");
    QString symbolWiseBrk = QStringLiteral("0");
    bool operator==(const BrokerageData&) const = default;
};

// A symbol offered on the brokerage step.
struct BrokerageSymbolOption {
    QString id{};
    QString name{};
    bool operator==(const BrokerageSymbolOption&) const = default;
};

// An exchange offered on the exchange-setting step.
struct ExchangeSettingOption {
    int id = 0;
    QString name{};
    bool operator==(const ExchangeSettingOption&) const = default;
};

// A client's broker fees for one exchange or symbol.
struct ClientBrokerFeeValues {
    QString masterBrokeragePct{};
    QString masterLotWise{};
    QString brokeragePct{};
    QString brokerLotWise{};
    bool operator==(const ClientBrokerFeeValues&) const = default;
};

// One exchange's or symbol's equity values.
struct EquitySettingValues {
    QString intradayPerCr{};
    QString carryForwardPerCr{};
    QString interestPct{};
    QString interestStartDay{};
    bool operator==(const EquitySettingValues&) const = default;
};

// The parent's limits (personal details, exchange settings, brokerage floors) are the details
// reader's records, in features/users/domain/user_details.h.

// Which rental part the personal-details step shows.
enum class RentalQuotaMode {
    hidden,          // no rental part
    adminMainMaster, // an administrator and a main master: the switch and both quotas
    assignSeats,     // a master assigns seats to a master
    clientSeat,      // a master creates a client, which takes one client seat
};

// The rental quota form of the personal-details step; its named forms and checks are in
// features/users/domain/rental_quota_rules.h.
struct RentalQuotaForm {
    RentalQuotaMode mode = RentalQuotaMode::hidden;
    bool loading = false;
    bool loaded = false;
    bool isCreate = false;
    bool switchOn = false;
    std::optional<QString> parentRole{};
    QString masterQuota{};
    QString clientQuota{};
    std::optional<qint64> storedMasterQuota{};
    std::optional<qint64> storedClientQuota{};
    qint64 usedMasterQuota = 0;
    qint64 usedClientQuota = 0;
    qint64 remainingMasterQuota = 0;
    qint64 remainingClientQuota = 0;
    std::optional<qint64> parentMasterSeatsLeft{};
    std::optional<qint64> parentClientSeatsLeft{};
    bool operator==(const RentalQuotaForm&) const = default;
};

} // namespace brakenvale
