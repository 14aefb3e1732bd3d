#pragma once

#include "core/state/load_states.h"
#include "features/exchange_settings/domain/exchange_settings_inputs.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace brakenvale::exchange_settings {

// The one state of the exchange settings page. `symbolCreateSucceeded` and
// `symbolDeleteSucceeded` are true in exactly the one state that reports the write: the holder
// resets them in every other emission. The Add Symbol tab's list of the symbol master
// (`adminSymbols…`) is read page by page for the exchange and search of its newest first page;
// the Allow Trade tab's view of one exchange's symbols (`tradeDetail…`) counts in
// `tradeDetailReads` the reads it applied, so the tab ticks every symbol of each one.
struct ExchangeSettingsState {
    LoadStatus status = LoadStatus::initial;
    QList<ExchangeSettingApiRecord> exchangeRecords{};
    QList<DefaultSymbol> defaultSymbols{};
    QList<ExchangeMarketTiming> marketTimings{};
    std::optional<qint64> marketTimingExchangeId{};
    bool marketTimingsLoading = false;
    QList<ExchangeHoliday> holidays{};
    std::optional<qint64> holidayExchangeId{};
    bool holidaysLoading = false;
    bool holidaySubmitting = false;
    std::optional<qint64> holidayDeletingId{};
    // The latest holiday write told was, for some or all of its exchanges, an earlier press's
    // (the server gave that press's answer again): its message says so.
    bool holidayByEarlierPress = false;
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool batchSubmitting = false;
    bool createExchangeSubmitting = false;
    bool createSymbolSubmitting = false;
    bool symbolCreateSucceeded = false;
    bool symbolDeleteSucceeded = false;
    std::optional<qint64> symbolDeletingId{};
    std::optional<qint64> defaultSymbolWatchlistUpdatingId{};
    bool defaultSymbolWatchlistBulkUpdating = false;
    std::optional<QString> defaultSymbolsExchange{};
    int defaultSymbolsPageNumber = 1;
    bool defaultSymbolsHasNextPage = false;
    bool defaultSymbolsLoading = false;
    bool defaultSymbolsLoadingMore = false;
    std::optional<int> defaultSymbolsTotalRecordCount{};
    std::optional<bool> defaultSymbolsShowInWatchlistFilter{}; // true or absent
    std::optional<qint64> marketTimingStatusUpdatingId{};
    std::optional<qint64> exchangeUpdatingId{};
    std::optional<qint64> exchangeDeletingId{};
    QList<ExchangeSessionSlot> sessionSlots{};
    std::optional<qint64> sessionSlotsExchangeId{};
    bool sessionSlotsLoading = false;
    bool sessionSlotCreating = false;
    std::optional<qint64> sessionSlotUpdatingId{};
    std::optional<qint64> sessionSlotDeletingId{};
    QMap<qint64, QList<ExchangeSessionSlot>> marketTimingSessionSlotsByExchangeId{};
    std::optional<QString> warningMessage{}; // a write that went through in part
    QList<SymbolSetting> adminSymbols{};
    std::optional<qint64> adminSymbolsExchangeId{};
    QString adminSymbolsSearch{};
    int adminSymbolsPage = 1;
    bool adminSymbolsHasNext = false;
    std::optional<int> adminSymbolsTotal{};
    bool adminSymbolsLoading = false;
    bool adminSymbolsLoadingMore = false;
    std::optional<qint64> symbolUpdatingId{};
    std::optional<QString> tradeDetailExchange{};
    std::optional<qint64> tradeDetailExchangeId{};
    QList<SymbolSetting> tradeDetailSymbols{};
    bool tradeDetailLoading = false;
    bool tradeDetailSaving = false;
    int tradeDetailReads = 0;

    bool operator==(const ExchangeSettingsState&) const = default;
};

