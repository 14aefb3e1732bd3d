/*
 * Turns settlement operations into HTTP calls and their replies into domain results. A request
 * builds its URL from SettlementEndpoints, goes out through the shared ApiType, and its whole
 * ApiResponse, status included, passes to the reader written for that operation, so the judging of
 * success and failure stays in the readers. The exchange options take another path: they come from
 * the exchange settings repository and are filtered by settlementExchangeOptionsFrom. The class
 * keeps no state between calls; ids such as the period or run id come from the caller.
 */
#include "features/settlement/data/settlement_progress_repository_impl.h"
#include "features/settlement/data/settlement_progress_replies.h"

#include "core/errors/api_parser.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/settlement/data/settlement_endpoints.h"

#include <QJsonArray>

#include <algorithm>
#include <exception>

namespace brakenvale {

// Builds the body without sending it, so its shape can be checked apart from the network. Empty
// input lists still produce their keys with an empty array: no exchange ids gives "exchange_ids":
// [], while ids 3 and 5 give [3, 5] in the caller's order.
QJsonObject settlementRunAsyncBody(const StartSettlementRunAsyncParams& params) {
    QJsonArray exchangeIds;
    for (qint64 id : params.exchangeIds)
        exchangeIds.append(id);
    QJsonArray closeDates;
    for (const SettlementExchangeCloseDate& date : params.exchangeCloseDates)
        closeDates.append(date.toJson());
    QJsonObject body;
    body.insert(QLatin1String("settlement_period_id"), params.settlementPeriodId);
    body.insert(QLatin1String("exchange_ids"), exchangeIds);
    body.insert(QLatin1String("exchange_close_dates"), closeDates);
    // The profile list is sent empty whatever the caller passes; params has no say in it here.
    body.insert(QLatin1String("profile_ids"), QJsonArray());
    // Fixed to true rather than read from params.cancelRestingOrders, so changing that flag alone
    // does not change the request.
    body.insert(QLatin1String("cancel_resting_orders"), true);
    body.insert(QLatin1String("square_off_positions"), params.squareOffPositions);
    body.insert(QLatin1String("dry_run_gate"), false);
    body.insert(QLatin1String("next_period_start"), params.nextPeriodStart);
    return body;
}

SettlementProgressRepositoryImpl::SettlementProgressRepositoryImpl(
    ApiType& api, const Api& endpoints, std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges)
    : m_api(api), m_endpoints(endpoints), m_exchanges(std::move(exchanges)) {}

// The request task sits in a named local, so it lives in the coroutine frame while this method is
// suspended. The other request methods follow the same steps: start, await, read.
QCoro::Task<Result<QList<SettlementPeriod>>> SettlementProgressRepositoryImpl::getSettlementPeriods() {
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).adminSettlementPeriods());
    const ApiResponse reply = co_await request;
    co_return readSettlementPeriodsReply(reply);
}

QCoro::Task<Result<SettlementPeriod>> SettlementProgressRepositoryImpl::getCurrentSettlementPeriod() {
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).adminSettlementPeriodCurrent());
    const ApiResponse reply = co_await request;
    co_return readCurrentSettlementPeriodReply(reply);
}

QCoro::Task<Result<QList<SettlementExchangeOption>>> SettlementProgressRepositoryImpl::getSettlementExchangeOptions() {
    // The one operation guarded by a catch: a std::exception thrown by the exchange repository or
    // while its list is read becomes a ServerFailure carrying what(), so the caller still gets a
    // Result. A null m_exchanges is not covered, as dereferencing it throws nothing.
    try {
        auto request = m_exchanges->getExchangeSettings();
        const ApiParser<exchange_settings::ExchangeSettingsListResponse> listed = co_await request;
        co_return settlementExchangeOptionsFrom(listed);
    } catch (const std::exception& error) {
        co_return ServerFailure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<Result<SettlementHaltResult>>
SettlementProgressRepositoryImpl::haltSettlementMarkets(HaltSettlementMarketsParams params) {
    QJsonArray ids;
    for (qint64 id : params.exchangeIds)
        ids.append(id);
    QJsonObject body;
    body.insert(QLatin1String("settlement_period_id"), params.settlementPeriodId);
    body.insert(QLatin1String("exchange_ids"), ids);
    // The object is wrapped in a QJsonValue first because that is the form in which ApiBody is
    // given JSON throughout this class.
    const ApiBody sent = QJsonValue(body);
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).adminSettlementHalt(), sent);
    const ApiResponse reply = co_await request;
    co_return readSettlementHaltReply(reply);
}

QCoro::Task<Result<SettlementBhavcopyReadiness>>
SettlementProgressRepositoryImpl::getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams params) {
    auto request =
        m_api.getApi(SettlementEndpoints(m_endpoints).adminSettlementBhavcopyReadiness(params.exchangeId, params.date));
    const ApiResponse reply = co_await request;
    co_return readSettlementReadinessReply(reply);
}

// Answers with the run as the server reports it on starting; its progress is then fetched with
// getSettlementRunStatus and the run's id.
QCoro::Task<Result<SettlementAsyncRun>>
SettlementProgressRepositoryImpl::startSettlementRunAsync(StartSettlementRunAsyncParams params) {
    params.cancelRestingOrders = true;
    const ApiBody sent = QJsonValue(settlementRunAsyncBody(params));
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).adminSettlementRunAsync(), sent);
    const ApiResponse reply = co_await request;
    co_return readSettlementRunAsyncReply(reply);
}

QCoro::Task<Result<SettlementAsyncRun>> SettlementProgressRepositoryImpl::getSettlementRunStatus(qint64 runId) {
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).adminSettlementRunStatus(runId));
    const ApiResponse reply = co_await request;
    co_return readSettlementRunStatusReply(reply);
}

QCoro::Task<Result<SettlementPeriodOpenResult>>
SettlementProgressRepositoryImpl::openSettlementPeriod(OpenSettlementPeriodParams params) {
    QJsonObject body;
    body.insert(QLatin1String("settlement_period_id"), params.settlementPeriodId);
    const ApiBody sent = QJsonValue(body);
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).adminSettlementPeriodOpen(), sent);
    const ApiResponse reply = co_await request;
    co_return readSettlementPeriodOpenReply(reply);
}

QCoro::Task<Result<QList<SettlementDataRow>>> SettlementProgressRepositoryImpl::getSettlementData() {
    co_return QList<SettlementDataRow>();
}

} // namespace brakenvale
