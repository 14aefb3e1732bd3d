/*
 * Sends the binary trading requests and hands the replies to binary_readers for checking and
 * parsing. Loading symbols takes two steps: the id of the binary exchange is resolved first, then
 * the catalogue supplies that exchange's settings, which become tradable symbols. Two pieces of
 * state outlast a call, the resolved exchange id and the catalogue's hourly cache, and both are
 * written only after their page loops have succeeded. Timeframes, trades and the administrators'
 * symbol pages are fetched anew on each call.
 */
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/binary_trading/data/binary_replies.h"
#include "features/binary_trading/domain/binary_json.h"

#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>

namespace brakenvale::binary {

namespace {

// The URL is taken by value so that the coroutine frame owns it while suspended; a reference to a
// caller's temporary could dangle before the request is finished.
QCoro::Task<ApiResponse> getReply(ApiType* api, QString url) {
    auto request = api->getApi(url);
    ApiResponse reply = co_await request;
    co_return reply;
}

} // namespace

BinarySymbolCatalogue::BinarySymbolCatalogue(ApiType& api, const Api& endpoints, std::function<QDateTime()> now)
    : m_api(api), m_endpoints(endpoints), m_now(std::move(now)) {}

QCoro::Task<Result<QList<BinarySymbolSetting>>> BinarySymbolCatalogue::symbolsForExchange(qint64 exchangeId,
                                                                                          bool forceRefresh) {
    // The time is read before the first request, so an entry's age counts from the start of its
    // load: one begun at 10:00:00 expires at 11:00:00 even if its last page came at 10:00:20.
    const QDateTime now = m_now();
    const auto cached = m_cache.constFind(exchangeId);
    // An entry 3599 seconds old is still served, one 3600 seconds old is fetched again. The
    // symbols are copied out, so later changes to the cache don't reach the caller.
    if (!forceRefresh && cached != m_cache.constEnd() && cached->fetchedAt.secsTo(now) < 3600)
        co_return QList<BinarySymbolSetting>(cached->symbols);
    ApiType* api = &m_api;
    QList<BinarySymbolSetting> symbols;
    std::optional<QString> failure;
    // Pages of 100 are read one after another, at most 50 of them, which caps a catalogue at 5000
    // symbols if the server keeps to the page size.
    for (int page = 1; page <= kMaxPages; ++page) {
        AdminSymbolsOptions options;
        options.pageSize = 100;
        const QString url = MarketSetupEndpoints(m_endpoints).adminSymbols(QString::number(exchangeId), page, options);
        auto request = getReply(api, url);
        ApiResponse reply = co_await request;
        Result<binary_readers::BinaryCataloguePage> read = binary_readers::catalogueSymbolPage(reply.data);
        if (read.isFailure()) {
            failure = read.failure().message();
            break;
        }
        symbols.append(read.value().symbols);
        // The empty-page check ends the loop even when the server goes on announcing a next page.
        if (!read.value().hasNextPage || read.value().symbols.isEmpty())
            break;
        // Reached only when the last permitted page still announces more. Marking this as a
        // failure keeps a partial list from being cached as the whole catalogue.
        if (page == kMaxPages)
            failure = cutShortText(u"The exchange has", symbols.size(), u"symbols");
    }
    // The cache is looked up again because it may have changed during the awaits, which would
    // leave the earlier iterator invalid. The old entry keeps its fetchedAt, so an expired one is
    // tried again on the next call. A forced refresh falls back in the same way, and the caller
    // isn't told that the list is old.
    if (failure) {
        const auto stale = m_cache.constFind(exchangeId);
        if (stale != m_cache.constEnd())
            co_return QList<BinarySymbolSetting>(stale->symbols);
        co_return Failure(ServerFailure(*failure));
    }
    m_cache.insert(exchangeId, Entry{symbols, now});
    co_return symbols;
}

BinaryRemoteDataSourceImpl::BinaryRemoteDataSourceImpl(ApiType& api, const Api& endpoints,
                                                       BinarySymbolCatalogue& catalogue)
    : m_api(api), m_endpoints(endpoints), m_catalogue(catalogue) {}

// Prefers an exchange matched by name over one merely flagged, across all the pages read. If page
// 1 offers flagged id 7 and page 2 offers named id 12, the result is 12. A failure on a page ends
// the search, even if a candidate was already found, and leaves nothing cached.
QCoro::Task<Result<qint64>> BinaryRemoteDataSourceImpl::resolveBinaryExchangeId() {
    if (m_exchangeId && *m_exchangeId > 0)
        co_return qint64(*m_exchangeId);
    ApiType* api = &m_api;
    std::optional<qint64> named;
    std::optional<qint64> first;
    for (int page = 1; page <= kMaxExchangePages; ++page) {
        ExchangeSettingsListOptions options;
        options.pageNumber = page;
        options.pageSize = kExchangePageSize;
        auto request = getReply(api, MarketSetupEndpoints(m_endpoints).exchangeSettingsList(options));
        ApiResponse reply = co_await request;
        const Result<binary_readers::BinaryExchangeCandidates> read =
            binary_readers::binaryExchangeCandidates(reply.data, reply.status());
        if (read.isFailure())
            co_return Failure(read.failure());
        if (!first)
            first = read.value().first;
        if (!named)
            named = read.value().named;
        // A page with fewer than 100 record objects is the last one: 250 exchanges take three
        // requests, with 100, 100 and 50 records.
        if (read.value().recordCount < kExchangePageSize)
            break;
    }
    const std::optional<qint64> found = named ? named : first;
    if (!found)
        co_return Failure(
            CacheFailure(QStringLiteral("Binary exchange is not available. Reload exchanges and try again.")));
    m_exchangeId = found;
    co_return qint64(*found);
}

QCoro::Task<Result<BinaryPage<BinarySymbol>>> BinaryRemoteDataSourceImpl::getSymbols(bool refresh, int page,
                                                                                     int pageSize) {
    // Page 1 already carries the whole catalogue, so later pages are empty and cost no request.
    if (page > 1)
        co_return BinaryPage<BinarySymbol>{{}, page, pageSize, 0, false};
    auto resolving = resolveBinaryExchangeId();
    Result<qint64> exchange = co_await resolving;
    if (exchange.isFailure())
        co_return Failure(exchange.failure());
    const qint64 exchangeId = exchange.value();
    auto loading = m_catalogue.symbolsForExchange(exchangeId, refresh);
    Result<QList<BinarySymbolSetting>> settings = co_await loading;
    if (settings.isFailure()) {
        // The catalogue fails only when it has no older entry to offer. Dropping the id then makes
        // the next call look the exchange up again instead of repeating a request with an id that
        // may no longer be valid.
        m_exchangeId.reset();
        const QString message = settings.failure().message();
        co_return Failure(
            CacheFailure(message.isEmpty() ? QStringLiteral("Failed to fetch binary symbols.") : message));
    }
    BinaryPage<BinarySymbol> out;
    // The loop variable is a copy because missing exchange details are filled in before the
    // conversion, which leaves the cached settings as they were.
    for (BinarySymbolSetting setting : settings.value()) {
        if (!setting.exchangeId)
            setting.exchangeId = exchangeId;
        if (setting.exchangeName.trimmed().isEmpty())
            setting.exchangeName = QStringLiteral("BINARY");
        BinarySymbol symbol = symbolSettingToBinarySymbol(setting);
        if (!symbol.symbol.isEmpty())
            out.items.append(symbol);
    }
    // The total counts only symbols with a non-empty code. The page size merely echoes the
    // request: asking for 20 can still return 180 items.
    out.pageNumber = 1;
    out.pageSize = pageSize;
    out.totalRecords = out.items.size();
    out.hasNextPage = false;
    co_return out;
}

QCoro::Task<Result<BinaryPage<BinaryTimeframe>>> BinaryRemoteDataSourceImpl::getTimeframes(int page) {
    auto request = getReply(&m_api, BinaryTradingEndpoints(m_endpoints).binaryTimeframes(page));
    ApiResponse reply = co_await request;
    co_return binary_readers::timeframesPage(reply.data);
}

QCoro::Task<Result<BinaryPage<BinaryTrade>>> BinaryRemoteDataSourceImpl::getTrades(GetBinaryTradesParams params) {
    const QString url =
        BinaryTradingEndpoints(m_endpoints)
            .binaryTradesList(params.normalizedFrom().value_or(QString()), params.page,
                              params.normalizedStatus().value_or(QString()), params.normalizedTo().value_or(QString()));
    // The optional status goes to the reader along with the body, since a 404 there means an empty
    // page and not an error.
    auto request = getReply(&m_api, url);
    ApiResponse reply = co_await request;
    co_return binary_readers::tradesPage(reply.data, reply.statusCode, params.page);
}

QCoro::Task<Result<BinaryTrade>> BinaryRemoteDataSourceImpl::placeTrade(PlaceBinaryTradeParams params) {
    // These checks run before anything is sent, so an invalid order costs no request.
    if (params.symbolId < 1)
        co_return Failure(CacheFailure(QStringLiteral("Select a binary symbol.")));
    if (params.timeframeId < 1)
        co_return Failure(CacheFailure(QStringLiteral("Select a binary timeframe.")));
    // Written as a negated comparison so that NaN is refused too; a test for "<= 0" would let it
    // through.
    if (!(params.amount > 0))
        co_return Failure(CacheFailure(QStringLiteral("Investment must be greater than zero.")));
    // Case and surrounding spaces are forgiven, so " up " is sent as "UP".
    const QString direction = params.direction.trimmed().toUpper();
    if (direction != u"UP" && direction != u"DOWN")
        co_return Failure(CacheFailure(QStringLiteral("Direction must be UP or DOWN.")));
    params.direction = direction;
    auto request = m_api.postApi(BinaryTradingEndpoints(m_endpoints).binaryTrades(),
                                 QJsonValue(binary_readers::placeBody(params)));
    ApiResponse reply = co_await request;
    co_return binary_readers::placedTrade(reply.data);
}

QCoro::Task<Result<AdminBinarySymbolPage>> AdminBinarySymbolPagesImpl::symbolPage(QString exchangeId, int page,
                                                                                  int pageSize) {
    // Unlike the catalogue, this passes the caller's page size on and also gives the reader the
    // HTTP status, which must be 200.
    AdminSymbolsOptions options;
    options.pageSize = pageSize;
    const QString url = MarketSetupEndpoints(m_endpoints).adminSymbols(exchangeId, page, options);
    auto request = getReply(&m_api, url);
    ApiResponse reply = co_await request;
    co_return binary_readers::adminSymbolPage(reply.data, reply.status());
}

namespace binary_readers {

QJsonObject placeBody(const PlaceBinaryTradeParams& params) {
    QJsonObject body{{QStringLiteral("symbol_id"), params.symbolId},
                     {QStringLiteral("timeframe_id"), params.timeframeId},
                     {QStringLiteral("direction"), params.direction}};
    // Whole amounts are written as integers, 25.0 as 25, while 25.5 stays a double. The bound lies
    // just below 2^53 (about 9.007e15), so the cast is exact, and it also keeps infinity, which
    // equals its own truncation, away from an undefined conversion.
    if (params.amount == std::trunc(params.amount) && std::fabs(params.amount) < 9.0e15)
        body.insert(QStringLiteral("amount"), qint64(params.amount));
    else
        body.insert(QStringLiteral("amount"), params.amount);
    return body;
}

} // namespace binary_readers

} // namespace brakenvale::binary
