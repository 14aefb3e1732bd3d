/*
 * Sends the watchlist requests and turns their replies into Results. Each method builds a URL with
 * MarketWatchEndpoints, awaits the call on m_api and passes the body to a reader in
 * watchlist_replies, which decides between success and failure. Methods that address one watchlist
 * first check its id and return a CacheFailure without any request when it is not a server id.
 * Arguments are taken by value, so they stay valid while a call is suspended; m_api and
 * m_endpoints are references and have to outlive the calls.
 */
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_replies.h"

#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/market_watch/data/market_watch_endpoints.h"
#include "features/market_watch/domain/watchlist_id_utils.h"

namespace brakenvale {

namespace {

using watchlist_replies::WlsPage;
using watchlist_replies::wlsReadConfirmation;
using watchlist_replies::wlsReadSymbolChange;
using watchlist_replies::wlsReadSymbolPage;
using watchlist_replies::wlsReadWatchlist;
using watchlist_replies::wlsReadWatchlists;

// Adding and reordering give a sequence; removal passes nullopt, which leaves the field out of the
// body altogether rather than sending a null or a zero.
QJsonObject wlsSymbolBody(qint64 symbolId, std::optional<int> sequence) {
    QJsonObject body;
    body.insert(QStringLiteral("symbol_id"), symbolId);
    if (sequence)
        body.insert(QStringLiteral("sequence"), *sequence);
    return body;
}

} // namespace

QCoro::Task<Result<QList<Watchlist>>> WatchlistRemoteDataSourceImpl::getWatchlists() {
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistsList();
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    co_return wlsReadWatchlists(reply.data);
}

QCoro::Task<Result<Watchlist>> WatchlistRemoteDataSourceImpl::createWatchlist(QString name) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlists();
    auto request = m_api.postApi(url, QJsonValue(body));
    const ApiResponse reply = co_await request;
    // The two texts separate two outcomes. The first is used when the reply does not report
    // success and carries no message. The second means the server reported success but the record
    // lacks an id or a name, so the watchlist may exist although this call fails.
    co_return wlsReadWatchlist(reply.data, QStringLiteral("Failed to create watchlist."),
                               QStringLiteral("Watchlist created but response is invalid."));
}

QCoro::Task<Result<Watchlist>> WatchlistRemoteDataSourceImpl::updateWatchlist(QString watchlistId, QString name) {
    // Renaming and deleting need the id as a number for the path, so the check and the conversion
    // are one step; the symbol calls below just test the id and send its text.
    const std::optional<qint64> number = watchlist_id_utils::serverWatchlistNumber(watchlistId);
    if (!number)
        co_return Result<Watchlist>(CacheFailure(QStringLiteral("Failed to update watchlist.")));
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistById(*number);
    auto request = m_api.putApi(url, QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return wlsReadWatchlist(reply.data, QStringLiteral("Failed to update watchlist."),
                               QStringLiteral("Watchlist updated but response is invalid."));
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::deleteWatchlist(QString watchlistId) {
    const std::optional<qint64> number = watchlist_id_utils::serverWatchlistNumber(watchlistId);
    if (!number)
        co_return Result<bool>(CacheFailure(QStringLiteral("Failed to delete watchlist.")));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistDeleteById(*number);
    auto request = m_api.deleteApi(url);
    const ApiResponse reply = co_await request;
    co_return wlsReadConfirmation(reply.data, QStringLiteral("Failed to delete watchlist."));
}

QCoro::Task<Result<QList<MarketItem>>> WatchlistRemoteDataSourceImpl::listWatchlistSymbols(QString watchlistId) {
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<QList<MarketItem>>(CacheFailure(QStringLiteral("Failed to fetch watchlist symbols.")));
    QList<MarketItem> rows;
    // Pages are read one after another, since each reply tells whether to go on. With 100 rows
    // asked per page the walk covers at most 20 * 100 = 2000 rows. For 250 symbols it reads 100,
    // 100 and 50, and stops at page 3.
    for (int page = 1; page <= kSymbolPageCeiling; ++page) {
        const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbolsList(watchlistId, page);
        auto request = m_api.getApi(url);
        const ApiResponse reply = co_await request;
        Result<WlsPage> read = wlsReadSymbolPage(reply.data, page);
        // A failure on a later page drops the rows gathered so far: if page 3 fails, the 200 rows
        // of pages 1 and 2 are not returned, so a caller never takes a partial list for the whole
        // one.
        if (!read)
            co_return Result<QList<MarketItem>>(read.failure());
        // Rows keep the order of the pages. The reader sorts within one page, and nothing here
        // sorts across them.
        rows.append(read.value().rows);
        if (!read.value().hasNext || read.value().rows.isEmpty())
            break; // a page that adds nothing ends the walk too
        // Still going on at the bound: a watchlist shown without some of its symbols would be
        // reordered and edited as if whole, so the read fails saying how many it read.
        if (page == kSymbolPageCeiling)
            co_return Result<QList<MarketItem>>(
                ServerFailure(cutShortText(u"The list holds", rows.size(), u"symbols")));
    }
    co_return Result<QList<MarketItem>>(rows);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::addWatchlistSymbol(QString watchlistId, qint64 symbolId,
                                                                            int sequence) {
    // The same text serves both the rejected id and a reply without a message, so the caller sees
    // one wording for either case.
    const QString fallback = QStringLiteral("Failed to add symbol to watchlist.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    auto request = m_api.postApi(url, QJsonValue(wlsSymbolBody(symbolId, sequence)));
    const ApiResponse reply = co_await request;
    // A symbol the watchlist already holds is not refused: it stays.
    co_return wlsReadSymbolChange(reply.status(), reply.data, fallback, 409);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::removeWatchlistSymbol(QString watchlistId, qint64 symbolId) {
    const QString fallback = QStringLiteral("Failed to remove symbol from watchlist.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    // The symbol travels in the DELETE's JSON body.
    auto request = m_api.deleteApi(url, QJsonValue(wlsSymbolBody(symbolId, std::nullopt)));
    // The status is passed on with the body because the reader treats 404 differently here from
    // other statuses of 400 and above: it yields a CacheFailure rather than a ServerFailure when
    // the body does not confirm.
    const ApiResponse reply = co_await request;
    // A symbol the watchlist does not hold is not refused: it stays away.
    co_return wlsReadSymbolChange(reply.status(), reply.data, fallback, 404);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::updateWatchlistSymbolSequence(QString watchlistId,
                                                                                       qint64 symbolId, int sequence) {
    const QString fallback = QStringLiteral("Failed to update symbol sequence.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    // The body has the same shape as for an addition, symbol_id with sequence; the request method
    // alone tells the server that this is a move.
    auto request = m_api.updateSpecificApi(url, QJsonValue(wlsSymbolBody(symbolId, sequence)));
    const ApiResponse reply = co_await request;
    // A symbol the watchlist does not hold is not refused: it has no sequence there to keep in
    // step (the All tab shows default rows its personal watchlist does not hold).
    co_return wlsReadSymbolChange(reply.status(), reply.data, fallback, 404);
}

} // namespace brakenvale
