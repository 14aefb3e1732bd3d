/*
 * Fetches deals over the REST client: a request's reply is awaited, and its body goes to the reply
 * readers, which make a result or a failure of it. The list request first settles its filters
 * through the functions of the session scope. Related deals are gathered by walking that same list
 * request page by page. Exchanges and symbols come straight from the scope, as an empty list where
 * it has no function for them.
 */
#include "features/deals/data/deals_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "features/deals/data/deals_endpoints.h"
#include "features/deals/data/deals_replies.h"

namespace brakenvale {

QStringList DealsRepository::clients() {
    return {QStringLiteral("client01"), QStringLiteral("client02"), QStringLiteral("client03"),
            QStringLiteral("client04"), QStringLiteral("client05")};
}

QStringList DealsRepository::orderTypes() {
    return {QStringLiteral("All"), QStringLiteral("MARKET"), QStringLiteral("LIMIT"), QStringLiteral("SL"),
            QStringLiteral("SL-L")};
}

QStringList DealsRepository::statuses() {
    return {QStringLiteral("All"),
            QStringLiteral("Market"),
            QStringLiteral("Intraday"),
            QStringLiteral("Settled"),
            QStringLiteral("Pending to Success"),
            QStringLiteral("Super Admin")};
}

// The client and the endpoint root are kept as references, so both must outlive this object, and
// the object must outlive its unfinished tasks.
DealsRemoteDataSourceImpl::DealsRemoteDataSourceImpl(ApiType& api, const Api& endpoints, DealsClientScope scope)
    : m_api(api), m_endpoints(endpoints), m_scope(std::move(scope)) {}

QCoro::Task<Result<DealsPage>> DealsRemoteDataSourceImpl::getDealsPage(GetDealsPageParams params) {
    DealsListQuery query;
    const QString exchange = params.exchange.trimmed();
    // An empty name or "all" in any letter case asks for no exchange. A name that resolves to
    // nothing, or to an id of 0 or less, also sends no exchange_id rather than failing.
    if (!exchange.isEmpty() && exchange.toLower() != u"all" && m_scope.resolveExchangeId) {
        auto resolving = m_scope.resolveExchangeId(exchange);
        const std::optional<qint64> id = co_await resolving;
        if (id && *id > 0)
            query.exchangeId = *id;
    }
    std::optional<qint64> profile;
    // Read after the exchange lookup has been awaited, so a choice made meanwhile is the one sent.
    // A client sends no profile id even where one is chosen.
    if (!params.isClient && m_scope.selectedProfileId) {
        const std::optional<qint64> chosen = m_scope.selectedProfileId();
        if (chosen && *chosen > 0)
            profile = chosen;
    }
    query.profileId = profile;
    // The profile wins over the user name: with profile 7 chosen and "client01" given, only the
    // profile goes into the query.
    query.username = profile ? QString() : params.username.trimmed();
    query.ownDeals = params.isClient;
    query.orderType = params.orderType.trimmed();
    query.page = params.pageNumber;
    query.symbol = params.symbol.trimmed();
    query.dateFrom = params.dateFrom.trimmed();
    query.dateTo = params.dateTo.trimmed();
    auto request = m_api.getApi(DealsEndpoints(m_endpoints).dealsList(query));
    const ApiResponse reply = co_await request;
    co_return dealsPageFromReply(reply.data);
}

QCoro::Task<Result<DealDetail>> DealsRemoteDataSourceImpl::getDealDetail(qint64 dealId) {
    auto request = m_api.getApi(DealsEndpoints(m_endpoints).dealDetail(dealId));
    const ApiResponse reply = co_await request;
    co_return dealDetailFromReply(reply.data);
}

// Sends only the page and the client flag, and compares symbol and user name here, trimmed but
// case-sensitive. For a non-client the profile chosen in the scope still narrows the walk, since
// getDealsPage applies it.
QCoro::Task<Result<QList<Deal>>> DealsRemoteDataSourceImpl::getRelatedDeals(GetRelatedDealsParams params) {
    const QString symbol = params.symbol.trimmed();
    const QString username = params.username.trimmed();
    QList<Deal> related;
    // Bounded like every walk over all pages: a server that always answers full pages stops
    // after the cap, saying so (the deals past it were not looked at).
    for (int page = 1; page <= kRelatedPageCap; ++page) {
        GetDealsPageParams query;
        query.pageNumber = page;
        query.isClient = params.isClient;
        auto reading = getDealsPage(query);
        Result<DealsPage> got = co_await reading;
        // One failed page fails the whole call, and the matches gathered so far are dropped.
        if (got.isFailure())
            co_return Failure(got.failure());
        for (const Deal& deal : got.value().deals) {
            if (deal.symbol.trimmed() == symbol && deal.userName.trimmed() == username)
                related.append(deal);
        }
        // A page that is not full is the last: with 230 deals, pages 1 and 2 hold 100 each, and
        // page 3 holds 30 and ends the walk.
        if (got.value().deals.size() < 100)
            break;
        const int total = got.value().totalRecords;
        if (page == kRelatedPageCap && !(total > 0 && page * 100 >= total))
            co_return Failure(ServerFailure(cutShortText(u"The list holds", page * 100, u"deals")));
    }
    co_return related;
}

QCoro::Task<Result<QStringList>> DealsRemoteDataSourceImpl::getExchanges() {
    if (!m_scope.exchanges)
        co_return QStringList();
    auto reading = m_scope.exchanges();
    Result<QStringList> out = co_await reading;
    co_return out;
}

QCoro::Task<Result<QList<SymbolFilterOption>>> DealsRemoteDataSourceImpl::getSymbols(QString exchange) {
    if (!m_scope.symbols)
        co_return QList<SymbolFilterOption>();
    auto reading = m_scope.symbols(std::move(exchange));
    Result<QList<SymbolFilterOption>> out = co_await reading;
    co_return out;
}

} // namespace brakenvale
