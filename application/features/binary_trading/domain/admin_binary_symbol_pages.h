#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/binary_symbol_setting.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brakenvale::binary {

// One page of an exchange's administrator symbols as binary trading reads them, each under its
// record's id, with what the server said about the rest (none when it said nothing).
struct AdminBinarySymbolPage {
    QList<QPair<qint64, BinarySymbolSetting>> records{};
    std::optional<bool> hasNextPage{};
    std::optional<int> totalCount{};
};

// The administrators' symbol list of one exchange by page (no search, banned symbols left out),
// for the binary administration. A failure carries the server's message or a fallback.
class AdminBinarySymbolPages {
public:
    virtual ~AdminBinarySymbolPages() = default;
    virtual QCoro::Task<Result<AdminBinarySymbolPage>> symbolPage(QString exchangeId, int page, int pageSize) = 0;
};

} // namespace brakenvale::binary
