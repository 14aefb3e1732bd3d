#include "features/pnl_reports/data/pnl_report_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <coroutine>
#include <vector>

namespace brakenvale {

// One request that several callers wait for; they resume in the order they came.
struct ProfitAndLossReportRemoteDataSource::Pending {
    std::optional<Result<ProfitAndLossReportResult>> result;
    std::vector<std::coroutine_handle<>> waiters;

    void settle(Result<ProfitAndLossReportResult> value) {
        result = std::move(value);
        std::vector<std::coroutine_handle<>> woken = std::move(waiters);
        waiters.clear();
        for (std::coroutine_handle<> h : woken)
            h.resume();
    }
};

namespace {

struct PnlPendingAwaiter {
    std::shared_ptr<ProfitAndLossReportRemoteDataSource::Pending> pending;
    bool await_ready() const noexcept { return pending->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { pending->waiters.push_back(h); }
    Result<ProfitAndLossReportResult> await_resume() const { return *pending->result; }
};

} // namespace

ProfitAndLossReportRemoteDataSource::ProfitAndLossReportRemoteDataSource(
    Get get, std::function<QString(std::optional<qint64>)> url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

ProfitAndLossReportRemoteDataSource::ProfitAndLossReportRemoteDataSource(ApiType& api, const Api& endpoints)
    : ProfitAndLossReportRemoteDataSource(
          [&api](QString url) { return api.getApi(std::move(url)); },
          [&endpoints](std::optional<qint64> profile) { return endpoints.reportsChildrenPnl(profile); }) {}

ProfitAndLossReportRemoteDataSource::~ProfitAndLossReportRemoteDataSource() {
    *m_alive = false;
    // Nobody may wait past the source: every waiter ends with a failure.
    for (const std::shared_ptr<Pending>& pending : std::as_const(m_inFlight))
        if (!pending->result)
            pending->settle(ServerFailure(QStringLiteral("Failed to fetch profit and loss report.")));
}

Result<ProfitAndLossReportResult> ProfitAndLossReportRemoteDataSource::readReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(
            QStringLiteral("API must return a JSON object (got %1).").arg(ApiJsonHelpers::typeName(body)));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = root.value(QLatin1String("data"));
        if (!data.isObject())
            return ServerFailure(QStringLiteral("Profit and loss report response is missing payload."));
        return ProfitAndLossReportResult::fromApi(data.toObject());
    }
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch profit and loss report.")));
}

QCoro::Task<Result<ProfitAndLossReportResult>>
ProfitAndLossReportRemoteDataSource::getProfitAndLossReport(std::optional<qint64> profileId) {
    const QString key = profileId ? QString::number(*profileId) : QString();
    if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd()) {
        PnlPendingAwaiter wait{*it};
        Result<ProfitAndLossReportResult> shared = co_await wait;
        co_return shared;
    }
    auto pending = std::make_shared<Pending>();
    m_inFlight.insert(key, pending);
    ++m_sent;
    const std::shared_ptr<bool> alive = m_alive;
    auto request = m_get(m_url(profileId));
    ApiResponse reply = co_await request;
    // The request has ended: who asks from now on asks the server again. The entry goes only when
    // it still is this request (a newer one may have replaced it); those who joined are answered
    // below, through `pending`, whatever happens to the source meanwhile.
    if (*alive) {
        if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd() && *it == pending)
            m_inFlight.remove(key);
    }
    // A master's report of 50,000 children is read into its rows on a worker thread, and the
    // reply's tree is let go there too: the UI thread only takes the rows.
    auto mapping = QtConcurrent::run([body = std::move(reply.data)]() mutable {
        Result<ProfitAndLossReportResult> mapped = readReply(body);
        body = QJsonValue();
        return mapped;
    });
    Result<ProfitAndLossReportResult> read = co_await mapping;
    if (!pending->result)
        pending->settle(read);
    co_return read;
}

} // namespace brakenvale
