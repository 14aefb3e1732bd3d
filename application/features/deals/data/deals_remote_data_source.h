#pragma once

#include "features/deals/domain/deals_repository.h"

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// What the deals client reads of the session and the filter services.
struct DealsClientScope {
    // The profile of the user chosen in the shared user filter (none when nobody is).
    std::function<std::optional<qint64>()> selectedProfileId = [] { return std::optional<qint64>(); };
    // The id of a visible exchange by name (none when unknown).
    std::function<QCoro::Task<std::optional<qint64>>(QString)> resolveExchangeId{};
    std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString)> symbols{};
};

// The deals list ("/deals" for a client, "/admin/deals" otherwise), one deal ("/deals/{id}")
// and the related deals over the REST client. Keeps no state.
class DealsRemoteDataSourceImpl final : public DealsRepository {
public:
    DealsRemoteDataSourceImpl(ApiType& api, const Api& endpoints, DealsClientScope scope = {});

    QCoro::Task<Result<DealsPage>> getDealsPage(GetDealsPageParams params) override;
    QCoro::Task<Result<DealDetail>> getDealDetail(qint64 dealId) override;
    QCoro::Task<Result<QList<Deal>>> getRelatedDeals(GetRelatedDealsParams params) override;
    QCoro::Task<Result<QStringList>> getExchanges() override;
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString exchange) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    DealsClientScope m_scope;
};

} // namespace brakenvale