// The events, with their fields in order.
struct LoadExchangeSettingsEvent {
    QString search{};
    int pageSize = 100;
};
struct CreateExchangeEvent {
    QString name{};
    QString type{};
    int sequence = 0;
    QString search{};
    ExchangeMarketScheduleInput schedule{};
};
struct UpdateExchangeEvent {
    qint64 exchangeId = 0;
    QString name{};
    ExchangeMarketScheduleInput schedule{};
    QString search{};
};
struct DeleteExchangeEvent {
    qint64 exchangeId = 0;
    QString remark{};
    QString search{};
};
struct SubmitExchangeSettingsBatchEvent {
    QList<QJsonObject> items{};
};
struct SubmitExchangeSequenceUpdatesEvent {
    QList<ExchangeSequenceUpdateItem> items{};
};
struct CreateAdminSymbolEvent {
    AdminSymbolCreateInput input{};
};
struct DeleteAdminSymbolEvent {
    qint64 symbolId = 0;
    QString remark{};
};
struct LoadMarketTimingsEvent {
    std::optional<ExchangeMarketTiming> row{};
    std::optional<bool> isActive{};
};
struct UpdateMarketTimingFiltersEvent {
    std::optional<qint64> exchangeId{};
};
struct LoadExchangeSessionSlotsEvent {
    qint64 exchangeId = 0;
};
struct CreateExchangeSessionSlotEvent {
    qint64 exchangeId = 0;
    ExchangeSessionSlotInput input{};
};
struct UpdateExchangeSessionSlotEvent {
    qint64 exchangeId = 0;
    qint64 slotId = 0;
    ExchangeSessionSlotInput input{};
};
struct DeleteExchangeSessionSlotEvent {
    qint64 exchangeId = 0;
    qint64 slotId = 0;
};
struct LoadExchangeHolidaysEvent {};
struct UpdateHolidayFiltersEvent {
    std::optional<qint64> exchangeId{};
};
// Start and end are India-time moments (see `holiday_time`).
struct CreateExchangeHolidayEvent {
    QList<qint64> exchangeIds{};
    QString name{};
    QDateTime start{};
    QDateTime end{};
};
struct UpdateExchangeHolidayEvent {
    QList<qint64> holidayIds{};
    QString name{};
    QDateTime start{};
    QDateTime end{};
};
struct DeleteExchangeHolidayEvent {
    QList<qint64> holidayIds{};
};
struct LoadDefaultSymbolsEvent {
    QString exchange{};
    std::optional<bool> showInWatchlist{};
};
struct LoadNextDefaultSymbolsPageEvent {};
struct UpdateDefaultSymbolWatchlistEvent {
    qint64 exchangeId = 0;
    qint64 symbolId = 0;
    bool showInWatchlist = false;
    QString exchange{};
    int sequence = 0;
};
struct BulkUpdateDefaultSymbolWatchlistEvent {
    qint64 exchangeId = 0;
    QList<DefaultSymbolSequenceUpdateItem> items{};
    QString exchange{};
    bool reload = false;
};
// The first page of the symbol master's list (of every exchange without `exchangeId`).
struct LoadAdminSymbolsEvent {
    std::optional<qint64> exchangeId{};
    QString search{};
};
// The next page of the list the newest first page began.
struct LoadNextAdminSymbolsPageEvent {};
// Every symbol of the exchange named, in the Allow Trade tab's view.
struct OpenTradeDetailEvent {
    QString exchange{};
};
// Back to the exchanges: a reply for the view still on its way is dropped.
struct CloseTradeDetailEvent {};
// The trade attribute ("Full", "Close" or "Block") for the ticked symbols of the open view.
struct SubmitTradeDetailEvent {
    QString attribute{};
    QList<qint64> symbolIds{};
};
struct SubmitDefaultSymbolSequenceUpdatesEvent {
    qint64 exchangeId = 0;
    QString exchange{};
    QList<DefaultSymbolSequenceUpdateItem> items{};
};

} // namespace brakenvale::exchange_settings
