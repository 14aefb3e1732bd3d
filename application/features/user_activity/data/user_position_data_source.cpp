#include "features/user_activity/data/user_position_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/let_go_off_thread.h"
#include "features/orders/domain/book_json.h"
#include "features/positions/domain/position_reads.h"
#include "features/user_activity/data/activity_reply_reader.h"
#include "features/user_activity/data/user_activity_endpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace brakenvale {

void UserPositionDataSourceImpl::SharedList::finish(Result<QStringList> outcome) {
    result = std::move(outcome);
    auto woken = std::move(waiters);
    waiters.clear();
    for (auto handle : woken)
        handle.resume();
}

namespace {

// Failures of this source's own checks read as the tab has always shown them.
Failure userPositionsPlainError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

struct UserPositionListAwaiter {
    std::shared_ptr<UserPositionDataSourceImpl::SharedList> list;
    bool await_ready() const noexcept { return list->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { list->waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

bool positionIsOpen(const QString& status) {
    const QString trimmed = status.trimmed();
    return trimmed.isEmpty() || trimmed.compare(u"OPEN", Qt::CaseInsensitive) == 0;
}

bool recordBelongsToUser(const PositionRecord& record, const GetUserPositionsParams& params,
                         const std::optional<qint64>& profileId) {
    const QString recordProfile = record.profileId.trimmed();
    const QString userId = params.userId.trimmed();
    if (!recordProfile.isEmpty() && !userId.isEmpty())
        return recordProfile == userId;
    const QString recordName = record.username.trimmed();
    const QString userName = params.userName.trimmed();
    if (!recordName.isEmpty() && !userName.isEmpty())
        return recordName.compare(userName, Qt::CaseInsensitive) == 0;
    const QString recordAuth = record.authId.trimmed();
    const QString authId = params.authId.value_or(QString()).trimmed();
    if (!recordAuth.isEmpty() && !authId.isEmpty())
        return recordAuth == authId;
    return profileId.has_value();
}

double summaryAmount(const QString& text) {
    return bookjson::amountOf(text);
}

void takeEquityFigures(UserPositionsResult& result, const PositionsPage& page) {
    result.totalBrokerage = page.totalBrokerage;
    result.realisedPnl = page.totalRealisedPnl;
    result.equityMargin = page.equityMargin;
    result.equityMarginUsed = page.equityMarginUsed;
    result.equityCredit = page.equityCredit;
    result.equityFinancedAmount = page.equityFinancedAmount;
}

} // namespace

UserPositionDataSourceImpl::UserPositionDataSourceImpl(PositionReads& positions, ApiType& api, const Api& endpoints,
                                                       UserPositionFilterSources sources)
    : m_positions(positions), m_api(api), m_endpoints(endpoints), m_sources(std::move(sources)) {}

QCoro::Task<Result<UserPositionsResult>> UserPositionDataSourceImpl::getUserPositions(GetUserPositionsParams params) {
    return readUserPositions(std::move(params), {});
}

QCoro::Task<Result<UserPositionsResult>>
UserPositionDataSourceImpl::readUserPositions(GetUserPositionsParams params, std::function<bool()> stillWanted) {
    bool read = false;
    const qint64 id = params.userId.trimmed().toLongLong(&read);
    const std::optional<qint64> profileId = read ? std::optional<qint64>(id) : std::nullopt;
    if (params.isClientUser) {
        auto reading = clientPositions(params, profileId, std::move(stillWanted));
        co_return co_await reading;
    }
    auto reading = masterPositions(profileId);
    co_return co_await reading;
}

QCoro::Task<Result<UserPositionsResult>>
UserPositionDataSourceImpl::clientPositions(GetUserPositionsParams params, std::optional<qint64> profileId,
                                            std::function<bool()> stillWanted) {
    std::optional<QCoro::Task<Result<PositionSummary>>> summaryReading;
    if (profileId)
        summaryReading.emplace(m_positions.fetchPositionSummary(profileId));
    UserPositionsResult result;
    std::optional<double> pageUsedMargin, pageFreeMargin, pageCredit;
    qsizetype recordsRead = 0;
    for (int page = 1; page <= kMaxPages; ++page) {
        GetPositionsParams query;
        query.page = page;
        query.pageSize = kPageSize;
        query.profileId = profileId;
        auto pageReading = m_positions.fetchPositions(query);
        const Result<PositionsPage> read = co_await pageReading;
        // A closed tab's read, or one its tab has asked again since, ends here.
        if (stillWanted && !stillWanted()) {
            if (summaryReading)
                co_await *summaryReading;
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        }
        if (read.isFailure()) {
            if (summaryReading)
                co_await *summaryReading; // let the summary finish before its frame goes
            co_return read.failure();
        }
        const PositionsPage& rows = read.value();
        if (page == 1) {
            pageUsedMargin = rows.totalMarginUsed.value_or(0);
            pageFreeMargin = rows.freeMargin.value_or(0);
            pageCredit = rows.creditBalance.value_or(0);
            takeEquityFigures(result, rows);
        }
        recordsRead += rows.records.size();
        for (const PositionRecord& record : rows.records) {
            if (recordBelongsToUser(record, params, profileId) && positionIsOpen(record.status))
                result.positions.append(PositionToUserPositionMapper::fromPositionRecord(record));
        }
        // An empty page ends the read whatever total the server claims.
        if (rows.records.isEmpty())
            break;
        const qint64 seen = qint64(rows.pageNumber - 1) * rows.pageSize + rows.records.size();
        if (seen >= rows.totalRecordCount)
            break;
        if (page == kMaxPages) {
            if (summaryReading)
                co_await *summaryReading;
            co_return ServerFailure(cutShortText(u"The list holds", recordsRead, u"positions"));
        }
    }
    std::optional<PositionSummary> summary;
    if (summaryReading) {
        const Result<PositionSummary> read = co_await *summaryReading;
        if (read.isOk())
            summary = read.value();
    }
    result.usedMargin = pageUsedMargin.value_or(0);
    result.freeMargin = pageFreeMargin.value_or(0);
    result.credit = pageCredit.value_or(0);
    if (result.usedMargin == 0 && result.freeMargin == 0 && result.credit == 0) {
        if (!summary) {
            for (const UserPosition& row : result.positions)
                result.usedMargin += row.marginUsed;
        } else {
            result.usedMargin = summaryAmount(summary->totalMarginUsed);
            result.freeMargin = summaryAmount(summary->freeMargin);
            result.credit = summaryAmount(summary->creditBalance);
        }
    }
    if (summary)
        result.realisedPnl = summaryAmount(PositionSummaryModel::realisedPnl(*summary));
    result.summary = summary;
    co_return result;
}

QCoro::Task<Result<UserPositionsResult>> UserPositionDataSourceImpl::masterPositions(std::optional<qint64> profileId) {
    if (!profileId || *profileId < 1)
        co_return userPositionsPlainError(QStringLiteral("Invalid profile id."));
    auto summaryReading = m_positions.fetchPositionSummary(profileId);
    auto netReading = m_positions.fetchNetSummaryUnder(*profileId);
    GetPositionsParams query;
    query.page = 1;
    query.pageSize = 1;
    query.profileId = profileId;
    auto pageReading = m_positions.fetchPositions(query);

    Result<PositionsNetSummary> net = co_await netReading;
    const Result<PositionsPage> page = co_await pageReading;
    const Result<PositionSummary> summary = co_await summaryReading;
    if (net.isFailure())
        co_return net.failure();
    UserPositionsResult result;
    if (page.isOk())
        takeEquityFigures(result, page.value());
    if (summary.isOk()) {
        result.usedMargin = summaryAmount(summary.value().totalMarginUsed);
        result.freeMargin = summaryAmount(summary.value().freeMargin);
        result.credit = summaryAmount(summary.value().creditBalance);
        result.realisedPnl = summaryAmount(PositionSummaryModel::realisedPnl(summary.value()));
    }
    PositionsNetSummary read = std::move(net).value();
    for (const NetPosition& row : std::as_const(read.records)) {
        if (positionIsOpen(row.status))
            result.positions.append(PositionToUserPositionMapper::fromNetPosition(row));
    }
    // The rest of the downline's summary (a broker's tens of thousands of rows, its closed
    // positions among them) is let go on a worker.
    letGoOffThreadIfLong(read, std::size_t(read.records.size() + read.closedRecords.size()));
    co_return result;
}

QCoro::Task<Result<QStringList>>
UserPositionDataSourceImpl::cachedList(QHash<QString, QStringList>& cache,
                                       QHash<QString, std::shared_ptr<SharedList>>& running, QString key,
                                       std::function<QCoro::Task<Result<QStringList>>()> fetch) {
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        co_return QStringList(*found);
    if (std::shared_ptr<SharedList> reading = running.value(key)) {
        UserPositionListAwaiter wait{reading};
        co_await wait;
        co_return Result<QStringList>(*reading->result);
    }
    auto reading = std::make_shared<SharedList>();
    running.insert(key, reading);
    const std::weak_ptr<bool> alive = m_alive;
    auto fetching = fetch();
    Result<QStringList> outcome = co_await fetching;
    if (!alive.expired()) {
        if (running.value(key) == reading) {
            running.remove(key);
            if (outcome.isOk())
                cache.insert(key, outcome.value());
        }
    }
    reading->finish(outcome);
    co_return outcome;
}

QCoro::Task<Result<QStringList>> UserPositionDataSourceImpl::getFilterExchanges(QString userId) {
    const QString key = userId.trimmed();
    if (key.isEmpty())
        co_return QStringList();
    auto reading = cachedList(m_exchanges, m_exchangeReads, key, [this, key] { return fetchExchanges(key); });
    co_return co_await reading;
}

QCoro::Task<Result<QStringList>> UserPositionDataSourceImpl::getFilterSymbols(QString exchange) {
    const QString name = exchange.trimmed();
    if (name.isEmpty())
        co_return QStringList();
    auto reading = cachedList(m_symbols, m_symbolReads, name.toUpper(), [this, name] { return fetchSymbols(name); });
    co_return co_await reading;
}

QCoro::Task<Result<QStringList>> UserPositionDataSourceImpl::fetchExchanges(QString userId) {
    if (m_sources.allowedExchanges) {
        auto allowedReading = m_sources.allowedExchanges(userId);
        const Result<QStringList> allowed = co_await allowedReading;
        if (allowed.isFailure())
            co_return userPositionsPlainError(allowed.failure().message());
        if (!allowed.value().isEmpty())
            co_return allowed.value();
    }
    if (!m_sources.visibleExchanges)
        co_return QStringList();
    auto visibleReading = m_sources.visibleExchanges();
    const Result<QStringList> visible = co_await visibleReading;
    if (visible.isFailure())
        co_return userPositionsPlainError(visible.failure().message());
    co_return visible.value();
}

QCoro::Task<Result<QStringList>> UserPositionDataSourceImpl::fetchSymbols(QString exchange) {
    if (!m_sources.symbolLabels)
        co_return QStringList();
    auto reading = m_sources.symbolLabels(exchange);
    const Result<QStringList> labels = co_await reading;
    if (labels.isFailure())
        co_return userPositionsPlainError(labels.failure().message());
    co_return labels.value();
}

QCoro::Task<> UserPositionDataSourceImpl::preloadFilterOptions(QString userId) {
    const QString key = userId.trimmed();
    if (key.isEmpty())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    auto exchangesReading = getFilterExchanges(key);
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (alive.expired() || exchanges.isFailure())
        co_return;
    std::vector<QCoro::Task<Result<QStringList>>> symbolReads;
    for (const QString& exchange : exchanges.value())
        symbolReads.push_back(getFilterSymbols(exchange));
    for (auto& reading : symbolReads)
        co_await reading;
}

void UserPositionDataSourceImpl::clearFilterCache(const QString& userId) {
    const QString key = userId.trimmed();
    if (key.isEmpty()) {
        m_exchanges.clear();
        m_exchangeReads.clear();
    } else {
        m_exchanges.remove(key);
        m_exchangeReads.remove(key);
    }
    m_symbols.clear();
    m_symbolReads.clear();
}

QCoro::Task<Result<TradeImportResult>>
UserPositionDataSourceImpl::importUserPositions(ImportUserPositionsParams params) {
    const QString fileName = params.fileName.trimmed();
    if (fileName.isEmpty())
        co_return userPositionsPlainError(QStringLiteral("File name is required."));
    if (!fileName.toLower().endsWith(u".csv"))
        co_return userPositionsPlainError(QStringLiteral("Only .csv files are accepted."));
    const QString profileId = params.profileId.trimmed();
    if (profileId.isEmpty())
        co_return userPositionsPlainError(QStringLiteral("Profile id is required."));
    QByteArray bytes;
    if (params.fileBytes && !params.fileBytes->isEmpty()) {
        bytes = *params.fileBytes;
    } else if (params.filePath && !params.filePath->trimmed().isEmpty()) {
        QFile file(params.filePath->trimmed());
        if (QFileInfo(file).size() > kTradeImportMaxBytes)
            co_return userPositionsPlainError(QStringLiteral("The file is larger than 10 MB."));
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    if (bytes.isEmpty())
        co_return userPositionsPlainError(QStringLiteral("File is empty or unreadable."));
    if (bytes.size() > kTradeImportMaxBytes)
        co_return userPositionsPlainError(QStringLiteral("The file is larger than 10 MB."));

    ApiFormData form;
    form.files.append(ApiFormFile{QStringLiteral("file"), fileName, bytes, QStringLiteral("text/csv")});
    form.fields.append({QStringLiteral("profile_id"), profileId});
    form.fields.append({QStringLiteral("dry_run"), params.dryRun ? QStringLiteral("true") : QStringLiteral("false")});
    auto sending = m_api.postMultipartApi(UserActivityEndpoints(m_endpoints).adminTradesImport(), form);
    const ApiResponse reply = co_await sending;
    co_return tradeImportFromReply(reply.status(), reply.data);
}

} // namespace brakenvale
