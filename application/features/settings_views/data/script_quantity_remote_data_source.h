#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/settings_views/domain/script_quantity_repository.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/trade_settings/domain/group_records.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <optional>

namespace brakenvale::settings_views {

// What the script quantity data reads from the rest of the engine.
struct ScriptQuantitySources {
    // The body of GET "/users/me/script-quantity-settings" with the optional query ids.
    std::function<QCoro::Task<QJsonValue>(std::optional<qint64> exchangeId, std::optional<qint64> profileId)>
        settingsBody;
    // The profile chosen in the view's user filter, when any.
    std::function<std::optional<qint64>()> selectedProfileId;
    // The visible exchanges without binary-trade ones, in sequence order.
    std::function<QCoro::Task<Result<QStringList>>()> visibleExchanges;
    // The id of a visible exchange by name, ignoring case.
    std::function<QCoro::Task<Result<std::optional<qint64>>>(QString name)> exchangeId;
    // The exchanges and groups a profile's exchange allow permits.
    std::function<QCoro::Task<Result<QList<ExchangeAllowItem>>>(QString profileId)> exchangeAllow;
    std::function<QCoro::Task<Result<QList<trade_settings::Group>>>(QString exchangeId, QString exchangeName,
                                                                    int limit)>
        groups;
    // Every symbol of a group.
    std::function<QCoro::Task<Result<QList<trade_settings::GroupSymbol>>>(QString exchangeId, QString groupId)>
        groupSymbols;
};

// The script quantity data of the signed-in user in three flows chosen by the filter context:
// a client's own settings (one group per exchange), a master's exchange allow, or every visible
// exchange and group. The allowed items, the client's exchanges and the settings are read once
// per profile and kept until `clearSessionCache` (sign-in and sign-out). Failures carry the
// message the screen shows.
class ScriptQuantityRemoteDataSourceImpl final : public ScriptQuantityRepository {
public:
    static constexpr int kGroupLimit = 500;

    explicit ScriptQuantityRemoteDataSourceImpl(ScriptQuantitySources sources) : m_sources(std::move(sources)) {}

    QCoro::Task<Result<QStringList>> getExchanges(ScriptQuantityFilterContext context) override;
    QCoro::Task<Result<QStringList>> getGroups(QString exchange, ScriptQuantityFilterContext context) override;
    // Reads only the caches; never a request.
    std::optional<QString> getDefaultGroupName(const QString& exchange,
                                               const ScriptQuantityFilterContext& context) const override;
    QCoro::Task<Result<QList<ScriptQuantity>>> getScriptQuantities(QString exchange, QString group,
                                                                   ScriptQuantityFilterContext context) override;
    QCoro::Task<Result<ScriptQuantityClientFilterData>> getClientFilterData(QString profileUserId) override;
    void clearSessionCache() override;

    // "exchange in upper case::group in its own case", both trimmed.
    static QString groupKey(const QString& exchange, const QString& group);

private:
    QCoro::Task<Result<ScriptQuantitySettings>> fetchSettings(std::optional<qint64> exchangeId);
    QCoro::Task<QList<ExchangeAllowItem>> loadAllowedItems(QString profileUserId);
    QCoro::Task<Result<QStringList>> unrestrictedGroups(QString exchange);
    QCoro::Task<Result<QList<ScriptQuantity>>> groupRows(QString exchange, QString group,
                                                         ScriptQuantityFilterContext context);
    QCoro::Task<Result<QList<ScriptQuantity>>> clientRows(QString exchange, QString group, QString profileUserId);
    QCoro::Task<Result<qint64>> resolveExchangeId(QString exchange);
    QCoro::Task<QStringList> withoutBinaryTradeExchanges(QStringList names);

    ScriptQuantitySources m_sources;
    QHash<QString, QString> m_groupIds;
    QHash<QString, QString> m_defaultGroups;
    std::optional<QList<ExchangeAllowItem>> m_allowedItems;
    QString m_allowedFor;
    std::optional<ScriptQuantityClientFilterData> m_clientData;
    QString m_clientDataFor;
    std::optional<ScriptQuantitySettings> m_settings;
    std::optional<qint64> m_settingsFor;
};

} // namespace brakenvale::settings_views
