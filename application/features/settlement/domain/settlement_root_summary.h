#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/utils/decimal_amount.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

struct GetSettlementRootSummariesParams {
    QString search{}; // sent empty by the catalogue for now: the balance read needs no search
    std::optional<qint64> rootMasterProfileId{}; // sent only when above 0
    int pageNumber = 1;
    int pageSize = 20;
    bool operator==(const GetSettlementRootSummariesParams&) const = default;
};

// One root master's settlement summary row. Every amount is exact; one that does not read is 0.
struct SettlementRootSummaryModel {
    qint64 rootMasterProfileId = 0; // the nested "root_master" id before the top-level one
    DecimalAmount currentBalance{};
    QString username{};
    DecimalAmount bookAmount{};
    DecimalAmount collected{}; // "total_received", then "collected", then "received"
    DecimalAmount paid{};      // "total_send", then "paid"
    DecimalAmount received{};  // "received", else what `collected` read
    DecimalAmount pending{};
    DecimalAmount remaining{};
    DecimalAmount openingBalance{};
    QString direction{};
    QString status{};
    bool recognized = false;

    static SettlementRootSummaryModel fromJson(const QJsonObject& map);
    bool operator==(const SettlementRootSummaryModel&) const = default;
};

// The page's totals: read but not shown; all 0 without a totals object.
struct SettlementRootSummaryTotals {
    DecimalAmount collected{};
    DecimalAmount paid{};
    DecimalAmount received{};
    DecimalAmount net{};
    DecimalAmount toCollect{};
    DecimalAmount toPay{};
    bool operator==(const SettlementRootSummaryTotals&) const = default;
};

struct SettlementRootSummaryPage {
    QList<SettlementRootSummaryModel> rows{}; // in reply order
    SettlementRootSummaryTotals totals{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 20;
    bool hasNextPage = false;
    bool operator==(const SettlementRootSummaryPage&) const = default;
};

// A page reply: "success" must be true and "data" carry "rows" ("totals", the record count under
// "totalRecordCount", "total_record_count" or "total_count", the page falling back to the one
// asked for, "hasNextPage" only when it is the boolean true).
Result<SettlementRootSummaryPage> readSettlementRootSummaryPage(const QJsonValue& reply,
                                                                const GetSettlementRootSummariesParams& asked = {});

// Recognizing the settlement cash books of a closed period, for one root master (sent only when
// above 0) or for all; the remark is sent trimmed. Not idempotent: nothing retries it.
struct RecognizeSettlementBooksParams {
    qint64 settlementPeriodId = 0;
    QString remark{};
    std::optional<qint64> rootMasterProfileId{};
    QJsonObject toJson() const;
    bool operator==(const RecognizeSettlementBooksParams&) const = default;
};

// "success" true: the server's message or "Settlement cash books recognized."; otherwise the
// server's message or "Failed to recognize settlement cash books.".
Result<QString> readRecognizeSettlementBooksReply(const QJsonValue& reply);

class SettlementBooksRecognizer {
public:
    virtual ~SettlementBooksRecognizer() = default;
    virtual QCoro::Task<Result<QString>> recognizeSettlementBooks(RecognizeSettlementBooksParams params) = 0;
};

using RecognizeSettlementBooks = RepositoryUseCase<SettlementBooksRecognizer, QString, RecognizeSettlementBooksParams,
                                                   &SettlementBooksRecognizer::recognizeSettlementBooks>;

class SettlementRootSummaryRepository {
public:
    virtual ~SettlementRootSummaryRepository() = default;
    virtual QCoro::Task<Result<SettlementRootSummaryPage>>
    getRootSummaries(GetSettlementRootSummariesParams params) = 0;
};

using GetSettlementRootSummaries =
    RepositoryUseCase<SettlementRootSummaryRepository, SettlementRootSummaryPage, GetSettlementRootSummariesParams,
                      &SettlementRootSummaryRepository::getRootSummaries>;

} // namespace brakenvale
