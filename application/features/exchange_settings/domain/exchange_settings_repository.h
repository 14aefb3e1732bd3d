#pragma once

#include "core/errors/api_parser.h"
#include "core/utils/paged_list_result.h"
#include "features/exchange_settings/domain/exchange_settings_inputs.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace brakenvale::exchange_settings {

// Every request of exchange administration. Each operation answers an `ApiParser`: success with
// its value, failure with the text for the user (or none), exception with the caught error's
// text; it never throws. Checks that fail send nothing.
class ExchangeSettingsRepository {
public:
    virtual ~ExchangeSettingsRepository() = default;

    virtual QCoro::Task<ApiParser<ExchangeSettingsListResponse>>
    getExchangeSettings(int pageNumber = 1, int pageSize = 100, QString search = {}) = 0;
    virtual QCoro::Task<ApiParser<QString>> createExchange(ExchangeMarketScheduleInput schedule, QString name,
                                                           int sequence, QString type) = 0;
    virtual QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchange(qint64 exchangeId, ExchangeMarketScheduleInput schedule, QString name) = 0;
    virtual QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchangeMarketSchedule(qint64 exchangeId, ExchangeMarketScheduleInput schedule) = 0;
    virtual QCoro::Task<ApiParser<QString>> deleteExchange(qint64 exchangeId, QString remark) = 0;
    virtual QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
    batchUpdateExchangeSettings(QList<QJsonObject> items) = 0;

    virtual QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>> getExchangeSessionSlots(qint64 exchangeId) = 0;
    virtual QCoro::Task<ApiParser<ExchangeSessionSlot>> createExchangeSessionSlot(qint64 exchangeId,
                                                                                  ExchangeSessionSlotInput input) = 0;
    virtual QCoro::Task<ApiParser<ExchangeSessionSlot>> updateExchangeSessionSlot(ExchangeSessionSlotInput input,
                                                                                  qint64 slotId) = 0;
    virtual QCoro::Task<ApiParser<QString>> deleteExchangeSessionSlot(qint64 slotId) = 0;

    virtual QCoro::Task<ApiParser<QList<ExchangeHoliday>>> getExchangeHolidays(qint64 exchangeId,
                                                                               QString exchangeName) = 0;
    virtual QCoro::Task<ApiParser<QString>> createExchangeHoliday(qint64 exchangeId, QString name, QDateTime start,
                                                                  QDateTime end) = 0;
    virtual QCoro::Task<ApiParser<QString>> updateExchangeHoliday(qint64 holidayId, QString name, QDateTime start,
                                                                  QDateTime end) = 0;
    virtual QCoro::Task<ApiParser<QString>> deleteExchangeHoliday(qint64 holidayId) = 0;

    virtual QCoro::Task<ApiParser<QString>> createAdminSymbol(AdminSymbolCreateInput input) = 0;
    virtual QCoro::Task<ApiParser<QString>> deleteAdminSymbol(qint64 symbolId, QString remark) = 0;

    // 100 rows a page; no id for every exchange ("ALL"); the filter only when one is asked for.
    virtual QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>>
    getDefaultSymbols(QString exchange, std::optional<qint64> exchangeId, int pageNumber,
                      std::optional<bool> showInWatchlist) = 0;
    virtual QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
    bulkUpdateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId, QList<DefaultSymbolBulkUpdateItem> items) = 0;
    virtual QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>>
    updateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId, int sequence, bool showInWatchlist,
                                 qint64 symbolId) = 0;

    // Runs `written`, while `receiver` lives, each time a write of what lists the exchanges and
    // their symbols ended (an exchange created, edited, switched, reordered or deleted; a symbol
    // created or deleted), refused or not known ones too: whoever keeps a copy of those lists
    // reads them again.
    virtual void watchWrites(QObject* receiver, std::function<void()> written) = 0;
    // Runs `written`, while `receiver` lives, each time a write of an exchange's trading days and
    // hours ended (a session slot or a holiday created, edited or deleted), refused or not known
    // ones too: whoever shows an exchange's calendar reads it again. A repository that writes
    // none never runs it.
    virtual void watchScheduleWrites(QObject* receiver, std::function<void()> written) {
        (void)receiver;
        (void)written;
    }
};

} // namespace brakenvale::exchange_settings
