#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include "core/utils/json_readers.h"
#include "core/utils/map_concurrent.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

namespace {

using ExchangeState = ExchangeSettingsState;
using ExchangeEmit = Emitter<ExchangeSettingsState>;

// Every emission goes through here: the two one-shot flags are false unless the change sets them.
template <class F>
void exchangeApply(const ExchangeEmit& emit, F&& change) {
    emit.update([&change](ExchangeState s) {
        s.symbolCreateSucceeded = false;
        s.symbolDeleteSucceeded = false;
        change(s);
        return s;
    });
}

template <class T>
bool exchangeSucceeded(const ApiParser<T>& result) {
    return result.statusType == ApiResponseType::success && result.data.has_value();
}

// The exception text, else the message, else the handler's own text.
template <class T>
QString exchangeErrorText(const ApiParser<T>& result, const QString& fallback) {
    if (result.statusType == ApiResponseType::exception && result.exception && !result.exception->isEmpty())
        return *result.exception;
    if (result.message && !result.message->isEmpty())
        return *result.message;
    return fallback;
}

void exchangeValidationError(const ExchangeEmit& emit, const QString& text) {
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.errorMessage = text;
        s.successMessage.reset();
    });
}

void exchangeSucceededWith(ExchangeState& s, const QString& text) {
    s.successMessage = text;
    s.errorMessage.reset();
}

void exchangeFailedWith(ExchangeState& s, const QString& text) {
    s.errorMessage = text;
    s.successMessage.reset();
}

QList<qint64> exchangePositiveIds(const QList<qint64>& ids) {
    QList<qint64> out;
    for (qint64 id : ids)
        if (id > 0)
            out.append(id);
    return out;
}

bool exchangeIsAll(const QString& name) {
    return name.trimmed().toUpper() == u"ALL";
}

std::optional<qint64> exchangeIdForName(const QList<ExchangeSettingApiRecord>& records, const QString& name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ExchangeSettingApiRecord& record : records)
        if (record.name.toLower() == wanted)
            return record.id;
    return std::nullopt;
}

void exchangeSortSymbols(QList<DefaultSymbol>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const DefaultSymbol& a, const DefaultSymbol& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.symbol < b.symbol;
    });
}

QList<DefaultSymbol> exchangeMergeWatchlist(const QList<DefaultSymbol>& current, const QList<DefaultSymbol>& returned) {
    QHash<qint64, DefaultSymbol> byId;
    for (const DefaultSymbol& row : returned)
        byId.insert(row.symbolId, row);
    QList<DefaultSymbol> out = current;
    for (DefaultSymbol& row : out) {
        const auto found = byId.constFind(row.symbolId);
        if (found == byId.constEnd())
            continue;
        if (!found->symbol.isEmpty())
            row.symbol = found->symbol;
        if (!found->exchange.isEmpty())
            row.exchange = found->exchange;
        row.showInWatchlist = found->showInWatchlist;
        if (found->sequence >= 1)
            row.sequence = found->sequence;
        if (!found->updatedOn.isEmpty())
            row.updatedOn = found->updatedOn;
        if (!found->updatedBy.isEmpty())
            row.updatedBy = found->updatedBy;
    }
    return out;
}

QList<DefaultSymbol> exchangeWatchlistFiltered(const ExchangeState& s, QList<DefaultSymbol> rows) {
    if (s.defaultSymbolsShowInWatchlistFilter.value_or(false))
        rows.removeIf([](const DefaultSymbol& row) { return !row.showInWatchlist; });
    return rows;
}

QList<DefaultSymbolBulkUpdateItem> exchangeBulkItems(const QList<DefaultSymbolSequenceUpdateItem>& items) {
    QList<DefaultSymbolBulkUpdateItem> out;
    for (const DefaultSymbolSequenceUpdateItem& item : items)
        out.append(DefaultSymbolBulkUpdateItem{item.symbolId, item.showInWatchlist, item.sequence});
    return out;
}

QString exchangeTrimmedOr(const QString& text, const QString& fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// A bulk holiday write that stopped part-way: how many went through, and why the next did not.
QString exchangePartialText(const char* pattern, qsizetype done, qsizetype total, const QString& error) {
    return QString::fromLatin1(pattern).arg(done).arg(total).arg(error);
}

} // namespace

