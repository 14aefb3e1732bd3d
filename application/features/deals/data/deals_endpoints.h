#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct DealsListQuery {
    QString dateFrom{};
    QString dateTo{};
    OptionalId exchangeId{};
    bool ownDeals = false;
    QString orderType{};
    int page = 1;
    OptionalId profileId{};
    QString symbol{};
    QString username{};
};

// The deals book's endpoints: the list of deals and one deal's detail.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class DealsEndpoints {
public:
    explicit DealsEndpoints(const Api& api) : m_api(api) {}

    QString dealsList(const DealsListQuery& query) const;
    QString dealDetail(qint64 dealId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
