#pragma once

#include "core/errors/result.h"
#include "features/users/domain/user_details.h"
#include "features/users/domain/user_details_repository.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

// A per-exchange setting of a user as the user may see it, read or written: the user's exchange
// allow first, then `records()` (started only once the allow is in), then `keep(rows, allow)`.
// Either failure is the outcome.
template <class Row, class Records, class Keep>
QCoro::Task<Result<QList<Row>>> readForAllowedExchanges(std::shared_ptr<UserDetailsRepository> details, QString userId,
                                                        Records records, Keep keep) {
    auto allowing = details->getExchangeAllow(std::move(userId));
    const Result<QList<UserDetailsExchangeAllowEntry>> allow = co_await allowing;
    if (allow.isFailure())
        co_return allow.failure();
    auto reading = records();
    const Result<QList<Row>> rows = co_await reading;
    if (rows.isFailure())
        co_return rows.failure();
    co_return keep(rows.value(), allow.value());
}

} // namespace brakenvale