ExchangeSettingsBloc::ExchangeSettingsBloc(std::shared_ptr<ExchangeSettingsRepository> repository,
                                           std::shared_ptr<SymbolLookupCacheClearer> symbolCache, QObject* parent)
    : Bloc(ExchangeSettingsState{}, parent), m_repository(std::move(repository)),
      m_symbolCache(std::move(symbolCache)) {
    on<LoadExchangeSettingsEvent>([this](LoadExchangeSettingsEvent e, Emit emit) { return onLoadExchanges(e, emit); });
    on<CreateExchangeEvent>([this](CreateExchangeEvent e, Emit emit) { return onCreateExchange(e, emit); });
    on<UpdateExchangeEvent>([this](UpdateExchangeEvent e, Emit emit) { return onUpdateExchange(e, emit); });
    on<DeleteExchangeEvent>([this](DeleteExchangeEvent e, Emit emit) { return onDeleteExchange(e, emit); });
    on<SubmitExchangeSettingsBatchEvent>(
        [this](SubmitExchangeSettingsBatchEvent e, Emit emit) { return runBatch(e.items, emit); });
    on<SubmitExchangeSequenceUpdatesEvent>([this](SubmitExchangeSequenceUpdatesEvent e, Emit emit) {
        QList<QJsonObject> items;
        for (const ExchangeSequenceUpdateItem& item : e.items)
            items.append(buildExchangeSequenceBulkItem(item.exchangeId, item.sequence));
        return runBatch(items, emit);
    });
    on<CreateAdminSymbolEvent>([this](CreateAdminSymbolEvent e, Emit emit) { return onCreateSymbol(e, emit); });
    on<DeleteAdminSymbolEvent>([this](DeleteAdminSymbolEvent e, Emit emit) { return onDeleteSymbol(e, emit); });
    on<LoadMarketTimingsEvent>([this](LoadMarketTimingsEvent e, Emit emit) { return onLoadMarketTimings(e, emit); });
    on<UpdateMarketTimingFiltersEvent>([this](UpdateMarketTimingFiltersEvent e, Emit emit) {
        exchangeApply(emit, [&e](ExchangeState& s) { s.marketTimingExchangeId = e.exchangeId; });
        return fetchMarketTimings(e.exchangeId, emit);
    });
    on<LoadExchangeSessionSlotsEvent>(
        [this](LoadExchangeSessionSlotsEvent e, Emit emit) { return fetchSessionSlots(e.exchangeId, emit); });
    on<CreateExchangeSessionSlotEvent>(
        [this](CreateExchangeSessionSlotEvent e, Emit emit) { return onCreateSlot(e, emit); });
    on<UpdateExchangeSessionSlotEvent>(
        [this](UpdateExchangeSessionSlotEvent e, Emit emit) { return onUpdateSlot(e, emit); });
    on<DeleteExchangeSessionSlotEvent>(
        [this](DeleteExchangeSessionSlotEvent e, Emit emit) { return onDeleteSlot(e, emit); });
    on<LoadExchangeHolidaysEvent>(
        [this](LoadExchangeHolidaysEvent, Emit emit) { return fetchHolidays(emit.state().holidayExchangeId, emit); });
    on<UpdateHolidayFiltersEvent>([this](UpdateHolidayFiltersEvent e, Emit emit) {
        exchangeApply(emit, [&e](ExchangeState& s) { s.holidayExchangeId = e.exchangeId; });
        return fetchHolidays(e.exchangeId, emit);
    });
    on<CreateExchangeHolidayEvent>(
        [this](CreateExchangeHolidayEvent e, Emit emit) { return onCreateHoliday(e, emit); });
    on<UpdateExchangeHolidayEvent>(
        [this](UpdateExchangeHolidayEvent e, Emit emit) { return onUpdateHoliday(e, emit); });
    on<DeleteExchangeHolidayEvent>(
        [this](DeleteExchangeHolidayEvent e, Emit emit) { return onDeleteHoliday(e, emit); });
    on<LoadDefaultSymbolsEvent>([this](LoadDefaultSymbolsEvent e, Emit emit) -> QCoro::Task<> {
        const QString name = e.exchange.trimmed();
        if (name.isEmpty()) {
            m_symbolReads.begin(); // a page still in flight belongs to the list cleared here
            exchangeApply(emit, [](ExchangeState& s) {
                s.defaultSymbols.clear();
                s.defaultSymbolsLoading = false;
                s.defaultSymbolsLoadingMore = false;
                s.defaultSymbolsHasNextPage = false;
                s.defaultSymbolsExchange.reset();
                s.defaultSymbolsTotalRecordCount.reset();
                s.errorMessage.reset();
            });
            return []() -> QCoro::Task<> { co_return; }();
        }
        return fetchDefaultSymbolsPage(name, 1, true, e.showInWatchlist, emit);
    });
    on<LoadNextDefaultSymbolsPageEvent>([this](LoadNextDefaultSymbolsPageEvent, Emit emit) -> QCoro::Task<> {
        const ExchangeState s = emit.state();
        const QString name = s.defaultSymbolsExchange.value_or(QString()).trimmed();
        if (name.isEmpty() || !s.defaultSymbolsHasNextPage || s.defaultSymbolsLoading || s.defaultSymbolsLoadingMore)
            return []() -> QCoro::Task<> { co_return; }();
        return fetchDefaultSymbolsPage(name, s.defaultSymbolsPageNumber + 1, false, std::nullopt, emit);
    });
    on<UpdateDefaultSymbolWatchlistEvent>(
        [this](UpdateDefaultSymbolWatchlistEvent e, Emit emit) { return onUpdateWatchlist(e, emit); });
    on<BulkUpdateDefaultSymbolWatchlistEvent>(
        [this](BulkUpdateDefaultSymbolWatchlistEvent e, Emit emit) { return onBulkWatchlist(e, emit); },
        EventRule::sequential);
    on<SubmitDefaultSymbolSequenceUpdatesEvent>(
        [this](SubmitDefaultSymbolSequenceUpdatesEvent e, Emit emit) { return onSubmitSymbolSequence(e, emit); });
}

