#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/paged_list_result.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale::trade_settings {

struct GetTradeSettingsParams {
    int pageNumber = 1;
    int pageSize = 100;
    QString search{};
    bool operator==(const GetTradeSettingsParams&) const = default;
};

// The server reads symbol pages of 100 whatever `pageSize` says.
struct GetTradeSettingsSymbolsParams {
    int exchangeId = 0;
    int pageNumber = 1;
    int pageSize = 100;
    QString search{};
    bool operator==(const GetTradeSettingsSymbolsParams&) const = default;
};

// Whether a symbol page of 100 is the exchange's last: its next-page flag when it has one, else
// its total, else a short page.
bool isLastTradeSettingsSymbolPage(const PagedListResult<TradeSetting>& page, int pageNumber);

// The administrator's trade settings, a page at a time. A failed exchange page reads "Server
// error occurred"; a failed symbol page carries the reason ("Failed to fetch trade settings
// symbols (500).").
class TradeSettingsRepository {
public:
    virtual ~TradeSettingsRepository() = default;
    virtual QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int pageSize, QString search) = 0;
    virtual QCoro::Task<Result<PagedListResult<TradeSetting>>>
    getTradeSettingsSymbols(int exchangeId, int pageNumber, int pageSize, QString search) = 0;
    // The changes below fail with the server's reason, a leading "Exception: " removed.
    virtual QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
    updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds, QList<int> symbolIds) = 0;
    // One body to each symbol in order; the first refusal stops the rest (those before stay
    // saved). The value counts the symbols.
    virtual QCoro::Task<Result<TradeSettingsRowsSaved>> saveSymbolOverrides(QJsonObject body, QList<int> symbolIds) = 0;
    // Each exchange's body in order, stopping at the first refusal; the value counts the exchanges.
    virtual QCoro::Task<Result<TradeSettingsRowsSaved>>
    saveEquityExchanges(QList<QPair<int, QJsonObject>> bodiesByExchangeId) = 0;

    // Runs `written` once each change above has ended, refused ones too (a refusal may come after
    // part of the change was stored), while `receiver` lives: whoever keeps a copy of the settings
    // reads them again.
    virtual void watchWrites(QObject* receiver, std::function<void()> written) = 0;
};

struct UpdateTradeSettingsParams {
    QList<int> exchangeIds{};
    QList<int> symbolIds{};
    TradeSettingsUpdatePayload payload{};
    bool operator==(const UpdateTradeSettingsParams&) const = default;
};

struct SaveTradeSettingsSymbolOverridesParams {
    QJsonObject body{};
    QList<int> symbolIds{};
    bool operator==(const SaveTradeSettingsSymbolOverridesParams&) const = default;
};

// One page of exchange-level settings.
inline QCoro::Task<Result<QList<TradeSetting>>> readTradeSettingsPage(TradeSettingsRepository& repository,
                                                                      GetTradeSettingsParams params) {
    return repository.getTradeSettings(params.pageNumber, params.pageSize, std::move(params.search));
}
using GetTradeSettings =
    RepositoryCallUseCase<TradeSettingsRepository, QList<TradeSetting>, GetTradeSettingsParams, &readTradeSettingsPage>;

// One page of one exchange's symbol-level settings.
inline QCoro::Task<Result<PagedListResult<TradeSetting>>>
readTradeSettingsSymbolsPage(TradeSettingsRepository& repository, GetTradeSettingsSymbolsParams params) {
    return repository.getTradeSettingsSymbols(params.exchangeId, params.pageNumber, params.pageSize,
                                              std::move(params.search));
}
using GetTradeSettingsSymbols = RepositoryCallUseCase<TradeSettingsRepository, PagedListResult<TradeSetting>,
                                                      GetTradeSettingsSymbolsParams, &readTradeSettingsSymbolsPage>;

inline QCoro::Task<Result<TradeSettingsBulkUpdateResult>> sendTradeSettingsUpdate(TradeSettingsRepository& repository,
                                                                                  UpdateTradeSettingsParams params) {
    return repository.updateTradeSettings(std::move(params.payload), std::move(params.exchangeIds),
                                          std::move(params.symbolIds));
}
using UpdateTradeSettings = RepositoryCallUseCase<TradeSettingsRepository, TradeSettingsBulkUpdateResult,
                                                  UpdateTradeSettingsParams, &sendTradeSettingsUpdate>;

inline QCoro::Task<Result<TradeSettingsRowsSaved>> sendSymbolOverrides(TradeSettingsRepository& repository,
                                                                       SaveTradeSettingsSymbolOverridesParams params) {
    return repository.saveSymbolOverrides(std::move(params.body), std::move(params.symbolIds));
}
using SaveTradeSettingsSymbolOverrides =
    RepositoryCallUseCase<TradeSettingsRepository, TradeSettingsRowsSaved, SaveTradeSettingsSymbolOverridesParams,
                          &sendSymbolOverrides>;

using SaveEquityExchangeTradeSettings =
    RepositoryUseCase<TradeSettingsRepository, TradeSettingsRowsSaved, QList<QPair<int, QJsonObject>>,
                      &TradeSettingsRepository::saveEquityExchanges>;

// Every symbol-level setting of one exchange, read page after page (100 a page, no search) from
// page 1. The read ends at the page the server calls the last (its next-page flag, else its
// total, else a short page), at a page that brings no symbol not read before, or after
// `kPageCeiling` pages. A failed page fails the whole read with that page's message: a caller
// that saves the symbols must never go on with part of an exchange.
class GetAllTradeSettingsSymbols : public UseCase<QList<TradeSetting>, int> {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kPageCeiling = 50;

    explicit GetAllTradeSettingsSymbols(std::shared_ptr<GetTradeSettingsSymbols> pages) : m_pages(std::move(pages)) {}
    QCoro::Task<Result<QList<TradeSetting>>> operator()(int exchangeId) override;
    // As above; asked after every page, a false `stillWanted` (its caller closed) ends the read
    // with what it has, which that caller no longer uses.
    QCoro::Task<Result<QList<TradeSetting>>> read(int exchangeId, std::function<bool()> stillWanted);

private:
    std::shared_ptr<GetTradeSettingsSymbols> m_pages;
};

} // namespace brakenvale::trade_settings

namespace brakenvale {

using trade_settings::GetAllTradeSettingsSymbols;
using trade_settings::GetTradeSettings;
using trade_settings::GetTradeSettingsParams;
using trade_settings::GetTradeSettingsSymbols;
using trade_settings::GetTradeSettingsSymbolsParams;
using trade_settings::SaveEquityExchangeTradeSettings;
using trade_settings::SaveTradeSettingsSymbolOverrides;
using trade_settings::TradeSettingsRepository;
using trade_settings::UpdateTradeSettings;

} // namespace brakenvale
