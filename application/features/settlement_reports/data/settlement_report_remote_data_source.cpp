/*
 * Fetches the settlement statement and the sharing report, each by the same path: a use case
 * passes its parameters to a data source, which builds the URL, awaits the GET and parses the JSON
 * on the worker pool. The GET and URL functions are injected, and the constructors taking the API
 * client wrap it and the endpoints by reference, so both must outlive the data source. A reader's
 * failure comes back as the result and passes through the use case unchanged.
 */
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/worker_pool.h"
#include "features/settlement_reports/data/settlement_reports_endpoints.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

SettlementReportRemoteDataSource::SettlementReportRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

SettlementReportRemoteDataSource::SettlementReportRemoteDataSource(ApiType& api, const Api& endpoints)
    : SettlementReportRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                       [&endpoints](std::optional<qint64> profile, qint64 period) {
                                           return SettlementReportsEndpoints(endpoints).reportsSettlementStatement(
                                               profile, period);
                                       }) {}

QCoro::Task<Result<SettlementReport>>
SettlementReportRemoteDataSource::getSettlementReport(std::optional<qint64> profileId, qint64 periodId) {
    // An id of 0 or below counts as no profile, so the request is for the signed-in account: 42
    // stays 42, while 0 and -1 become empty.
    const std::optional<qint64> profile = profileId && *profileId > 0 ? profileId : std::nullopt;
    auto request = m_get(m_url(profile, periodId));
    ApiResponse reply = co_await request;
    // The body is moved into the job, so `reply.data` must not be read after this point. The
    // coroutine is suspended while the pool parses and resumes with the finished result.
    auto reading =
        QtConcurrent::run(workerPool(), [body = std::move(reply.data)] { return readSettlementStatementReply(body); });
    Result<SettlementReport> read = co_await reading;
    co_return read;
}

QCoro::Task<Result<SettlementReport>> GetSettlementReport::operator()(GetSettlementReportParams params) {
    auto pending = m_source->getSettlementReport(params.profileId, params.settlementPeriodId);
    Result<SettlementReport> out = co_await pending;
    co_return out;
}

SettlementSharingRemoteDataSource::SettlementSharingRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

SettlementSharingRemoteDataSource::SettlementSharingRemoteDataSource(ApiType& api, const Api& endpoints)
    : SettlementSharingRemoteDataSource(
          [&api](QString url) { return api.getApi(std::move(url)); },
          [&endpoints](const SettlementSharingPeriod& period, std::optional<qint64> profile) {
              return SettlementReportsEndpoints(endpoints).reportsSettlementSharing(
                  period.choice, profile, period.settlementPeriodId, period.from, period.to);
          }) {}

QCoro::Task<Result<SettlementSharingReport>>
SettlementSharingRemoteDataSource::getSettlementSharing(SettlementSharingPeriod period,
                                                        std::optional<qint64> profileId) {
    // Same rule as for the statement: only an id above 0 names another user.
    const std::optional<qint64> profile = profileId && *profileId > 0 ? profileId : std::nullopt;
    auto request = m_get(m_url(period, profile));
    ApiResponse reply = co_await request;
    auto reading =
        QtConcurrent::run(workerPool(), [body = std::move(reply.data)] { return readSettlementSharingReply(body); });
    Result<SettlementSharingReport> read = co_await reading;
    co_return read;
}

QCoro::Task<Result<SettlementSharingReport>>
GetSettlementSharingReport::operator()(GetSettlementSharingReportParams params) {
    bool ok = false;
    // A missing user id becomes an empty string, which fails to parse just as "abc" does, and both
    // leave `ok` false. "0" does parse, but the data source then drops it as not positive, so it
    // also ends as the account's own report.
    const qint64 id = params.userId.value_or(QString()).toLongLong(&ok);
    auto pending = m_source->getSettlementSharing(params.period, ok ? std::optional<qint64>(id) : std::nullopt);
    Result<SettlementSharingReport> out = co_await pending;
    co_return out;
}

} // namespace brakenvale
