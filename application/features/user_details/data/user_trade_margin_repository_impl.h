#pragma once

#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/user_details/domain/user_trade_margin_repository.h"

#include <functional>
#include <memory>

namespace brakenvale {

class UserDetailsRepository;

// An exchange's symbols from the symbol catalogue (all of them, open or not), read page by page
// while the caller's `stillWanted` (asked after every page) answers true.
using TradeMarginExchangeSymbols = std::function<QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>(
    qint64 exchangeId, QString exchangeName, std::function<bool()> stillWanted)>;

// The trade margin rows of one user from the user's and the parent's details (through the one
// details reader, so one load costs at most one read per user), every administrator exchange
// setting (read in full on each call) and the exchange's catalogue. Every allowed exchange shows,
// equity exchanges too (the equity tab keeps their interest and per-crore brokerage). The save is
// one PATCH of the user's "trade_settings".
class UserTradeMarginRepositoryImpl final : public UserTradeMarginRepository {
public:
    UserTradeMarginRepositoryImpl(std::shared_ptr<UserDetailsRepository> details,
                                  std::shared_ptr<trade_settings::GetTradeSettings> tradeSettings,
                                  TradeMarginExchangeSymbols symbols)
        : m_details(std::move(details)), m_tradeSettings(std::move(tradeSettings)), m_symbols(std::move(symbols)) {}

    QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams params) override;
    QCoro::Task<Result<QList<UserTradeMargin>>> readUserTradeMargins(GetUserTradeMarginParams params,
                                                                     std::function<bool()> stillWanted) override;
    QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString userId) override;
    QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams params) override;

private:
    struct Sources {
        QList<trade_settings::TradeSetting> settings{};
        QList<UserDetailsTradeSettingEntry> entries{}; // the user's rows of the allowed exchanges
        QList<UserDetailsTradeSettingEntry> adminEntries{};
        QList<UserDetailsTradeSettingEntry> parentEntries{};
    };
    QCoro::Task<Result<Sources>> readSources(QString userId, bool withParent);

    std::shared_ptr<UserDetailsRepository> m_details;
    std::shared_ptr<trade_settings::GetTradeSettings> m_tradeSettings;
    TradeMarginExchangeSymbols m_symbols;
};

} // namespace brakenvale
