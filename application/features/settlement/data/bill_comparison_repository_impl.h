/*
 * Declares the bill comparison repository that works over the request layer; it keeps both
 * constructor arguments as references, so they must outlive it and its running requests.
 */
#pragma once

#include "features/settlement/domain/bill_comparison_records.h"

namespace brakenvale {

class Api;
class ApiType;

// GET "/reports/settlement/bill-comparison" a page of 100 at a time.
class BillComparisonRepositoryImpl : public BillComparisonRepository {
public:
    BillComparisonRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