void ExchangeSettingsBloc::clearSymbolCache() {
    if (m_symbolCache)
        m_symbolCache->clearSymbolLookupCache();
}

QCoro::Task<> ExchangeSettingsBloc::onLoadExchanges(LoadExchangeSettingsEvent event, Emit emit) {
    const RequestTicket ticket = m_listReads.begin();
    const RequestTicket load = m_listLoads.begin();
    exchangeApply(emit, [](ExchangeState& s) { s.status = ExchangeSettingsStatus::loading; });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSettings(1, event.pageSize, event.search);
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    if (!emit.isActive() || !load.isCurrent())
        co_return; // a newer load answers for the page
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&reply, current](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            if (current)
                s.exchangeRecords = reply.data->data.records;
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load exchange settings."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::failure;
            s.errorMessage = error;
        });
    }
}

QCoro::Task<> ExchangeSettingsBloc::reloadExchangeList(QString search, QString successText, Emit emit) {
    const RequestTicket ticket = m_listReads.begin();
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSettings(1, search.isEmpty() ? 100 : 20, search);
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    if (!emit.isActive())
        co_return;
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            if (current)
                s.exchangeRecords = reply.data->data.records;
            exchangeSucceededWith(s, successText);
            s.exchangeUpdatingId.reset();
            s.exchangeDeletingId.reset();
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Update succeeded but failed to reload list."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.exchangeUpdatingId.reset();
            s.exchangeDeletingId.reset();
        });
    }
}

QCoro::Task<> ExchangeSettingsBloc::onCreateExchange(CreateExchangeEvent event, Emit emit) {
    const QString name = event.name.trimmed();
    const QString type = event.type.trimmed();
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter an exchange name."));
        co_return;
    }
    if (type.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Select an exchange type."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.createExchangeSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createExchange(event.schedule, name, event.sequence, type);
    const ApiParser<QString> created = co_await create;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(created)) {
        const QString error = exchangeErrorText(created, QStringLiteral("Failed to create exchange."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.createExchangeSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    const RequestTicket ticket = m_listReads.begin();
    auto reload = repository->getExchangeSettings(1, event.search.isEmpty() ? 100 : 20, event.search);
    const ApiParser<ExchangeSettingsListResponse> reply = co_await reload;
    if (!emit.isActive())
        co_return;
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        const QString text = exchangeTrimmedOr(*created.data, QStringLiteral("Exchange created."));
        exchangeApply(emit, [&](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            if (current)
                s.exchangeRecords = reply.data->data.records;
            s.createExchangeSubmitting = false;
            exchangeSucceededWith(s, text);
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Exchange created but failed to reload list."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.createExchangeSubmitting = false;
            exchangeFailedWith(s, error);
        });
    }
}

QCoro::Task<> ExchangeSettingsBloc::onUpdateExchange(UpdateExchangeEvent event, Emit emit) {
    const QString name = event.name.trimmed();
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter an exchange name."));
        co_return;
    }
    if (const std::optional<QString> invalid = event.schedule.validate()) {
        exchangeValidationError(emit, *invalid);
        co_return;
    }
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.exchangeUpdatingId = event.exchangeId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = repository->updateExchange(event.exchangeId, event.schedule, name);
    const ApiParser<ExchangeSettingApiRecord> updated = co_await update;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update exchange."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.exchangeUpdatingId.reset();
        });
        co_return;
    }
    co_await reloadExchangeList(event.search, QStringLiteral("Exchange updated."), emit);
}

QCoro::Task<> ExchangeSettingsBloc::onDeleteExchange(DeleteExchangeEvent event, Emit emit) {
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.exchangeDeletingId = event.exchangeId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = repository->deleteExchange(event.exchangeId, event.remark);
    const ApiParser<QString> removed = co_await remove;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(removed)) {
        const QString error = exchangeErrorText(removed, QStringLiteral("Failed to delete exchange."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.exchangeDeletingId.reset();
        });
        co_return;
    }
    co_await reloadExchangeList(event.search, exchangeTrimmedOr(*removed.data, QStringLiteral("Exchange deleted.")),
                                emit);
    if (!emit.isActive())
        co_return;
    co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::runBatch(QList<QJsonObject> items, Emit emit) {
    if (items.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Nothing to update."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.batchSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto batch = repository->batchUpdateExchangeSettings(items);
    const ApiParser<ExchangeSettingsBatchUpdateResponse> answered = co_await batch;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(answered) || !answered.data->success) {
        const QString error =
            !exchangeSucceeded(answered)
                ? exchangeErrorText(answered, QStringLiteral("Batch update failed."))
                : exchangeTrimmedOr(answered.data->message, QStringLiteral("Batch update was not successful."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.batchSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    QString text = answered.data->message;
    if (!answered.data->failedExchangeIds.isEmpty())
        text += QStringLiteral(" (%1 failed)").arg(answered.data->failedExchangeIds.size());
    const RequestTicket ticket = m_listReads.begin();
    auto reload = repository->getExchangeSettings(1, 100, QString());
    const ApiParser<ExchangeSettingsListResponse> reply = co_await reload;
    if (!emit.isActive())
        co_return;
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            if (current)
                s.exchangeRecords = reply.data->data.records;
            s.batchSubmitting = false;
            exchangeSucceededWith(s, text);
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Saved but failed to reload exchange settings."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.batchSubmitting = false;
            exchangeFailedWith(s, error);
        });
    }
}

