#pragma once

#include "core/errors/api_parser.h"
#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/exchange_settings/presentation/exchange_settings_state.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {
class SymbolMasterSource;
}

namespace brakenvale::exchange_settings {

class ExchangeSettingsRepository;
class SymbolLookupCacheClearer;

// The one state holder of the exchange settings page. Handlers overlap, except the default
// symbols' bulk updates, which run one after another in the order sent so that the busy flag
// ends with the last one. Every read of the exchange list takes a ticket of one generation: a
// reply that a newer list read superseded does not replace the records (its busy markers and
// messages still end). The holiday and default symbol loads, the symbol master's list and the
// Allow Trade symbol view keep generations of their own.
class ExchangeSettingsBloc
    : public Bloc<ExchangeSettingsState, LoadExchangeSettingsEvent, CreateExchangeEvent, UpdateExchangeEvent,
                  DeleteExchangeEvent, SubmitExchangeSettingsBatchEvent, SubmitExchangeSequenceUpdatesEvent,
                  CreateAdminSymbolEvent, DeleteAdminSymbolEvent, LoadMarketTimingsEvent,
                  UpdateMarketTimingFiltersEvent, LoadExchangeSessionSlotsEvent, CreateExchangeSessionSlotEvent,
                  UpdateExchangeSessionSlotEvent, DeleteExchangeSessionSlotEvent, LoadExchangeHolidaysEvent,
                  UpdateHolidayFiltersEvent, CreateExchangeHolidayEvent, UpdateExchangeHolidayEvent,
                  DeleteExchangeHolidayEvent, LoadDefaultSymbolsEvent, LoadNextDefaultSymbolsPageEvent,
                  UpdateDefaultSymbolWatchlistEvent, BulkUpdateDefaultSymbolWatchlistEvent,
                  SubmitDefaultSymbolSequenceUpdatesEvent, LoadAdminSymbolsEvent, LoadNextAdminSymbolsPageEvent,
                  OpenTradeDetailEvent, CloseTradeDetailEvent, SubmitTradeDetailEvent> {
    Q_OBJECT
public:
    using Emit = Emitter<ExchangeSettingsState>;

    // `symbolCache` may be null (nothing to empty); `symbols` may be null (no symbol master: its
    // list stays empty and the Allow Trade view reads nothing).
    ExchangeSettingsBloc(std::shared_ptr<ExchangeSettingsRepository> repository,
                         std::shared_ptr<SymbolLookupCacheClearer> symbolCache,
                         std::shared_ptr<symbol_settings::SymbolMasterSource> symbols = nullptr,
                         QObject* parent = nullptr);

    bool hasSymbolMaster() const { return m_symbols != nullptr; }
    // Saves one symbol's edit from the symbol dialog and answers whether it was saved; like
    // every write it reports through the state, and a save reads the symbol list again.
    QCoro::Task<bool> updateAdminSymbol(SymbolSetting edited);

private:
    QCoro::Task<> onLoadExchanges(LoadExchangeSettingsEvent event, Emit emit);
    QCoro::Task<> onCreateExchange(CreateExchangeEvent event, Emit emit);
    QCoro::Task<> onUpdateExchange(UpdateExchangeEvent event, Emit emit);
    QCoro::Task<> onDeleteExchange(DeleteExchangeEvent event, Emit emit);
    QCoro::Task<> runBatch(QList<QJsonObject> items, Emit emit);
    // The exchange list read again after a write: its rows (when no newer read began) and
    // `successText`, or `failureText`; `settle` then ends the write's busy marks either way.
    QCoro::Task<> reloadExchangeList(QString search, QString successText, QString failureText,
                                     std::function<void(ExchangeSettingsState&)> settle, Emit emit);
    QCoro::Task<> onCreateSymbol(CreateAdminSymbolEvent event, Emit emit);
    QCoro::Task<> onDeleteSymbol(DeleteAdminSymbolEvent event, Emit emit);

    QCoro::Task<> onLoadMarketTimings(LoadMarketTimingsEvent event, Emit emit);
    QCoro::Task<> fetchMarketTimings(std::optional<qint64> exchangeId, Emit emit);
    QCoro::Task<> fetchSessionSlots(qint64 exchangeId, Emit emit);
    // Shows a slot write's failure, or its success with the exchange's slots read again; `settle`
    // clears the busy mark.
    QCoro::Task<> settleSlotWrite(qint64 exchangeId, std::optional<QString> error, QString success,
                                  std::function<void(ExchangeSettingsState&)> settle, Emit emit);
    QCoro::Task<> onCreateSlot(CreateExchangeSessionSlotEvent event, Emit emit);
    QCoro::Task<> onUpdateSlot(UpdateExchangeSessionSlotEvent event, Emit emit);
    QCoro::Task<> onDeleteSlot(DeleteExchangeSessionSlotEvent event, Emit emit);

    QCoro::Task<> fetchHolidays(std::optional<qint64> exchangeId, Emit emit);
    QCoro::Task<> onCreateHoliday(CreateExchangeHolidayEvent event, Emit emit);
    QCoro::Task<> onUpdateHoliday(UpdateExchangeHolidayEvent event, Emit emit);
    QCoro::Task<> onDeleteHoliday(DeleteExchangeHolidayEvent event, Emit emit);
    // How a bulk holiday write words its outcome: a failure, a partial run ("%1 of %2: %3"), one
    // holiday's fallback when the server says nothing, and all of several done.
    struct HolidayBatchTexts {
        QString failed{};
        const char* partial;
        QString one{};
        QString all{};
        // What an earlier press did, told when the server gives its answer again: for the one
        // write, for all of several, and ("%1": the exchanges) for some of them.
        QString earlierOne{};
        QString earlierAll{};
        const char* earlierSome;
    };
    // Sends one write per id in order, stopping at the first that fails; `settle` clears the busy
    // flag; the holidays are read again unless nothing changed on the server. `exchangeOf` names
    // the exchange an id's write is for; `batch` is what every write of the batch sends.
    QCoro::Task<> runHolidayBatch(QList<qint64> ids, std::function<QCoro::Task<ApiParser<QString>>(qint64)> send,
                                  HolidayBatchTexts texts, std::function<QString(qint64)> exchangeOf, QString batch,
                                  std::function<void(ExchangeSettingsState&)> settle, Emit emit);

    QCoro::Task<> fetchDefaultSymbolsPage(QString exchange, int pageNumber, bool reset,
                                          std::optional<bool> filterArgument, Emit emit);
    QCoro::Task<> onUpdateWatchlist(UpdateDefaultSymbolWatchlistEvent event, Emit emit);
    QCoro::Task<> onBulkWatchlist(BulkUpdateDefaultSymbolWatchlistEvent event, Emit emit);
    QCoro::Task<> onSubmitSymbolSequence(SubmitDefaultSymbolSequenceUpdatesEvent event, Emit emit);
    // A bulk watchlist write of the default symbols: its answer, or none once it failed (the
    // failure shown as `failure` unless the server named one) or the holder closed.
    QCoro::Task<std::optional<DefaultSymbolWatchlistBulkUpdateResult>>
    sendWatchlistBulk(QString exchange, qint64 exchangeId, QList<DefaultSymbolSequenceUpdateItem> items,
                      QString failure, Emit emit);

    QCoro::Task<> fetchAdminSymbols(int page, Emit emit);
    QCoro::Task<> fetchTradeDetail(RequestTicket visit, bool quietly, Emit emit);
    QCoro::Task<> onSubmitTradeDetail(SubmitTradeDetailEvent event, Emit emit);

    void clearSymbolCache();

    std::shared_ptr<ExchangeSettingsRepository> m_repository;
    std::shared_ptr<SymbolLookupCacheClearer> m_symbolCache;
    std::shared_ptr<symbol_settings::SymbolMasterSource> m_symbols;
    RequestGeneration m_listReads{this};
    RequestGeneration m_listLoads{this}; // the page's own list loads, which settle `status`
    RequestGeneration m_timingReads{this};
    RequestGeneration m_holidayReads{this};
    // The ids a holiday batch had written when a later write of it met an outcome not known: the
    // same batch pressed again in that form tells them as that press's instead of writing them
    // again (their answers settled their keys, so a second write would be a new one).
    struct HolidayBatchDone {
        ActingForm::Weak form{};
        QString batch{};
        QSet<qint64> ids{};
    };
    std::optional<HolidayBatchDone> m_holidayBatchDone{};
    RequestGeneration m_symbolReads{this};
    RequestGeneration m_adminSymbolReads{this};
    bool m_adminSymbolsAsked = false;           // the symbol list was asked for, so a write reads it again
    RequestGeneration m_tradeDetailReads{this}; // one visit of the view; its quiet re-reads share it
};

} // namespace brakenvale::exchange_settings
