#include "features/operations/presentation/external_setting_bloc.h"

#include "core/network/acting_form.h"

#include <QSet>

namespace brakenvale::operations {

ExternalSettingBloc::ExternalSettingBloc(std::shared_ptr<ExternalSettingRepository> repository, QObject* parent)
    : Bloc(ExternalSettingState{}, parent), m_repository(std::move(repository)) {
    on<LoadExternalSettingDataEvent>(
        [this](LoadExternalSettingDataEvent event, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            m_selectedExchangeId = event.exchangeId;
            m_page = 1;
            emit(ExternalSettingState{.status = LoadStatus::loading});
            co_await fetchTradeLimitsPage(emit, false, 1);
        });
    on<LoadNextTradeLimitsPageEvent>(
        [this](LoadNextTradeLimitsPageEvent, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            const ExternalSettingState& current = state();
            // Only a plain loaded state (not a save's success) asks for the next page.
            if (current.status != LoadStatus::loaded || current.successMessage || !current.data ||
                m_selectedExchangeId.trimmed().isEmpty() || current.tradeLimitsPageLoading || !current.hasMore)
                co_return;
            const QList<ExternalSettingBulkOrder> existing = current.data->bulkOrders;
            m_page = current.page + 1;
            emitLoaded(emit, true);
            co_await fetchTradeLimitsPage(emit, true, m_page, existing);
        });
    on<UpdateVpnRestrictionEvent>([this](UpdateVpnRestrictionEvent event, Emitter<ExternalSettingState> emit) {
        if (m_data) {
            if (event.master)
                m_data->vpnRestriction.masterRestriction = *event.master;
            if (event.client)
                m_data->vpnRestriction.clientRestriction = *event.client;
        }
        emitLoaded(emit);
    });
    on<SubmitTradeLimitsUpdateEvent>(
        [this](SubmitTradeLimitsUpdateEvent event, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            if (!m_data || event.selectedIds.isEmpty())
                co_return;
            const QSet<QString> ids(event.selectedIds.begin(), event.selectedIds.end());
            QList<ExternalSettingBulkOrder> rows;
            for (const ExternalSettingBulkOrder& row : m_data->bulkOrders)
                if (ids.contains(row.id))
                    rows.append(row);
            if (rows.size() != event.selectedIds.size()) {
                emitError(emit, QStringLiteral("Could not resolve selected rows. Try reloading the list."));
                co_return;
            }
            emit(ExternalSettingState{.status = LoadStatus::loading});
            auto saving = m_repository->putTradeLimitRows(rows, event.percentage);
            const Result<Unit> saved = co_await saving;
            if (!emit.isActive())
                co_return;
            if (saved.isFailure()) {
                emitError(emit, saved.failure().message());
                co_return;
            }
            // Saved again after an outcome not known, the answer is the earlier press's save.
            const bool earlier = ActingForm::answeredEarlierPress(emit.form());
            m_page = 1;
            co_await fetchTradeLimitsPage(emit, false, 1);
            if (emit.isActive() && m_data)
                emitSuccess(emit, QStringLiteral("Trade SL/Limit saved."), earlier,
                            QStringLiteral("saved this trade SL/limit"));
        });
    on<LoadSpotIndexFiltersEvent>(
        [this](LoadSpotIndexFiltersEvent, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            if (!m_spotIndexExchanges.isEmpty()) {
                emitLoaded(emit);
                co_return;
            }
            m_spotIndexFiltersLoading = true;
            emitLoaded(emit);
            auto reading = m_repository->getSpotIndexExchanges();
            const Result<QStringList> names = co_await reading;
            if (!emit.isActive())
                co_return;
            m_spotIndexFiltersLoading = false;
            if (names.isFailure()) {
                emitError(emit, names.failure().message());
                co_return;
            }
            m_spotIndexExchanges = names.value();
            emitLoaded(emit);
        });
    on<SpotIndexExchangeChangedEvent>(
        [this](SpotIndexExchangeChangedEvent event, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            m_spotIndexExchange = event.exchange;
            m_pendingSpotIndexSymbols.clear();
            m_spotIndexSymbolOptions.clear();
            const QString name = event.exchange.value_or(QString());
            if (name.trimmed().isEmpty()) {
                m_symbolLoads.voidAll();
                m_spotIndexFiltersLoading = false;
                emitLoaded(emit);
                co_return;
            }
            const RequestTicket ticket = m_symbolLoads.begin();
            m_spotIndexFiltersLoading = true;
            emitLoaded(emit);
            auto reading = m_repository->getSpotIndexSymbols(name);
            const Result<QList<SymbolFilterOption>> symbols = co_await reading;
            if (!emit.isActive() || !ticket.isCurrent())
                co_return;
            m_spotIndexFiltersLoading = false;
            if (symbols.isFailure()) {
                emitError(emit, symbols.failure().message());
                co_return;
            }
            m_spotIndexSymbolOptions = symbols.value();
            emitLoaded(emit);
        });
    on<SpotIndexSymbolsChangedEvent>([this](SpotIndexSymbolsChangedEvent event, Emitter<ExternalSettingState> emit) {
        m_pendingSpotIndexSymbols = event.labels;
        emitLoaded(emit);
    });
    on<RemoveSpotIndexEntryEvent>(
        [this](RemoveSpotIndexEntryEvent event, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            if (!m_data)
                co_return;
            const QList<SpotIndexEntry> remembered = m_data->spotIndexEntries;
            m_data->spotIndexEntries.removeIf(
                [&](const SpotIndexEntry& entry) { return entry.symbolId == event.symbolId; });
            co_await persistSpotIndexSelection(emit, QStringLiteral("Symbol removed from Spot Index."),
                                               QStringLiteral("removed this symbol from Spot Index"), false, remembered,
                                               true);
        });
    on<SubmitSpotIndexUpdateEvent>(
        [this](SubmitSpotIndexUpdateEvent, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            if (!m_data)
                co_return;
            m_data->spotIndexEntries =
                mergePendingSpotIndexSymbols(m_data->spotIndexEntries, m_spotIndexSymbolOptions,
                                             m_pendingSpotIndexSymbols, m_spotIndexExchange.value_or(QString()));
            co_await persistSpotIndexSelection(emit, QStringLiteral("Spot Index selection saved."),
                                               QStringLiteral("saved this Spot Index selection"), true, {}, false);
        });
    on<SubmitVpnRestrictionEvent>(
        [this](SubmitVpnRestrictionEvent, Emitter<ExternalSettingState> emit) -> QCoro::Task<> {
            if (!m_data)
                co_return;
            emit(ExternalSettingState{.status = LoadStatus::loading});
            const ExternalSettingVpn flags = m_data->vpnRestriction;
            auto saving = m_repository->putVpnRestriction(flags.clientRestriction, flags.masterRestriction);
            const Result<ExternalSettingVpn> saved = co_await saving;
            if (!emit.isActive())
                co_return;
            if (saved.isFailure()) {
                emitError(emit, saved.failure().message());
                co_return;
            }
            if (m_data)
                m_data->vpnRestriction = saved.value();
            emitSuccess(emit, QStringLiteral("VPN restriction updated."), ActingForm::answeredEarlierPress(emit.form()),
                        QStringLiteral("updated this VPN restriction"));
        });
}

QCoro::Task<> ExternalSettingBloc::fetchTradeLimitsPage(Emitter<ExternalSettingState> emit, bool append, int page,
                                                        QList<ExternalSettingBulkOrder> existingOrders) {
    const RequestTicket ticket = m_pageLoads.begin();
    auto loading = m_repository->loadExternalSettingData(m_selectedExchangeId, page);
    const Result<ExternalSettingLoadResult> loaded = co_await loading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (loaded.isFailure()) {
        emitError(emit, loaded.failure().message());
        co_return;
    }
    const ExternalSettingLoadResult& result = loaded.value();
    m_exchangeOptions = result.exchangeOptions;
    m_page = result.page;
    m_hasMore = result.hasMore;
    ExternalSettingData data = result.data;
    if (append)
        data.bulkOrders = appendExternalSettingRows(existingOrders, result.data.bulkOrders);
    m_data = data;
    emitLoaded(emit);
}

QCoro::Task<> ExternalSettingBloc::persistSpotIndexSelection(Emitter<ExternalSettingState> emit, QString successMessage,
                                                             QString earlierDeed, bool clearPendingOnSuccess,
                                                             QList<SpotIndexEntry> restoreOnFailure, bool restore) {
    if (!m_data)
        co_return;
    const QList<qint64> ids = spotIndexSymbolIdsToSave(m_data->spotIndexEntries);
    emit(ExternalSettingState{.status = LoadStatus::loading});
    auto saving = m_repository->putSpotIndexSelection(ids);
    const Result<QList<SpotIndexEntry>> saved = co_await saving;
    if (!emit.isActive())
        co_return;
    if (saved.isFailure()) {
        if (restore && m_data)
            m_data->spotIndexEntries = restoreOnFailure;
        emitError(emit, saved.failure().message());
        co_return;
    }
    if (clearPendingOnSuccess)
        m_pendingSpotIndexSymbols.clear();
    if (m_data)
        m_data->spotIndexEntries = saved.value();
    emitSuccess(emit, successMessage, ActingForm::answeredEarlierPress(emit.form()), earlierDeed);
}

ExternalSettingState ExternalSettingBloc::tradeListState(LoadStatus status) const {
    return ExternalSettingState{.status = status,
                                .data = m_data,
                                .exchangeOptions = m_exchangeOptions,
                                .selectedExchangeId = m_selectedExchangeId,
                                .page = m_page,
                                .hasMore = m_hasMore};
}

void ExternalSettingBloc::emitLoaded(const Emitter<ExternalSettingState>& emit, bool tradeLimitsPageLoading) {
    if (!m_data)
        return;
    ExternalSettingState loaded = tradeListState(LoadStatus::loaded);
    loaded.tradeLimitsPageLoading = tradeLimitsPageLoading;
    loaded.spotIndexExchanges = m_spotIndexExchanges;
    loaded.spotIndexSymbolOptions = m_spotIndexSymbolOptions;
    loaded.spotIndexExchange = m_spotIndexExchange;
    loaded.pendingSpotIndexSymbols = m_pendingSpotIndexSymbols;
    loaded.spotIndexFiltersLoading = m_spotIndexFiltersLoading;
    emit(loaded);
}

void ExternalSettingBloc::emitError(const Emitter<ExternalSettingState>& emit, const QString& message) {
    ExternalSettingState failed = tradeListState(LoadStatus::failure);
    failed.errorMessage = message;
    emit(failed);
}

void ExternalSettingBloc::emitSuccess(const Emitter<ExternalSettingState>& emit, const QString& message, bool earlier,
                                      const QString& earlierDeed) {
    if (!m_data)
        return;
    ExternalSettingState saved = tradeListState(LoadStatus::loaded);
    saved.successMessage = ActingForm::toldOfAnswer(earlier, message, earlierDeed);
    saved.byEarlierPress = earlier;
    emit(saved);
}

} // namespace brakenvale::operations