QCoro::Task<> ExchangeSettingsBloc::onCreateSymbol(CreateAdminSymbolEvent event, Emit emit) {
    if (const std::optional<QString> invalid = event.input.validate()) {
        exchangeApply(emit, [&invalid](ExchangeState& s) {
            s.createSymbolSubmitting = false;
            exchangeFailedWith(s, *invalid);
        });
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.createSymbolSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createAdminSymbol(event.input);
    const ApiParser<QString> created = co_await create;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(created)) {
        const QString error = exchangeErrorText(created, QStringLiteral("Failed to create symbol."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.createSymbolSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    clearSymbolCache();
    const QString text = exchangeTrimmedOr(*created.data, QStringLiteral("Symbol created."));
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.createSymbolSubmitting = false;
        exchangeSucceededWith(s, text);
        s.symbolCreateSucceeded = true;
    });
}

QCoro::Task<> ExchangeSettingsBloc::onDeleteSymbol(DeleteAdminSymbolEvent event, Emit emit) {
    const QString remark = event.remark.trimmed();
    if (event.symbolId <= 0) {
        exchangeValidationError(emit, QStringLiteral("Symbol is required."));
        co_return;
    }
    if (remark.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter a remark for deleting this symbol."));
        co_return;
    }
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.symbolDeletingId = event.symbolId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = repository->deleteAdminSymbol(event.symbolId, remark);
    const ApiParser<QString> removed = co_await remove;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(removed)) {
        const QString error = exchangeErrorText(removed, QStringLiteral("Failed to delete symbol."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.symbolDeletingId.reset();
        });
        co_return;
    }
    clearSymbolCache();
    const QString text = exchangeTrimmedOr(*removed.data, QStringLiteral("Symbol deleted."));
    exchangeApply(emit, [&text](ExchangeState& s) {
        exchangeSucceededWith(s, text);
        s.symbolDeleteSucceeded = true;
        s.symbolDeletingId.reset();
    });
}

