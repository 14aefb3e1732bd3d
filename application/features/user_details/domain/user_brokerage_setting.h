#pragma once

#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/user_details/domain/user_settings_catalog_symbol.h"
#include "features/users/domain/user_details.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// One row of a user's brokerage tab: an exchange ("ex-<X>-<TYPE>", TYPE the saved type) or one
// of its symbols ("sym-<X>-<S>").
struct UserBrokerageSetting {
    QString id{};
    QString exchangeName{};
    std::optional<QString> symbolName{}; // none on exchange rows
    double turnoverWiseBrk = 0;        // per crore of turnover; 0 when not set
    double symbolWiseBrk = 0;          // per lot; 0 when not set
    QString brokerageType{};           // the label of apiBrokerageType
    qint64 exchangeId = 0;
    std::optional<qint64> symbolId{};
    QString apiBrokerageType{}; // TURNOVER_WISE, LOT_WISE or BOTH, as saved
    QString sourceBrokerageType{};

    // A symbol id above 0 and a name.
    bool isSymbolRow() const {
        return symbolId && *symbolId > 0 && !symbolName.value_or(QString()).trimmed().isEmpty();
    }
    bool operator==(const UserBrokerageSetting&) const = default;
};

struct UserBrokerageSettingsResult {
    QList<UserBrokerageSetting> settings{};
    QList<UserDetailsBrokerageSettingEntry> apiEntries{}; // every saved entry, before the allow filter
    QHash<QString, UserDetailsBrokerageSettingConstraint> parentBrokerageSettingsByExchangeId{};
    QList<trade_settings::TradeSetting> tradeSettings{};
    bool operator==(const UserBrokerageSettingsResult&) const = default;
};

struct GetUserBrokerageSettingsParams {
    QString userId{};
    bool forceRefresh = false;
    bool operator==(const GetUserBrokerageSettingsParams&) const = default;
};

struct UpdateBrokerageSettingsParams {
    QString userId{};
    QString userType{};
    QList<UserDetailsBrokerageSettingEntry> apiEntries{}; // as last read
    QList<UserBrokerageSetting> settings{};               // every row the tab holds
    QStringList rowIds{};                                 // the rows to apply, in order
    QString viewMode{};                                   // "Turnover Wise", "Lot Wise" or "Both"
    bool operator==(const UpdateBrokerageSettingsParams&) const = default;
};

// How saved brokerage entries become rows and applied rows become the entries to save.
struct UserBrokerageSettingMapper {
    // Each entry's exchange row, then a row per saved symbol, named from the trade settings
    // (the id as text where they hold no name).
    static QList<UserBrokerageSetting> toDisplayRows(const QList<UserDetailsBrokerageSettingEntry>& entries,
                                                     const QList<trade_settings::TradeSetting>& tradeSettings);
    // A row for every catalogue symbol of an exchange, the saved values laid over them.
    static QList<UserBrokerageSetting>
    symbolRowsFromAdminSymbols(const std::optional<UserDetailsBrokerageSettingEntry>& entry, qint64 exchangeId,
                               const QString& exchangeName, const QList<UserSettingsCatalogSymbol>& symbols);
    // One entry per exchange the applied rows touch, the view mode's values rounded to whole
    // numbers (halves away from zero); an applied exchange row carries its value down to every
    // symbol of the exchange.
    static QList<UserDetailsBrokerageSettingEntry>
    applyRowUpdates(const QList<UserBrokerageSetting>& settings,
                    const QList<UserDetailsBrokerageSettingEntry>& apiEntries, bool isClient, const QStringList& rowIds,
                    const QString& viewMode);
    // The "brokerage_settings" payloads; the client's with its types written in full.
    static QJsonObject toClientRequest(const QList<UserDetailsBrokerageSettingEntry>& entries);
    static QJsonObject toMasterRequest(const QList<UserDetailsBrokerageSettingEntry>& entries);
};

// Which exchanges are equity ones: the brokerage and trade margin tabs leave them to the
// equity tab.
struct UserDetailsEquityExchange {
    // The name upper-cased contains "EQUITY".
    static bool nameIsEquity(const QString& name);
    // The exchange-level settings of market kind "EQUITY" or an equity name; ids above 0, each once.
    static QList<qint64> catalogEquityExchangeIds(const QList<trade_settings::TradeSetting>& settings);
};

// The account stream's brokerage messages for as long as `context` lives; the brokerage holder
// cuts the connection when it closes.
using BrokerageMessageFeed = std::function<QMetaObject::Connection(
    QObject* context, std::function<void(const BrokerageStreamMessage&)> receive)>;

// The engine's feed, registered by the account stream's module over its stream service.
struct BrokerageFeedSource {
    BrokerageMessageFeed feed{};
};

// One user's brokerage rows and their save.
class UserBrokerageSettingRepository {
public:
    virtual ~UserBrokerageSettingRepository() = default;
    virtual QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString userId,
                                                                                      bool forceRefresh) = 0;
    // A stored save whose read back failed is still a save: the outcome carries that failure.
    virtual QCoro::Task<Result<UserBrokerageUpdateOutcome>>
    updateBrokerageSettings(UpdateBrokerageSettingsParams params) = 0;
};

inline QCoro::Task<Result<UserBrokerageSettingsResult>>
readUserBrokerageSettings(UserBrokerageSettingRepository& repository, GetUserBrokerageSettingsParams params) {
    return repository.getUserBrokerageSettings(std::move(params.userId), params.forceRefresh);
}
using GetUserBrokerageSettings = RepositoryCallUseCase<UserBrokerageSettingRepository, UserBrokerageSettingsResult,
                                                       GetUserBrokerageSettingsParams, &readUserBrokerageSettings>;

using UpdateBrokerageSettings =
    RepositoryUseCase<UserBrokerageSettingRepository, UserBrokerageUpdateOutcome, UpdateBrokerageSettingsParams,
                      &UserBrokerageSettingRepository::updateBrokerageSettings>;

} // namespace brakenvale
