#pragma once

#include "core/errors/result.h"
#include "features/trades/domain/trade.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The filters of one read of today's executed trades (none: every one).
struct TodaysTradesQuery {
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<QString> client{};
    bool operator==(const TodaysTradesQuery&) const = default;
};

// Today's executed trades as the trades book reads them, for a screen that lists them beside
// the book: each reader holds a trades state of its own, and a read is one load carrying its
// filters (no unfiltered answer can come after it). The service registry makes a new reader each
// time one is asked for; a read outliving its reader fails.
class TodaysTradesReader {
public:
    virtual ~TodaysTradesReader() = default;
    virtual QCoro::Task<Result<QList<Trade>>> read(TodaysTradesQuery query) = 0;
};

} // namespace brakenvale