QCoro::Task<> ExchangeSettingsBloc::onLoadMarketTimings(LoadMarketTimingsEvent event, Emit emit) {
    if (!event.row || !event.isActive) {
        co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
        co_return;
    }
    const ExchangeMarketTiming row = *event.row;
    if (row.exchangeId == 0)
        co_return;
    ExchangeMarketScheduleInput schedule = ExchangeMarketScheduleInput::fromApi(
        row.openDays, row.openTime, row.closeTime, row.tradeStartTime, row.status, row.isActive, row.isCrypto,
        row.isBinaryTrade, row.isOption, row.marketKind);
    schedule.isActive = *event.isActive;
    exchangeApply(emit, [&row](ExchangeState& s) {
        s.marketTimingStatusUpdatingId = row.exchangeId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = repository->updateExchangeMarketSchedule(row.exchangeId, schedule);
    const ApiParser<ExchangeSettingApiRecord> updated = co_await update;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update market timing status"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.marketTimingStatusUpdatingId.reset();
        });
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        exchangeSucceededWith(s, QStringLiteral("Market timing status updated."));
        s.marketTimingStatusUpdatingId.reset();
    });
    co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::fetchMarketTimings(std::optional<qint64> exchangeId, Emit emit) {
    const RequestTicket ticket = m_timingReads.begin();
    const RequestTicket listTicket = m_listReads.begin();
    exchangeApply(emit, [](ExchangeState& s) {
        s.marketTimingsLoading = true;
        s.errorMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSettings(1, 100, QString());
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (!exchangeSucceeded(reply)) {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load market timings"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            s.marketTimingsLoading = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    const QList<ExchangeSettingApiRecord> records = reply.data->data.records;
    QList<ExchangeMarketTiming> rows;
    QList<qint64> ids;
    for (const ExchangeSettingApiRecord& record : records) {
        if (record.isDeleted || (exchangeId && record.id != *exchangeId))
            continue;
        rows.append(ExchangeMarketTiming::fromExchangeRecord(record));
        if (!ids.contains(record.id))
            ids.append(record.id);
    }
    // One slot request per exchange, all at once; a failed one leaves its exchange without slots.
    std::vector<QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>> slotRequests;
    slotRequests.reserve(std::size_t(ids.size()));
    for (qint64 id : ids)
        slotRequests.push_back(repository->getExchangeSessionSlots(id));
    QMap<qint64, QList<ExchangeSessionSlot>> slotsById;
    for (std::size_t i = 0; i < slotRequests.size(); ++i) {
        QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>& slotRequest = slotRequests[i];
        const ApiParser<QList<ExchangeSessionSlot>> slots = co_await std::move(slotRequest);
        slotsById.insert(ids.at(qsizetype(i)), exchangeSucceeded(slots) ? *slots.data : QList<ExchangeSessionSlot>());
    }
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    const bool listCurrent = listTicket.isCurrent();
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = ExchangeSettingsStatus::loaded;
        if (listCurrent)
            s.exchangeRecords = records;
        s.marketTimings = rows;
        s.marketTimingSessionSlotsByExchangeId = slotsById;
        s.marketTimingsLoading = false;
        s.errorMessage.reset();
    });
}

QCoro::Task<> ExchangeSettingsBloc::fetchSessionSlots(qint64 exchangeId, Emit emit) {
    exchangeApply(emit, [exchangeId](ExchangeState& s) {
        s.sessionSlotsLoading = true;
        s.sessionSlotsExchangeId = exchangeId;
        s.errorMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSessionSlots(exchangeId);
    const ApiParser<QList<ExchangeSessionSlot>> reply = co_await request;
    if (!emit.isActive())
        co_return;
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&](ExchangeState& s) {
            s.sessionSlots = *reply.data;
            s.sessionSlotsLoading = false;
            s.sessionSlotsExchangeId = exchangeId;
            s.errorMessage.reset();
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load session slots."));
        exchangeApply(emit, [&](ExchangeState& s) {
            s.sessionSlotsLoading = false;
            s.sessionSlotsExchangeId = exchangeId;
            exchangeFailedWith(s, error);
        });
    }
}

QCoro::Task<> ExchangeSettingsBloc::refreshTimingSlots(qint64 exchangeId, Emit emit) {
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSessionSlots(exchangeId);
    const ApiParser<QList<ExchangeSessionSlot>> reply = co_await request;
    if (!emit.isActive() || !exchangeSucceeded(reply))
        co_return;
    exchangeApply(emit,
                  [&](ExchangeState& s) { s.marketTimingSessionSlotsByExchangeId.insert(exchangeId, *reply.data); });
}

QCoro::Task<> ExchangeSettingsBloc::onCreateSlot(CreateExchangeSessionSlotEvent event, Emit emit) {
    if (const std::optional<QString> invalid = event.input.validate()) {
        exchangeValidationError(emit, *invalid);
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.sessionSlotCreating = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createExchangeSessionSlot(event.exchangeId, event.input);
    const ApiParser<ExchangeSessionSlot> created = co_await create;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(created)) {
        const QString error = exchangeErrorText(created, QStringLiteral("Failed to create session slot."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.sessionSlotCreating = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.sessionSlotCreating = false;
        exchangeSucceededWith(s, QStringLiteral("Session slot created."));
    });
    co_await fetchSessionSlots(event.exchangeId, emit);
    if (emit.isActive())
        co_await refreshTimingSlots(event.exchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::onUpdateSlot(UpdateExchangeSessionSlotEvent event, Emit emit) {
    if (const std::optional<QString> invalid = event.input.validate()) {
        exchangeValidationError(emit, *invalid);
        co_return;
    }
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.sessionSlotUpdatingId = event.slotId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = repository->updateExchangeSessionSlot(event.input, event.slotId);
    const ApiParser<ExchangeSessionSlot> updated = co_await update;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update session slot."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.sessionSlotUpdatingId.reset();
        });
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        exchangeSucceededWith(s, QStringLiteral("Session slot updated."));
        s.sessionSlotUpdatingId.reset();
    });
    co_await fetchSessionSlots(event.exchangeId, emit);
    if (emit.isActive())
        co_await refreshTimingSlots(event.exchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::onDeleteSlot(DeleteExchangeSessionSlotEvent event, Emit emit) {
    const ExchangeState now = emit.state();
    if (now.sessionSlotsExchangeId == event.exchangeId && now.sessionSlots.size() <= 1) {
        exchangeValidationError(
            emit, QStringLiteral("At least one timing slot is required. You cannot delete the last slot."));
        co_return;
    }
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.sessionSlotDeletingId = event.slotId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = repository->deleteExchangeSessionSlot(event.slotId);
    const ApiParser<QString> removed = co_await remove;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(removed)) {
        const QString error = exchangeErrorText(removed, QStringLiteral("Failed to delete session slot."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.sessionSlotDeletingId.reset();
        });
        co_return;
    }
    const QString text = exchangeTrimmedOr(*removed.data, QStringLiteral("Session slot deleted."));
    exchangeApply(emit, [&text](ExchangeState& s) {
        exchangeSucceededWith(s, text);
        s.sessionSlotDeletingId.reset();
    });
    co_await fetchSessionSlots(event.exchangeId, emit);
    if (emit.isActive())
        co_await refreshTimingSlots(event.exchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::fetchHolidays(std::optional<qint64> exchangeId, Emit emit) {
    const RequestTicket ticket = m_holidayReads.begin();
    exchangeApply(emit, [&exchangeId](ExchangeState& s) {
        s.holidaysLoading = true;
        s.holidayExchangeId = exchangeId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    QList<ExchangeSettingApiRecord> asked;
    for (const ExchangeSettingApiRecord& record : emit.state().exchangeRecords)
        if (record.isActive && !record.isDeleted && (!exchangeId || record.id == *exchangeId))
            asked.append(record);
    if (asked.isEmpty()) {
        exchangeApply(emit, [](ExchangeState& s) {
            s.holidays.clear();
            s.holidaysLoading = false;
        });
        co_return;
    }
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // In groups of at most four, each group awaited whole before the next starts.
    auto requests = mapConcurrent(asked, [repository](const ExchangeSettingApiRecord& record) {
        return repository->getExchangeHolidays(record.id, record.name);
    });
    const QList<ApiParser<QList<ExchangeHoliday>>> replies = co_await requests;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    QList<ExchangeHoliday> gathered;
    std::optional<QString> firstError;
    for (const ApiParser<QList<ExchangeHoliday>>& reply : replies) {
        if (exchangeSucceeded(reply))
            gathered.append(*reply.data);
        else if (!firstError)
            firstError = exchangeErrorText(reply, QStringLiteral("Failed to load holidays"));
    }
    if (gathered.isEmpty() && firstError && asked.size() == 1) {
        exchangeApply(emit, [&firstError](ExchangeState& s) {
            s.holidays.clear();
            s.holidaysLoading = false;
            exchangeFailedWith(s, *firstError);
        });
        co_return;
    }
    std::stable_sort(gathered.begin(), gathered.end(), [](const ExchangeHoliday& a, const ExchangeHoliday& b) {
        if (a.holidayDate != b.holidayDate)
            return a.holidayDate > b.holidayDate;
        if (a.exchangeName != b.exchangeName)
            return a.exchangeName < b.exchangeName;
        return a.name < b.name;
    });
    exchangeApply(emit, [&gathered](ExchangeState& s) {
        s.holidays = gathered;
        s.holidaysLoading = false;
        s.errorMessage.reset();
    });
}

QCoro::Task<> ExchangeSettingsBloc::onCreateHoliday(CreateExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.exchangeIds);
    const QString name = event.name.trimmed();
    if (ids.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("No exchanges available to apply this holiday."));
        co_return;
    }
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter a holiday name."));
        co_return;
    }
    if (!event.start.isValid() || !event.end.isValid()) {
        exchangeValidationError(emit, QStringLiteral("Enter a valid holiday start and end date and time."));
        co_return;
    }
    if (event.end < event.start) {
        exchangeValidationError(emit,
                                QStringLiteral("Holiday end date and time cannot be before start date and time."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.holidaySubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    qsizetype done = 0;
    QString lastText;
    std::optional<QString> failure;
    for (qint64 id : ids) {
        auto create = repository->createExchangeHoliday(id, name, event.start, event.end);
        const ApiParser<QString> created = co_await create;
        if (!emit.isActive())
            co_return;
        if (!exchangeSucceeded(created)) {
            failure = exchangeErrorText(created, QStringLiteral("Failed to create holiday."));
            break;
        }
        lastText = *created.data;
        ++done;
    }
    if (failure) {
        const QString error =
            done == 0 ? *failure
                      : exchangePartialText("Holiday created for %1 of %2 exchanges: %3", done, ids.size(), *failure);
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.holidaySubmitting = false;
            exchangeFailedWith(s, error);
        });
        if (done == 0)
            co_return; // nothing changed on the server
    } else {
        const QString text = ids.size() == 1
                                 ? exchangeTrimmedOr(lastText, QStringLiteral("Holiday created successfully"))
                                 : QStringLiteral("Holiday created for all exchanges");
        exchangeApply(emit, [&text](ExchangeState& s) {
            s.holidaySubmitting = false;
            s.successMessage = text;
        });
    }
    co_await fetchHolidays(emit.state().holidayExchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::onUpdateHoliday(UpdateExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.holidayIds);
    if (ids.isEmpty())
        co_return;
    const QString name = event.name.trimmed();
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter a holiday name."));
        co_return;
    }
    if (!event.start.isValid() || !event.end.isValid()) {
        exchangeValidationError(emit, QStringLiteral("Enter a valid holiday start and end date and time."));
        co_return;
    }
    if (event.end < event.start) {
        exchangeValidationError(emit,
                                QStringLiteral("Holiday end date and time cannot be before start date and time."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.holidaySubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    qsizetype done = 0;
    QString lastText;
    std::optional<QString> failure;
    for (qint64 id : ids) {
        auto update = repository->updateExchangeHoliday(id, name, event.start, event.end);
        const ApiParser<QString> updated = co_await update;
        if (!emit.isActive())
            co_return;
        if (!exchangeSucceeded(updated)) {
            failure = exchangeErrorText(updated, QStringLiteral("Failed to update holiday."));
            break;
        }
        lastText = *updated.data;
        ++done;
    }
    if (failure) {
        const QString error =
            done == 0 ? *failure : exchangePartialText("Updated %1 of %2 holidays: %3", done, ids.size(), *failure);
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.holidaySubmitting = false;
            exchangeFailedWith(s, error);
        });
        if (done == 0)
            co_return;
    } else {
        const QString text = ids.size() == 1 ? exchangeTrimmedOr(lastText, QStringLiteral("Holiday updated."))
                                             : QStringLiteral("Holidays updated.");
        exchangeApply(emit, [&text](ExchangeState& s) {
            s.holidaySubmitting = false;
            s.successMessage = text;
        });
    }
    co_await fetchHolidays(emit.state().holidayExchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::onDeleteHoliday(DeleteExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.holidayIds);
    if (ids.isEmpty())
        co_return;
    exchangeApply(emit, [&ids](ExchangeState& s) {
        s.holidayDeletingId = ids.first();
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    qsizetype done = 0;
    QString lastText;
    std::optional<QString> failure;
    for (qint64 id : ids) {
        auto remove = repository->deleteExchangeHoliday(id);
        const ApiParser<QString> removed = co_await remove;
        if (!emit.isActive())
            co_return;
        if (!exchangeSucceeded(removed)) {
            failure = exchangeErrorText(removed, QStringLiteral("Failed to delete holiday."));
            break;
        }
        lastText = *removed.data;
        ++done;
    }
    if (failure) {
        const QString error =
            done == 0 ? *failure : exchangePartialText("Deleted %1 of %2 holidays: %3", done, ids.size(), *failure);
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.holidayDeletingId.reset();
        });
        if (done == 0)
            co_return;
    } else {
        const QString text = ids.size() == 1
                                 ? exchangeTrimmedOr(lastText, QStringLiteral("Holiday deleted successfully"))
                                 : QStringLiteral("Holidays deleted successfully");
        exchangeApply(emit, [&text](ExchangeState& s) {
            s.successMessage = text;
            s.holidayDeletingId.reset();
        });
    }
    co_await fetchHolidays(emit.state().holidayExchangeId, emit);
}

QCoro::Task<> ExchangeSettingsBloc::fetchDefaultSymbolsPage(QString exchange, int pageNumber, bool reset,
                                                            std::optional<bool> filterArgument, Emit emit) {
    std::optional<qint64> exchangeId;
    if (!exchangeIsAll(exchange)) {
        exchangeId = exchangeIdForName(emit.state().exchangeRecords, exchange);
        if (!exchangeId) {
            m_symbolReads.begin();
            exchangeApply(emit, [](ExchangeState& s) {
                s.defaultSymbols.clear();
                s.defaultSymbolsLoading = false;
                s.defaultSymbolsLoadingMore = false;
                s.defaultSymbolsHasNextPage = false;
                s.errorMessage = QStringLiteral("Exchange not found.");
                s.defaultSymbolsExchange.reset();
                s.defaultSymbolsTotalRecordCount.reset();
                s.successMessage.reset();
            });
            co_return;
        }
    }
    const bool filterOn =
        filterArgument ? *filterArgument : emit.state().defaultSymbolsShowInWatchlistFilter.value_or(false);
    const bool loadingMore = !reset && pageNumber > 1;
    const RequestTicket ticket = m_symbolReads.begin();
    exchangeApply(emit, [&](ExchangeState& s) {
        s.defaultSymbolsExchange = exchange;
        s.defaultSymbolsShowInWatchlistFilter = filterOn ? std::optional<bool>(true) : std::nullopt;
        s.defaultSymbolsLoading = !loadingMore;
        s.defaultSymbolsLoadingMore = loadingMore;
        if (reset)
            s.defaultSymbols.clear();
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getDefaultSymbols(exchange, exchangeId, pageNumber,
                                                 filterOn ? std::optional<bool>(true) : std::nullopt);
    const ApiParser<PagedListResult<DefaultSymbol>> reply = co_await request;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return; // a newer load of the tab answers for it
    if (!exchangeSucceeded(reply)) {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load default symbols"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.defaultSymbolsLoading = false;
            s.defaultSymbolsLoadingMore = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    const PagedListResult<DefaultSymbol>& page = *reply.data;
    QList<DefaultSymbol> rows = page.items;
    exchangeSortSymbols(rows);
    bool hasNext = false;
    if (page.hasNextPage)
        hasNext = *page.hasNextPage;
    else if (page.totalRecordCount)
        hasNext = qint64(pageNumber) * page.pageSize < *page.totalRecordCount;
    else
        hasNext = page.itemCount >= page.pageSize;
    const int total = page.totalRecordCount.value_or(page.itemCount);
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = ExchangeSettingsStatus::loaded;
        s.defaultSymbols =
            !reset && pageNumber != 1
                ? appendPagedItems(s.defaultSymbols, rows,
                                   [](const DefaultSymbol& row) { return std::optional<qint64>(row.symbolId); })
                : rows;
        s.defaultSymbolsExchange = exchange;
        s.defaultSymbolsPageNumber = pageNumber;
        s.defaultSymbolsHasNextPage = hasNext;
        s.defaultSymbolsTotalRecordCount = total;
        s.defaultSymbolsLoading = false;
        s.defaultSymbolsLoadingMore = false;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
}

QCoro::Task<> ExchangeSettingsBloc::onUpdateWatchlist(UpdateDefaultSymbolWatchlistEvent event, Emit emit) {
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.defaultSymbolWatchlistUpdatingId = event.symbolId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = repository->updateDefaultSymbolWatchlist(event.exchange, event.exchangeId, event.sequence,
                                                           event.showInWatchlist, event.symbolId);
    const ApiParser<DefaultSymbolWatchlistUpdateResult> updated = co_await update;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update watchlist"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.defaultSymbolWatchlistUpdatingId.reset();
        });
        co_return;
    }
    clearSymbolCache();
    const QString text = exchangeTrimmedOr(updated.data->message, QStringLiteral("Watchlist setting updated."));
    const QList<DefaultSymbol> returned{updated.data->symbol};
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = ExchangeSettingsStatus::loaded;
        s.defaultSymbols = exchangeWatchlistFiltered(s, exchangeMergeWatchlist(s.defaultSymbols, returned));
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistUpdatingId.reset();
    });
}

QCoro::Task<> ExchangeSettingsBloc::onBulkWatchlist(BulkUpdateDefaultSymbolWatchlistEvent event, Emit emit) {
    if (event.items.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Select at least one symbol."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.defaultSymbolWatchlistBulkUpdating = true;
        s.errorMessage.reset();
        s.successMessage.reset();
        s.defaultSymbolWatchlistUpdatingId.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto bulk =
        repository->bulkUpdateDefaultSymbolWatchlist(event.exchange, event.exchangeId, exchangeBulkItems(event.items));
    const ApiParser<DefaultSymbolWatchlistBulkUpdateResult> updated = co_await bulk;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update watchlist"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.defaultSymbolWatchlistBulkUpdating = false;
        });
        co_return;
    }
    clearSymbolCache();
    if (!event.reload) {
        const QList<DefaultSymbol> returned = updated.data->symbols;
        exchangeApply(emit, [&returned](ExchangeState& s) {
            s.status = ExchangeSettingsStatus::loaded;
            s.defaultSymbols = exchangeMergeWatchlist(s.defaultSymbols, returned);
            s.defaultSymbolWatchlistBulkUpdating = true;
            s.errorMessage.reset();
        });
        co_return;
    }
    const QString shown = emit.state().defaultSymbolsExchange.value_or(QString()).trimmed();
    const QString text = exchangeTrimmedOr(updated.data->message, QStringLiteral("Watchlist setting updated."));
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.status = ExchangeSettingsStatus::loaded;
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistBulkUpdating = false;
        s.defaultSymbolsShowInWatchlistFilter.reset();
    });
    if (!shown.isEmpty())
        co_await fetchDefaultSymbolsPage(shown, 1, true, false, emit);
}

