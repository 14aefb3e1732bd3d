#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/deals/domain/deal.h"
#include "features/deals/domain/deal_detail.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The query of one page of deals.
struct GetDealsPageParams {
    int pageNumber = 1;
    int pageSize = 100; // every caller asks for 100
    QString dateFrom{}; // yyyy-MM-dd or empty
    QString dateTo{};
    QString username{};
    QString symbol{};
    QString exchange{};
    QString orderType{};
    bool isClient = false; // the session is a client's: its own deals
};

struct GetRelatedDealsParams {
    QString symbol{};
    QString username{};
    bool isClient = false;
};

// The deals of the signed-in user's scope, a deal's detail and the filter options. Failures
// carry the message a screen shows ("Exception: Failed to fetch deals: ...").
class DealsRepository {
public:
    // The most pages a related-deals walk reads.
    static constexpr int kRelatedPageCap = 50;

    virtual ~DealsRepository() = default;
    virtual QCoro::Task<Result<DealsPage>> getDealsPage(GetDealsPageParams params) = 0;
    virtual QCoro::Task<Result<DealDetail>> getDealDetail(qint64 dealId) = 0;
    // The deals of one symbol and one client across the unfiltered pages.
    virtual QCoro::Task<Result<QList<Deal>>> getRelatedDeals(GetRelatedDealsParams params) = 0;
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
    virtual QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString exchange) = 0;

    // The fixed lists (no request).
    static QStringList clients();
    static QStringList orderTypes();
    static QStringList statuses();
};

} // namespace brakenvale
