/*
 * Declares the request-backed form of the exchange settings repository, with coroutines for
 * exchanges, session slots, holidays and symbols that each resolve to an ApiParser around a typed
 * result. The request layer and the endpoints are borrowed by reference at construction and serve
 * the whole life of the object. Callbacks registered through the two watch methods belong to two
 * separate shared lists, one for writes in general and one for schedule writes.
 */
#pragma once

#include "core/utils/write_watchers.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale {
// Forward declarations are enough here because the class holds references to these two; code that
// calls into them needs the full definitions.
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

// The exchange administration requests over the request layer; it keeps only who watches its
// writes.
class ExchangeSettingsRepositoryImpl final : public ExchangeSettingsRepository {
public:
    // Binds both references without copying, so the two objects must outlive this repository and
    // any coroutine that still uses them.
    ExchangeSettingsRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    // Arguments are taken by value here and in the coroutines below, so the coroutine frame owns
    // them: a reference to a caller's temporary would dangle once the coroutine suspends.
    QCoro::Task<ApiParser<ExchangeSettingsListResponse>> getExchangeSettings(int pageNumber, int pageSize,
                                                                             QString search) override;
    QCoro::Task<ApiParser<QString>> createExchange(ExchangeMarketScheduleInput schedule, QString name, int sequence,
                                                   QString type) override;
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchange(qint64 exchangeId, ExchangeMarketScheduleInput schedule, QString name) override;
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchangeMarketSchedule(qint64 exchangeId, ExchangeMarketScheduleInput schedule) override;
    QCoro::Task<ApiParser<QString>> deleteExchange(qint64 exchangeId, QString remark) override;
    QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
    batchUpdateExchangeSettings(QList<QJsonObject> items) override;
    QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>> getExchangeSessionSlots(qint64 exchangeId) override;
    QCoro::Task<ApiParser<ExchangeSessionSlot>> createExchangeSessionSlot(qint64 exchangeId,
                                                                          ExchangeSessionSlotInput input) override;
    QCoro::Task<ApiParser<ExchangeSessionSlot>> updateExchangeSessionSlot(ExchangeSessionSlotInput input,
                                                                          qint64 slotId) override;
    QCoro::Task<ApiParser<QString>> deleteExchangeSessionSlot(qint64 slotId) override;
    QCoro::Task<ApiParser<QList<ExchangeHoliday>>> getExchangeHolidays(qint64 exchangeId,
                                                                       QString exchangeName) override;
    QCoro::Task<ApiParser<QString>> createExchangeHoliday(qint64 exchangeId, QString name, QDateTime start,
                                                          QDateTime end) override;
    QCoro::Task<ApiParser<QString>> updateExchangeHoliday(qint64 holidayId, QString name, QDateTime start,
                                                          QDateTime end) override;
    QCoro::Task<ApiParser<QString>> deleteExchangeHoliday(qint64 holidayId) override;
    QCoro::Task<ApiParser<QString>> createAdminSymbol(AdminSymbolCreateInput input) override;
    QCoro::Task<ApiParser<QString>> deleteAdminSymbol(qint64 symbolId, QString remark) override;
    // An empty optional differs from a value here: an empty showInWatchlist states no preference,
    // while false is a definite one.
    QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>>
    getDefaultSymbols(QString exchange, std::optional<qint64> exchangeId, int pageNumber,
                      std::optional<bool> showInWatchlist) override;
    QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
    bulkUpdateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId,
                                     QList<DefaultSymbolBulkUpdateItem> items) override;
    QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>>
    updateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId, int sequence, bool showInWatchlist,
                                 qint64 symbolId) override;
    // The callback takes no arguments, so a watcher learns that something was written but not
    // what, and has to fetch any detail itself.
    void watchWrites(QObject* receiver, std::function<void()> written) override;
    void watchScheduleWrites(QObject* receiver, std::function<void()> written) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    // Held by every write while it runs, so that one ending after the repository went still
    // tells the watchers left.
    std::shared_ptr<WriteWatchers> m_watchers = std::make_shared<WriteWatchers>();
    // A separate object from m_watchers: telling one list does not by itself tell the other, so a
    // write that concerns both must hold and tell both.
    std::shared_ptr<WriteWatchers> m_scheduleWatchers = std::make_shared<WriteWatchers>();
};

} // namespace brakenvale::exchange_settings