QCoro::Task<> ExchangeSettingsBloc::onSubmitSymbolSequence(SubmitDefaultSymbolSequenceUpdatesEvent event, Emit emit) {
    if (event.items.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Nothing to update."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.defaultSymbolWatchlistBulkUpdating = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto bulk =
        repository->bulkUpdateDefaultSymbolWatchlist(event.exchange, event.exchangeId, exchangeBulkItems(event.items));
    const ApiParser<DefaultSymbolWatchlistBulkUpdateResult> updated = co_await bulk;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, QStringLiteral("Failed to update symbol sequence"));
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.defaultSymbolWatchlistBulkUpdating = false;
        });
        co_return;
    }
    clearSymbolCache();
    QHash<qint64, DefaultSymbol> returned;
    for (const DefaultSymbol& row : updated.data->symbols)
        returned.insert(row.symbolId, row);
    const QString text = exchangeTrimmedOr(updated.data->message, QStringLiteral("Symbol sequence updated."));
    const QList<DefaultSymbolSequenceUpdateItem> items = event.items;
    exchangeApply(emit, [&](ExchangeState& s) {
        for (DefaultSymbol& row : s.defaultSymbols) {
            const auto found = returned.constFind(row.symbolId);
            if (found != returned.constEnd()) {
                row.showInWatchlist = found->showInWatchlist;
                if (found->sequence >= 1)
                    row.sequence = found->sequence;
                if (!found->updatedOn.isEmpty())
                    row.updatedOn = found->updatedOn;
                if (!found->updatedBy.isEmpty())
                    row.updatedBy = found->updatedBy;
                continue;
            }
            for (const DefaultSymbolSequenceUpdateItem& item : items) {
                if (item.symbolId == row.symbolId) {
                    row.sequence = item.sequence;
                    row.showInWatchlist = item.showInWatchlist;
                    break;
                }
            }
        }
        exchangeSortSymbols(s.defaultSymbols);
        s.status = ExchangeSettingsStatus::loaded;
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistBulkUpdating = false;
    });
}

} // namespace brakenvale::exchange_settings
