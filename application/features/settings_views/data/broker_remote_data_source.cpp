/*
 * Joins the server's pages of brokers, or of one broker's clients, into one result that looks like
 * a single complete page. Both loads run the same loop: request a page, check that the caller
 * still wants it, parse, append, then decide whether to go on. A failed or cancelled load hands
 * back no rows, not even those already gathered.
 */
#include "features/settings_views/data/broker_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/user_tree_endpoints.h"
#include "core/utils/cut_short_text.h"
#include "features/settings_views/data/settings_views_endpoints.h"

namespace brakenvale::settings_views {

BrokerRepositoryImpl::BrokerRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

// The search text is taken by value so that it lives through the suspensions. The repository and
// the two objects it refers to must outlive a running load, which uses them again for each further
// page.
QCoro::Task<Result<BrokerListPage>> BrokerRepositoryImpl::getBrokers(QString search,
                                                                     std::function<bool()> stillWanted) {
    BrokerListPage all;
    for (int page = 1; page <= kPageCeiling; ++page) {
        auto request = m_api.getApi(UserTreeEndpoints(m_endpoints).brokersList(page, search));
        // Cancelling doesn't abort a request: the wish is asked for once the reply is in, and an
        // empty callback means the load is never cancelled.
        const ApiResponse reply = co_await request;
        // A closed page's read, or one its page has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        const Result<BrokerListPage> read =
            readBrokerListReply(reply.status(), reply.data, QDateTime::currentDateTime());
        if (read.isFailure())
            co_return read.failure();
        all.brokers.append(read.value().brokers);
        all.totalRecordCount = read.value().totalRecordCount;
        if (!read.value().hasNextPage || read.value().brokers.isEmpty())
            break;
        // Reached on page 200 when it brought rows and promises more; the load then fails instead
        // of passing off a cut list as complete.
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The list holds", all.brokers.size(), u"brokers"));
    }
    // Numbered after the join so the count runs across page borders: after a first page of 50, the
    // next broker gets 51.
    for (qsizetype i = 0; i < all.brokers.size(); ++i)
        all.brokers[i].serialNumber = int(i + 1);
    all.pageNumber = 1;
    all.pageSize = int(all.brokers.size());
    all.hasNextPage = false;
    co_return all;
}

QCoro::Task<Result<BrokerClientsPage>> BrokerRepositoryImpl::getBrokerClients(qint64 brokerId,
                                                                              std::optional<qint64> settlementPeriodId,
                                                                              std::function<bool()> stillWanted) {
    BrokerClientsPage all;
    all.brokerProfileId = brokerId;
    // A period that is absent or below 1 is sent as an empty id.
    const OptionalId period =
        settlementPeriodId && *settlementPeriodId >= 1 ? OptionalId(*settlementPeriodId) : OptionalId();
    for (int page = 1; page <= kPageCeiling; ++page) {
        auto request = m_api.getApi(SettingsViewsEndpoints(m_endpoints).brokerClients(brokerId, page, period));
        const ApiResponse reply = co_await request;
        // A closed page's read, or one its page has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        const Result<BrokerClientsPage> read = readBrokerClientsReply(reply.status(), reply.data, brokerId);
        if (read.isFailure())
            co_return read.failure();
        all.clients.append(read.value().clients);
        // The totals are overwritten, not summed, so those of the last page read stand.
        all.totalRecordCount = read.value().totalRecordCount;
        all.introducerFeeTotal = read.value().introducerFeeTotal;
        if (!read.value().hasNextPage || read.value().clients.isEmpty())
            break;
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The list holds", all.clients.size(), u"clients"));
    }
    all.pageNumber = 1;
    all.pageSize = int(all.clients.size());
    all.hasNextPage = false;
    co_return all;
}

} // namespace brakenvale::settings_views
