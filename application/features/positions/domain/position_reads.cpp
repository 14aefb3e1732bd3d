#include "features/positions/domain/position_reads.h"

namespace brakenvale {

namespace {

constexpr int kOpenPositionPageSize = 100;
constexpr int kOpenPositionPages = 50;

} // namespace

QCoro::Task<Result<QList<NetPosition>>> readOpenPositionsOf(std::shared_ptr<PositionReads> reads,
                                                            std::optional<qint64> profileId, QString userName) {
    QList<NetPosition> out;
    if (!reads)
        co_return out;
    GetPositionsParams params;
    if (profileId && *profileId >= 1)
        params.profileId = profileId;
    else
        params.username = userName.trimmed();
    params.pageSize = kOpenPositionPageSize;
    params.status = QStringLiteral("OPEN");
    for (int page = 1; page <= kOpenPositionPages; ++page) {
        params.page = page;
        auto reading = reads->fetchPositions(params);
        const Result<PositionsPage> read = co_await reading;
        if (read.isFailure())
            co_return read.failure();
        for (const PositionRecord& record : read.value().records)
            if (record.status.trimmed().compare(u"OPEN", Qt::CaseInsensitive) == 0)
                out.append(PositionToNetPositionMapper::fromPositionRecord(record));
        if (read.value().records.size() < kOpenPositionPageSize)
            break;
    }
    co_return out;
}

} // namespace brakenvale
