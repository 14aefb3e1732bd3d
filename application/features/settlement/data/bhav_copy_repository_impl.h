#pragma once

#include "features/settlement/domain/bhav_copy_repository.h"

namespace brakenvale {

class Api;
class ApiType;
class ExportFileSaver;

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

// The sample rows as the CSV file the link names ("Download Sample Format (CSV)"): a header line
// of the seven columns and one line per row, saved where the person chooses and opened.
BhavCopySampleWriter bhavCopySampleWriter(ExportFileSaver& saver);
// The CSV text of the sample rows; a cell holding a comma, a quote or a line break is quoted.
QByteArray bhavCopySampleCsv(const QList<BhavCopySampleRow>& rows);

} // namespace brakenvale
