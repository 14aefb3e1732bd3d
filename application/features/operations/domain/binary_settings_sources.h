#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/admin_binary_symbol_pages.h"
#include "features/binary_trading/domain/binary_price_steer.h"
#include "features/binary_trading/domain/binary_symbol_setting.h"

#include <QCoroTask>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

namespace brakenvale::operations {

// One exchange settings record as the binary settings read it.
struct BinarySettingsExchangeRecord {
    qint64 id = 0;
    QString name{};
    bool isActive = false;
    bool isDeleted = false;
    bool isBinaryTrade = false;
    bool operator==(const BinarySettingsExchangeRecord&) const = default;
};

struct BinarySettingsExchangePage {
    QList<BinarySettingsExchangeRecord> records{};
    std::optional<int> totalCount{};
};

// One page of an exchange's administrator symbols (banned ones left out), each under its record id.
using BinarySettingsSymbolPage = binary::AdminBinarySymbolPage;

// Where the binary settings holder reads: the price steers, the exchange settings pages and an
// exchange's administrator symbols by page. Failures carry the text to show.
struct BinarySettingsSources {
    std::function<QCoro::Task<Result<QList<binary::BinaryPriceSteer>>>()> priceSteers;
    std::function<QCoro::Task<Result<BinarySettingsExchangePage>>(int page, int pageSize)> exchangePage;
    std::function<QCoro::Task<Result<BinarySettingsSymbolPage>>(QString exchangeId, int page, int pageSize)> symbolPage;
};

} // namespace brakenvale::operations
