#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"
#include "core/utils/decimal_amount.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

struct GetSettlementRootSummariesParams {
    QString search;                            // sent empty by the catalogue for now: the balance read needs no search
    std::optional<qint64> rootMasterProfileId; // sent only when above 0
    int pageNumber = 1;
    int pageSize = 20;
    bool operator==(const GetSettlementRootSummariesParams&) const = default;
};

// One root master's settlement summary row.
struct SettlementRootSummaryModel {
    qint64 rootMasterProfileId = 0;
    DecimalAmount currentBalance; // 0 when the row has none that reads
    bool operator==(const SettlementRootSummaryModel&) const = default;
};

struct SettlementRootSummaryPage {
    QList<SettlementRootSummaryModel> rows; // in reply order
    bool operator==(const SettlementRootSummaryPage&) const = default;
};

class SettlementRootSummaryRepository {
public:
    virtual ~SettlementRootSummaryRepository() = default;
    virtual QCoro::Task<Result<SettlementRootSummaryPage>>
    getRootSummaries(GetSettlementRootSummariesParams params) = 0;
};

class GetSettlementRootSummaries : public UseCase<SettlementRootSummaryPage, GetSettlementRootSummariesParams> {
public:
    explicit GetSettlementRootSummaries(std::shared_ptr<SettlementRootSummaryRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<SettlementRootSummaryPage>> operator()(GetSettlementRootSummariesParams params) override {
        auto reading = m_repository->getRootSummaries(std::move(params));
        co_return co_await reading;
    }

private:
    std::shared_ptr<SettlementRootSummaryRepository> m_repository;
};

} // namespace brakenvale
