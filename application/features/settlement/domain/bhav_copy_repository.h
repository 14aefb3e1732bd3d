#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/settlement/domain/bhav_copy_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct ImportBhavCopyParams {
    QString exchange{};
    QString tradeDate{}; // "yyyy-MM-dd"
    QString fileName{};
    std::optional<QString> filePath{};
    std::optional<QByteArray> fileBytes{};
    bool operator==(const ImportBhavCopyParams&) const = default;
};

struct UpdateBhavCopyParams {
    QString exchange{};  // a name, or "ALL"
    QString tradeDate{}; // "yyyy-MM-dd"
    bool operator==(const UpdateBhavCopyParams&) const = default;
};

struct GetBhavCopyPricesParams {
    QString exchange{};
    QString date{}; // "yyyy-MM-dd"
    int page = 1;
    int size = 20; // the server is always asked for 20
    bool operator==(const GetBhavCopyPricesParams&) const = default;
};

// The price-file requests. Every operation answers a value or a failure whose message is ready
// for display; a missing exchange or date is refused before any request (the exchange first).
// None retries: an upload or a feed update that timed out may still have been applied.
class BhavCopyRepository {
public:
    virtual ~BhavCopyRepository() = default;
    virtual QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams params) = 0;
    virtual QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams params) = 0;
    virtual QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams params) = 0;
    // The sample format's rows; fails when the reply holds none.
    virtual QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() = 0;
};

// The use cases: each one call into the repository it holds.
template <class T, class Params, auto Operation>
using BhavCopyUseCase = RepositoryUseCase<BhavCopyRepository, T, Params, Operation>;

using ImportBhavCopyUseCase =
    BhavCopyUseCase<BhavCopyImportResult, ImportBhavCopyParams, &BhavCopyRepository::importBhavCopy>;
using UpdateBhavCopyUseCase =
    BhavCopyUseCase<BhavCopyUpdateResult, UpdateBhavCopyParams, &BhavCopyRepository::updateBhavCopy>;
using GetBhavCopyPricesUseCase =
    BhavCopyUseCase<BhavCopyPricesResult, GetBhavCopyPricesParams, &BhavCopyRepository::getBhavCopyPrices>;

// Writes the sample rows as a CSV file: true once saved, false when the
// person cancelled the save (neither success nor failure), a failure with the writer's message.
using BhavCopySampleWriter = std::function<QCoro::Task<Result<bool>>(QList<BhavCopySampleRow>)>;

// The sample download: the rows fetched, then written. Its value is the message of a saved
// file, "Sample CSV downloaded.", or none when the save was cancelled.
class DownloadBhavCopySampleUseCase : public UseCase<std::optional<QString>, NoParams> {
public:
    DownloadBhavCopySampleUseCase(std::shared_ptr<BhavCopyRepository> repository, BhavCopySampleWriter writer);
    QCoro::Task<Result<std::optional<QString>>> operator()(NoParams) override;

private:
    std::shared_ptr<BhavCopyRepository> m_repository;
    BhavCopySampleWriter m_writer;
};

} // namespace brakenvale
