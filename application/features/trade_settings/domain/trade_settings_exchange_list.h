#pragma once

#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QHash>

namespace brakenvale::trade_settings {

// Every exchange-level trade setting at once, as the user settings tabs (trade margin, brokerage,
// equity) read them.
struct TradeSettingsExchangeList {
    static constexpr int kPageSize = 100;
    static constexpr int kPageCeiling = 50;

    // Every exchange-level setting, read in pages of 100 one after another: a page of fewer than
    // 100, an empty page or a page with nothing new ends the read, and at most 50 pages are
    // read. A failed page fails the read with its message ("Failed to fetch trade settings."
    // when it has none), so no tab goes on with part of the list.
    static QCoro::Task<Result<QList<TradeSetting>>> fetchAllTradeSettings(std::shared_ptr<GetTradeSettings> pages);

    // Exchange id (1 or more) to its trimmed name; a later named setting replaces an earlier
    // name, and an exchange without a name ("" or "-") is named by its id only until one comes.
    static QHash<int, QString> exchangeNamesById(const QList<TradeSetting>& settings);
};

} // namespace brakenvale::trade_settings
