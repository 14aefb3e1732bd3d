/*
 * Reads and changes the positions book over the API: a request is awaited, a refused reply becomes
 * a failure with the server's message or a fallback text, and an accepted one is parsed into its
 * model. Net positions come by two routes. A client's are gathered page by page from the open
 * list, while other roles get one net summary, parsed on the worker pool, plus a one-row page read
 * for its totals. Both then lay the portfolio summary's figures over the page's. Summary requests
 * for the same user that overlap share one call through m_summaries.
 */
#include "features/positions/data/positions_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/worker_pool.h"
#include "features/orders/domain/book_json.h"
#include "features/positions/data/positions_endpoints.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent>

namespace brakenvale {

namespace {

// A staff's net summary may hold tens of thousands of rows, the positions closed in the period
// among them: read on the worker pool, where the reply's tree is also let go. The rows are taken
// out of the future, so that its result store keeps no second hold on them, which the watcher's
// deletion would let go on the UI thread once the caller has handed its own hold on.
QCoro::Task<Result<PositionsNetSummary>> readNetSummaryOffThread(QJsonValue body) {
    QFuture<PositionsNetSummary> reading = QtConcurrent::run(workerPool(), [body = std::move(body)]() mutable {
        const QJsonObject root = body.toObject();
        // Lets go of the second hold on the tree, leaving `root` as the last one here, so the tree
        // is freed when this lambda ends on the worker thread. The lambda is mutable for this.
        body = QJsonValue();
        return PositionsNetSummaryModel::fromApiRoot(root);
    });
    auto finished = qCoro(reading).waitForFinished();
    co_await finished;
    co_return reading.takeResult();
}

// A read of every page still going on at its bound: no book shows the part read as the whole.
QString openPositionsCutShort(qsizetype read) {
    return cutShortText(u"The list holds", read, u"positions");
}

// Whether the pages read up to `page` hold every record the server counts (when it counts them).
bool readToTheServersCount(const PositionsPage& got, int page) {
    // A count of zero or less proves nothing and gives false. The product is made in 64 bits so
    // that it can't overflow an int. If a page held 100 rows, page 3 would cover a count of 300
    // but not one of 301.
    return got.totalRecordCount > 0 &&
           qint64(page) * PositionsRemoteDataSourceImpl::kOpenPositionsPageSize >= got.totalRecordCount;
}

void takePageTotals(NetPositionsResult& result, const PositionsPage& page) {
    result.totalBrokerage = page.totalBrokerage;
    result.totalRealisedPnl = page.totalRealisedPnl;
    result.equityBrokerage = page.equityBrokerage;
    result.equityRealizedPnl = page.equityRealizedPnl;
    result.equityInterest = page.equityInterest;
    result.equityMargin = page.equityMargin;
    result.equityMarginUsed = page.equityMarginUsed;
    result.equityCredit = page.equityCredit;
    result.equityFinancedAmount = page.equityFinancedAmount;
}

// Has to run after takePageTotals, whose values it replaces. The realised total is replaced only
// if the summary has a readable amount; the equity figures for realised P&L and interest are
// replaced regardless.
void takeSummaryTotals(NetPositionsResult& result, const PositionSummary& summary) {
    if (std::optional<double> realised = bookjson::amountOrNone(PositionSummaryModel::realisedPnl(summary)))
        result.totalRealisedPnl = *realised;
    result.equityRealizedPnl = EquityBookAmounts::parse(QJsonValue(summary.equityRealizedPnl));
    result.equityInterest = EquityBookAmounts::parse(QJsonValue(summary.equityInterest));
}

// Keeps the caller's order and passes duplicates on as they are.
QJsonArray positionIdsArray(const QList<qint64>& ids) {
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

} // namespace

PositionsRemoteDataSourceImpl::PositionsRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Scope scope)
    : m_api(api), m_endpoints(endpoints), m_scope(std::move(scope)) {}

QCoro::Task<Result<PositionsPage>> PositionsRemoteDataSourceImpl::fetchPositions(GetPositionsParams params) {
    std::optional<qint64> profile = params.profileId;
    // A profile named by the caller wins over the one selected in the session; with neither, the
    // list is asked for without a profile.
    if (!profile)
        profile = m_scope.selectedProfileId();
    const QString url = PositionsEndpoints(m_endpoints)
                            .positionsList(params.exchangeId, params.page, params.pageSize, profile, params.symbolId,
                                           params.username.trimmed());
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch positions.")));
    co_return PositionsPageModel::fromApiRoot(reply.data.toObject());
}

QCoro::Task<Result<PositionSummary>>
PositionsRemoteDataSourceImpl::fetchPositionSummary(std::optional<qint64> profileId, QString username) {
    std::optional<qint64> profile = profileId;
    if (!profile)
        profile = m_scope.selectedProfileId();
    // Made after the selected profile is resolved, so a change of selection leads to a new key and
    // not to another profile's running request. User "abc" with profile 7 gives "abc|7", and
    // without a profile "abc|".
    const QString key = username.trimmed() + u'|' + (profile ? QString::number(*profile) : QString());
    // A caller that finds the same request running waits for its outcome, failure included, and
    // sends nothing.
    if (std::shared_ptr<SharedSummary> running = m_summaries.value(key)) {
        auto wait = SharedSummary::wait(running);
        Result<PositionSummary> shared = co_await wait;
        co_return shared;
    }
    auto load = std::make_shared<SharedSummary>();
    // Entered before the first wait, so a second caller can't slip in between and start the same
    // request again.
    m_summaries.insert(key, load);
    // The data source may be destroyed during the wait. This weak hold is checked before the
    // members are touched again.
    const std::weak_ptr<bool> alive = m_alive;
    auto request = m_api.getApi(PositionsEndpoints(m_endpoints).positionsSummary(profile, username.trimmed()));
    const ApiResponse reply = co_await request;
    Result<PositionSummary> outcome = ServerFailure(QStringLiteral("Failed to fetch portfolio summary."));
    if (!ApiJsonHelpers::succeeded(reply.data)) {
        outcome =
            ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch portfolio summary.")));
    } else {
        const QJsonValue data = ApiJsonHelpers::dataOf(reply.data);
        // A reply that reports success but carries no object as its data is still a failure, not a
        // summary of zeros.
        if (!data.isObject())
            outcome = ServerFailure(QStringLiteral("Portfolio summary response is missing payload."));
        else
            outcome = PositionSummaryModel::fromJson(data.toObject());
    }
    // Removes the entry only if it is still this load's own. Doing so before settling means that a
    // caller asking again after the outcome starts a new request and doesn't join the finished
    // one.
    if (!alive.expired() && m_summaries.value(key) == load)
        m_summaries.remove(key);
    // Runs even if the data source is gone, because other callers may still be waiting on this
    // load.
    load->settle(outcome);
    co_return outcome;
}

// Names only the parent: the session's selected profile is deliberately not applied, unlike in
// fetchNetSummary, where the caller can ask for it.
QCoro::Task<Result<PositionsNetSummary>> PositionsRemoteDataSourceImpl::fetchNetSummaryUnder(qint64 parentProfileId) {
    PositionsNetSummaryOptions options;
    options.parentProfileId = parentProfileId;
    auto request = m_api.getApi(m_endpoints.positionsNetSummary(std::nullopt, std::nullopt, options));
    ApiResponse reply = co_await request;
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch net position summary.")));
    // The body is moved out so that this frame keeps no hold on the tree and the worker can free
    // it. `reply.data` must not be read after this.
    auto reading = readNetSummaryOffThread(std::move(reply.data));
    co_return co_await reading;
}

QCoro::Task<Result<PositionsNetSummary>>
PositionsRemoteDataSourceImpl::fetchNetSummary(bool applySessionProfile, std::optional<qint64> exchangeId,
                                               std::optional<qint64> profileId, std::optional<qint64> symbolId,
                                               QString username) {
    PositionsNetSummaryOptions options;
    options.profileId = profileId;
    // The session's profile fills in only when the caller named none and asked for it.
    if (!options.profileId && applySessionProfile)
        options.profileId = m_scope.selectedProfileId();
    options.username = username.trimmed();
    auto request = m_api.getApi(m_endpoints.positionsNetSummary(exchangeId, symbolId, options));
    ApiResponse reply = co_await request;
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch net position summary.")));
    auto reading = readNetSummaryOffThread(std::move(reply.data));
    co_return co_await reading;
}

// Reads the open list page by page until a short page, while the summary request runs beside it. A
// failed page, a cancelled read or a list longer than the bound fails the whole read, so a partial
// book is never returned as complete. `stillWanted` may be empty, which means the read can't be
// cancelled.
QCoro::Task<Result<NetPositionsResult>>
PositionsRemoteDataSourceImpl::allOpenPositions(std::function<bool()> stillWanted) {
    // A QCoro task starts when it is called, so this request is already under way while the pages
    // are read and is only collected at the end.
    auto summaryRequest = fetchPositionSummary();
    NetPositionsResult result;
    for (int page = 1; page <= kOpenPositionsPageCap; ++page) {
        GetPositionsParams params;
        params.page = page;
        params.pageSize = kOpenPositionsPageSize;
        auto pageRequest = fetchPositions(params);
        Result<PositionsPage> reply = co_await pageRequest;
        // A closed book's read, or one its book has asked again since, ends here.
        if (stillWanted && !stillWanted()) {
            // Waits for the summary and drops its result, so the request started above doesn't go
            // on running after this read has returned. The other early exits below do the same.
            auto drained = std::move(summaryRequest);
            (void)co_await drained;
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        }
        if (!reply) {
            auto drained = std::move(summaryRequest);
            (void)co_await drained;
            co_return Failure(reply.failure());
        }
        const PositionsPage& got = reply.value();
        // The totals are taken from the first page alone; those of later pages are ignored.
        if (page == 1)
            takePageTotals(result, got);
        for (const PositionRecord& record : got.records)
            result.positions.append(PositionToNetPositionMapper::fromPositionRecord(record));
        // A page that isn't full is the last. When the rows fill the pages exactly, one more
        // request returns an empty page and ends the loop here, unless the bound comes first.
        if (got.records.size() < kOpenPositionsPageSize)
            break;
        // A full page at the bound leaves open whether more follow. Only a server count that the
        // pages read already cover lets the result through.
        if (page == kOpenPositionsPageCap && !readToTheServersCount(got, page)) {
            auto drained = std::move(summaryRequest);
            (void)co_await drained;
            co_return Failure(ServerFailure(openPositionsCutShort(result.positions.size())));
        }
    }
    // A failed summary doesn't fail the read: the totals of the first page then stand.
    Result<PositionSummary> summary = co_await summaryRequest;
    if (summary)
        takeSummaryTotals(result, summary.value());
    co_return result;
}

// Reads the open positions of one client with the same paging and bound as allOpenPositions, but
// without totals or a way to cancel.
QCoro::Task<Result<QList<NetPosition>>> PositionsRemoteDataSourceImpl::fetchClientPositions(qint64 profileId) {
    QList<NetPosition> rows;
    for (int page = 1; page <= kOpenPositionsPageCap; ++page) {
        GetPositionsParams params;
        params.page = page;
        params.pageSize = kOpenPositionsPageSize;
        params.profileId = profileId;
        auto pageRequest = fetchPositions(params);
        Result<PositionsPage> reply = co_await pageRequest;
        if (!reply)
            co_return Failure(reply.failure());
        const PositionsPage& got = reply.value();
        for (const PositionRecord& record : got.records) {
            // Checks each row's own status, in any letter case, and leaves out those that aren't
            // open, although the list was asked for with that status.
            if (record.status.toUpper() == u"OPEN")
                rows.append(PositionToNetPositionMapper::fromPositionRecord(record));
        }
        // Counts the records received, not the rows kept. Otherwise a full page with one row
        // filtered out would look like the last and end the read early.
        if (got.records.size() < kOpenPositionsPageSize)
            break;
        // The message gives the number of records read, pages times page size, since `rows` may be
        // shorter after the status check.
        if (page == kOpenPositionsPageCap && !readToTheServersCount(got, page))
            co_return Failure(ServerFailure(openPositionsCutShort(qsizetype(page) * kOpenPositionsPageSize)));
    }
    co_return rows;
}

// Starts three requests side by side and waits for all of them before judging any. Only the net
// summary is essential: if the header page or the portfolio summary fails, its figures are left
// out and the positions are still returned.
QCoro::Task<Result<NetPositionsResult>> PositionsRemoteDataSourceImpl::netSummary() {
    auto summaryRequest = fetchNetSummary(true);
    GetPositionsParams headerParams;
    // The page is wanted for its totals and not for its records, so one row is enough.
    headerParams.pageSize = 1;
    auto headerRequest = fetchPositions(headerParams);
    auto totalsRequest = fetchPositionSummary();
    Result<PositionsNetSummary> net = co_await summaryRequest;
    Result<PositionsPage> header = co_await headerRequest;
    Result<PositionSummary> totals = co_await totalsRequest;
    if (!net)
        co_return Failure(net.failure());
    NetPositionsResult result;
    result.positions = net.value().records;
    result.closedPositions = net.value().closedRecords;
    result.totalM2mAmt = net.value().totalM2mAmt;
    // The header goes first so that the summary's figures, where present, have the last word.
    if (header)
        takePageTotals(result, header.value());
    if (totals)
        takeSummaryTotals(result, totals.value());
    co_return result;
}

QCoro::Task<Result<NetPositionsResult>> PositionsRemoteDataSourceImpl::getNetPositions(bool isClient) {
    return readNetPositions(isClient, {});
}

QCoro::Task<Result<NetPositionsResult>>
PositionsRemoteDataSourceImpl::readNetPositions(bool isClient, std::function<bool()> stillWanted) {
    // Starts empty and is filled by whichever branch runs, so the dereference below always finds a
    // result.
    std::optional<Result<NetPositionsResult>> outcome;
    if (isClient) {
        // Only this route can be cancelled part way, since it makes many requests; the other route
        // doesn't consult `stillWanted`.
        auto read = allOpenPositions(std::move(stillWanted));
        outcome = co_await read;
    } else {
        auto read = netSummary();
        outcome = co_await read;
    }
    Result<NetPositionsResult> result = std::move(*outcome);
    // Puts a prefix before the inner message and returns a server failure whatever the inner kind
    // was. A cancelled read thus arrives as "Failed to fetch net positions: Request was
    // cancelled.", so a caller can't compare against the inner text alone.
    if (!result)
        co_return ServerFailure(QStringLiteral("Failed to fetch net positions: ") + result.failure().message());
    co_return result;
}

// Sends either ids or a filter, never both, and ids win. Ids 4 and 9 together with a filter give
// only `position_ids` [4, 9]; without ids the trimmed filter is sent. No ids and a missing or
// blank filter give no body.
std::optional<QJsonObject> PositionsRemoteDataSourceImpl::closeBody(const QList<qint64>& positionIds,
                                                                    const std::optional<QString>& squareOffFilter) {
    QJsonObject body;
    if (!positionIds.isEmpty())
        body.insert(QStringLiteral("position_ids"), positionIdsArray(positionIds));
    else if (squareOffFilter && !squareOffFilter->trimmed().isEmpty())
        body.insert(QStringLiteral("square_off_filter"), squareOffFilter->trimmed());
    else
        return std::nullopt;
    return body;
}

QCoro::Task<Result<BulkClosePositionsResult>>
PositionsRemoteDataSourceImpl::closePositions(QList<qint64> positionIds, std::optional<QString> squareOffFilter) {
    const std::optional<QJsonObject> body = closeBody(positionIds, squareOffFilter);
    // Stops here without a request, so the server never gets a close order that doesn't say what
    // to close.
    if (!body)
        co_return CacheFailure(QStringLiteral("No positions selected to square off."));
    auto request =
        m_api.postApi(PositionsEndpoints(m_endpoints).positionsClose(), QJsonValue(*body), m_scope.deviceHeaders());
    const ApiResponse reply = co_await request;
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to close positions.")));
    co_return BulkClosePositionsResult::fromApiRoot(reply.data.toObject());
}

QCoro::Task<Result<BulkRolloverPositionsResult>>
PositionsRemoteDataSourceImpl::rolloverPositions(QList<qint64> positionIds) {
    // There is no filter to fall back on here, so an empty list ends the call before anything is
    // sent.
    if (positionIds.isEmpty())
        co_return CacheFailure(QStringLiteral("No positions selected to roll over."));
    QJsonObject body;
    body.insert(QStringLiteral("position_ids"), positionIdsArray(positionIds));
    auto request =
        m_api.postApi(PositionsEndpoints(m_endpoints).positionsRollover(), QJsonValue(body), m_scope.deviceHeaders());
    const ApiResponse reply = co_await request;
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to roll over positions.")));
    co_return BulkRolloverPositionsResult::fromApiRoot(reply.data.toObject());
}

QCoro::Task<Result<MarginHistoryPage>> PositionsRemoteDataSourceImpl::fetchMarginHistory(QString exchange, int page,
                                                                                         QString symbol) {
    auto request =
        m_api.getApi(PositionsEndpoints(m_endpoints).walletMarginHistory(exchange.trimmed(), page, symbol.trimmed()));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    // Unlike the other reads, this one checks the HTTP status first and puts it in the message: a
    // 404 gives "Failed to fetch margin history (404).", and the server's own text isn't used.
    if (status < 200 || status > 299)
        co_return ServerFailure(QStringLiteral("Failed to fetch margin history (%1).").arg(status));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Failed to fetch margin history."));
    // A reply with a good status can still carry a refusal in its body, so this is checked apart
    // from the status and before the page is parsed.
    if (ApiJsonHelpers::refused(reply.data))
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch margin history.")));
    co_return MarginHistoryPage::fromApiRoot(reply.data.toObject());
}

} // namespace brakenvale
