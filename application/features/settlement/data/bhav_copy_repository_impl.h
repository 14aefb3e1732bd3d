#pragma once

#include "features/settlement/domain/bhav_copy_repository.h"

namespace brakenvale {

class Api;
class ApiType;
class TableExportService;

// The price-file requests over the request layer. The upload waits up to 180 s; every other
// request keeps the layer's own time-outs.
class BhavCopyRepositoryImpl : public BhavCopyRepository {
public:
    BhavCopyRepositoryImpl(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams params) override;
    QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams params) override;
    QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams params) override;
    QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// The sample rows written through the table export: one sheet "Bhavcopy Sample" of seven
// columns, the five figures as numbers.
BhavCopySampleWriter bhavCopySampleWriter(TableExportService& exporter);

} // namespace brakenvale
