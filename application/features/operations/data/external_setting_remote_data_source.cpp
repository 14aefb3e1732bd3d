#include "features/operations/data/external_setting_remote_data_source.h"
#include "features/operations/data/external_setting_replies.h"

#include "core/network/api_type.h"
#include "core/network/server_endpoints.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/operations_logging.h"

#include <QJsonArray>

namespace brakenvale::operations {

QCoro::Task<Result<ExternalSettingVpn>> ExternalSettingRemoteDataSource::getVpnRestriction() {
    auto request = m_api.getApi(OperationsEndpoints(m_endpoints).externalSettingsVpnRestriction());
    const ApiResponse reply = co_await request;
    co_return vpnFromExternalSettingReply(externalSettingEnvelope(reply.status(), reply.data,
                                                                  QStringLiteral("Failed to load VPN restriction"),
                                                                  QStringLiteral("Failed to load VPN restriction.")),
                                          QStringLiteral("VPN restriction response missing data."));
}

QCoro::Task<Result<ExternalSettingVpn>> ExternalSettingRemoteDataSource::putVpnRestriction(bool client, bool master) {
    const QJsonObject body{{QStringLiteral("master_restricted"), master},
                           {QStringLiteral("client_restricted"), client}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).externalSettingsVpnRestriction(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return vpnFromExternalSettingReply(externalSettingEnvelope(reply.status(), reply.data,
                                                                  QStringLiteral("VPN restriction update failed"),
                                                                  QStringLiteral("VPN restriction update failed.")),
                                          QStringLiteral("VPN restriction update missing data."));
}

QCoro::Task<Result<QList<SpotIndexEntry>>> ExternalSettingRemoteDataSource::getSpotIndexSelection() {
    auto request = m_api.getApi(ServerEndpoints(m_endpoints).externalSettingsSpotIndex());
    const ApiResponse reply = co_await request;
    co_return spotIndexFromExternalSettingReply(externalSettingEnvelope(reply.status(), reply.data,
                                                                        QStringLiteral("Failed to load spot index"),
                                                                        QStringLiteral("Failed to load spot index.")));
}

QCoro::Task<Result<QList<SpotIndexEntry>>>
ExternalSettingRemoteDataSource::putSpotIndexSelection(QList<qint64> symbolIds) {
    QJsonArray ids;
    for (qint64 id : symbolIds)
        ids.append(id);
    const QJsonObject body{{QStringLiteral("symbol_ids"), ids}};
    auto request = m_api.putApi(ServerEndpoints(m_endpoints).externalSettingsSpotIndex(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return spotIndexFromExternalSettingReply(externalSettingEnvelope(reply.status(), reply.data,
                                                                        QStringLiteral("Spot index update failed"),
                                                                        QStringLiteral("Spot index update failed.")));
}

QCoro::Task<Result<ExternalSettingPageRead>> ExternalSettingRemoteDataSource::getTradeLimitsPage(QString exchangeId,
                                                                                                 int page) {
    auto request =
        m_api.getApi(OperationsEndpoints(m_endpoints).externalSettingsTradeLimits(exchangeId.trimmed(), page));
    const ApiResponse reply = co_await request;
    co_return tradeLimitsFromExternalSettingReply(
        externalSettingEnvelope(reply.status(), reply.data, QStringLiteral("Failed to load trade SL/limit list"),
                                QStringLiteral("Failed to load trade SL/limit list.")));
}

QCoro::Task<Result<ExternalSettingPageRead>> ExternalSettingRemoteDataSource::getExternalSettingData(QString exchangeId,
                                                                                                     int page) {
    // Started together (each task runs up to its first wait at once), then joined.
    const bool withTradeLimits = !exchangeId.trimmed().isEmpty();
    std::optional<QCoro::Task<Result<ExternalSettingPageRead>>> tradeLimits;
    if (withTradeLimits)
        tradeLimits.emplace(getTradeLimitsPage(exchangeId, page));
    auto vpnRead = getVpnRestriction();
    auto spotRead = getSpotIndexSelection();
    ExternalSettingPageRead out;
    std::optional<Failure> failure;
    if (tradeLimits) {
        Result<ExternalSettingPageRead> rows = co_await std::move(*tradeLimits);
        if (rows.isFailure())
            failure = rows.failure();
        else
            out = rows.value();
    }
    const Result<ExternalSettingVpn> vpn = co_await vpnRead;
    const Result<QList<SpotIndexEntry>> spot = co_await spotRead;
    if (failure)
        co_return *failure;
    if (vpn.isFailure())
        co_return vpn.failure();
    if (spot.isFailure())
        co_return spot.failure();
    out.data.vpnRestriction = vpn.value();
    out.data.spotIndexEntries = spot.value();
    co_return out;
}

QCoro::Task<Result<Unit>> ExternalSettingRemoteDataSource::putTradeLimitsBulk(QList<QPair<qint64, double>> items) {
    if (items.isEmpty())
        co_return ServerFailure(QStringLiteral("Exception: No trade SL/limit rows to update."));
    QJsonArray list;
    for (const auto& [symbolId, percentage] : items)
        list.append(
            QJsonObject{{QStringLiteral("symbol_id"), symbolId}, {QStringLiteral("trade_sl_limit_pct"), percentage}});
    const QJsonObject body{{QStringLiteral("items"), list}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).externalSettingsTradeLimitsBulk(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> read =
        externalSettingEnvelope(reply.status(), reply.data, QStringLiteral("Trade SL/Limit update failed"),
                                QStringLiteral("Trade SL/Limit update failed."));
    if (read.isFailure())
        co_return read.failure();
    co_return Unit{};
}

QCoro::Task<Result<ExternalSettingLoadResult>>
ExternalSettingRepositoryImpl::loadExternalSettingData(QString exchangeId, int page) {
    ExternalSettingLoadResult result;
    result.page = page;
    if (m_options.tradeLimitExchanges) {
        auto reading = m_options.tradeLimitExchanges();
        const Result<QList<ExternalSettingExchangeOption>> options = co_await reading;
        if (!options.isFailure())
            result.exchangeOptions = options.value();
        QStringList names;
        for (const ExternalSettingExchangeOption& option : result.exchangeOptions)
            names.append(option.name);
        qCDebug(lcOperations, "ExternalSettingRepository: trade-limit exchanges=%lld, names=%s",
                qlonglong(names.size()), qUtf8Printable(names.join(QStringLiteral(", "))));
    }
    auto loading = m_source->getExternalSettingData(exchangeId, page);
    const Result<ExternalSettingPageRead> read = co_await loading;
    if (read.isFailure())
        co_return read.failure();
    result.data = read.value().data;
    result.hasMore = read.value().rawRecordCount >= kPageSize;
    co_return result;
}

QCoro::Task<Result<ExternalSettingVpn>> ExternalSettingRepositoryImpl::putVpnRestriction(bool client, bool master) {
    auto saving = m_source->putVpnRestriction(client, master);
    co_return co_await saving;
}

QCoro::Task<Result<QList<SpotIndexEntry>>>
ExternalSettingRepositoryImpl::putSpotIndexSelection(QList<qint64> symbolIds) {
    auto saving = m_source->putSpotIndexSelection(symbolIds);
    co_return co_await saving;
}

QCoro::Task<Result<QStringList>> ExternalSettingRepositoryImpl::getSpotIndexExchanges() {
    if (!m_options.spotIndexExchanges)
        co_return QStringList{};
    auto reading = m_options.spotIndexExchanges();
    co_return co_await reading;
}

QCoro::Task<Result<QList<SymbolFilterOption>>> ExternalSettingRepositoryImpl::getSpotIndexSymbols(QString exchange) {
    if (!m_options.spotIndexSymbols)
        co_return QList<SymbolFilterOption>{};
    auto reading = m_options.spotIndexSymbols(exchange);
    co_return co_await reading;
}

QCoro::Task<Result<Unit>> ExternalSettingRepositoryImpl::putTradeLimitRows(QList<ExternalSettingBulkOrder> rows,
                                                                           double percentage) {
    QList<QPair<qint64, double>> items;
    for (const ExternalSettingBulkOrder& row : rows) {
        bool ok = false;
        const qint64 symbolId = row.symbolId.trimmed().toLongLong(&ok);
        if (!ok)
            co_return ServerFailure(QStringLiteral("Missing symbol id for %1.").arg(row.symbol));
        items.append({symbolId, percentage});
    }
    auto saving = m_source->putTradeLimitsBulk(items);
    co_return co_await saving;
}

} // namespace brakenvale::operations
