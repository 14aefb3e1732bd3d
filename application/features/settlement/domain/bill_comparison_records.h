#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/decimal_amount.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace brakenvale {

// One user's bill beside the settlement booked for them in a closed period. Amounts are exact;
// the three differences are the server's and are never worked out again here.
struct BillComparisonEntry {
    qint64 profileId = 0;
    QString username{};
    QString parentUsername{};
    QString rootMasterUsername{};
    DecimalAmount billTotal{};
    DecimalAmount billBrk{};
    DecimalAmount billNetTotal{};
    DecimalAmount settlementTotal{};
    DecimalAmount settlementBrk{};
    DecimalAmount settlementNetTotal{};
    DecimalAmount plDiff{};
    DecimalAmount brkDiff{};
    DecimalAmount netDiff{};
    // A difference sent but not readable as a number: it cannot be shown to agree.
    bool plDiffUnreadable = false;
    bool brkDiffUnreadable = false;
    bool netDiffUnreadable = false;

    // Snake-case keys first, the camel-case twin when the first is absent or null. A number is
    // read exactly, a text as plain decimal digits (blanks around it allowed; "1,234.50" is no
    // number); an amount that does not read is 0.
    static BillComparisonEntry fromJson(const QJsonObject& map);

    // |difference| ≥ 0.0001, or the difference did not read.
    bool isTotalMismatch() const;
    bool isBrokerageMismatch() const;
    bool isNetTotalMismatch() const;
    bool isAllGood() const { return !isTotalMismatch() && !isBrokerageMismatch() && !isNetTotalMismatch(); }
    // "ALL Good" or "Mismatch".
    QString comparisonType() const;

    bool operator==(const BillComparisonEntry&) const = default;
};

// Four decimals, half away from zero, no grouping: 1234.5 gives "1234.5000", 0 gives "0.0000".
QString billComparisonAmountText(const DecimalAmount& amount);

struct BillComparisonPageData {
    QList<BillComparisonEntry> rows{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 100;
    bool hasNextPage = false;
    bool operator==(const BillComparisonPageData&) const = default;
};

struct GetBillComparisonDataParams {
    qint64 settlementPeriodId = 0;
    int pageNumber = 1;
    int pageSize = 100; // always 100
    bool operator==(const GetBillComparisonDataParams&) const = default;
};

// The reply's page: "success" must be true and "data" an object ("records", "totalRecordCount"
// or "total_record_count", "pageNumber" falling back to the page asked for, "pageSize" to 100).
Result<BillComparisonPageData> readBillComparisonReply(const QJsonValue& body, int requestedPage);

class BillComparisonRepository {
public:
    virtual ~BillComparisonRepository() = default;
    virtual QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) = 0;
};

using GetBillComparisonData =
    RepositoryUseCase<BillComparisonRepository, BillComparisonPageData, GetBillComparisonDataParams,
                      &BillComparisonRepository::getBillComparison>;

} // namespace brakenvale
