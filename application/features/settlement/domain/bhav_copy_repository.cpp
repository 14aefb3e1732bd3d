/*
 * Chains fetching the sample rows and handing them to a writer, stopping at the first failure and
 * passing it on unchanged.
 */
#include "features/settlement/domain/bhav_copy_repository.h"

namespace brakenvale {

DownloadBhavCopySampleUseCase::DownloadBhavCopySampleUseCase(std::shared_ptr<BhavCopyRepository> repository,
                                                             BhavCopySampleWriter writer)
    : m_repository(std::move(repository)), m_writer(std::move(writer)) {}

QCoro::Task<Result<std::optional<QString>>> DownloadBhavCopySampleUseCase::operator()(NoParams) {
    auto fetch = m_repository->getBhavCopySampleRows();
    const Result<QList<BhavCopySampleRow>> rows = co_await fetch;
    if (!rows)
        co_return rows.failure();
    // An empty std::function would throw when called, so it becomes a failure instead. The member
    // is read after an await, so this object must outlive the running task.
    if (!m_writer)
        co_return ServerFailure(QStringLiteral("Saving files is not available."));
    auto write = m_writer(rows.value());
    const Result<bool> saved = co_await write;
    if (!saved)
        co_return saved.failure();
    if (!saved.value())
        co_return std::optional<QString>();
    co_return std::optional<QString>(QStringLiteral("Sample CSV downloaded."));
}

} // namespace brakenvale
