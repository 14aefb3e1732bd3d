/*
 * Loads an exchange's default symbols page by page and writes their watchlist flags and sequence
 * numbers. A page load takes a ticket from `m_symbolReads`, so a reply overtaken by a newer load
 * is dropped instead of published. A successful write clears the symbol cache and then works the
 * returned rows into the list on show. The two bulk handlers share `sendWatchlistBulk`, which
 * publishes a failure itself, so they simply stop when it returns nothing. A bulk write that asks
 * for a reload goes back through the page loader from page one.
 */
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include "core/network/acting_form.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include "core/utils/json_readers.h"

namespace brakenvale::exchange_settings {

using namespace bloc_support;

// `reset` empties the list before the request goes out; page 1 without it keeps the old rows until
// the reply replaces them. The arguments come by value because the coroutine still reads them
// after its wait.
QCoro::Task<> ExchangeSettingsBloc::fetchDefaultSymbolsPage(QString exchange, int pageNumber, bool reset,
                                                            std::optional<bool> filterArgument, Emit emit) {
    // Stays absent for the choice of all exchanges; a named exchange must resolve to an id first.
    std::optional<qint64> exchangeId;
    if (!exchangeIsAll(exchange)) {
        exchangeId = exchangeIdForName(emit.state().exchangeRecords, exchange);
        if (!exchangeId) {
            // The ticket is not kept: beginning a read makes one still in flight stale, so its
            // late reply cannot put rows back under this error.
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
    // An argument given wins, `false` included; without one the current filter carries on. Off is
    // stored and sent as absent, which keeps the state's rule of true or absent.
    const bool filterOn =
        filterArgument ? *filterArgument : emit.state().defaultSymbolsShowInWatchlistFilter.value_or(false);
    // Page 3 without `reset` raises only the loading-more flag, while page 1 or a reset raises the
    // main loading flag.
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
    // The frame holds its own share of the repository, so it lives through the wait.
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getDefaultSymbols(exchange, exchangeId, pageNumber,
                                                 filterOn ? std::optional<bool>(true) : std::nullopt);
    const ApiParser<PagedListResult<DefaultSymbol>> reply = co_await request;
    // This has to come before the first use of the reply: a stale one would overwrite the rows,
    // page number and loading flags of the newer load.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return; // a newer load of the tab answers for it
    if (!exchangeSucceeded(reply)) {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load default symbols"));
        // The page number and the rows still in the list are left alone, so a failed page 3 keeps
        // pages 1 and 2 on show.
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
    // The server's own flag decides first, then the total, then whether the page came full. With
    // 50 a page and a total of 120, page 2 gives 100 < 120 and has a next page, while page 3 gives
    // 150 and has none. With neither flag nor total, a full last page still counts as having a
    // successor.
    bool hasNext = false;
    if (page.hasNextPage)
        hasNext = *page.hasNextPage;
    else if (page.totalRecordCount)
        hasNext = qint64(pageNumber) * page.pageSize < *page.totalRecordCount;
    else
        hasNext = page.itemCount >= page.pageSize;
    // Without a total from the server this is the count of this page alone, not of the pages
    // gathered so far.
    const int total = page.totalRecordCount.value_or(page.itemCount);
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = LoadStatus::loaded;
        // Only a later page without `reset` joins the rows already there, with the symbol id as
        // row key; anything else replaces the list.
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
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // The call is wrapped in a lambda with its own copies of the repository and event, and the
    // member pointer names the state field that marks the row as being updated.
    auto update = exchangeRowWrite<DefaultSymbolWatchlistUpdateResult>(
        emit, &ExchangeState::defaultSymbolWatchlistUpdatingId, event.symbolId,
        QStringLiteral("Failed to update watchlist"), [repository, event] {
            return repository->updateDefaultSymbolWatchlist(event.exchange, event.exchangeId, event.sequence,
                                                            event.showInWatchlist, event.symbolId);
        });
    const std::optional<ApiParser<DefaultSymbolWatchlistUpdateResult>> updated = co_await update;
    if (!updated) // lives: nothing once the emitter is inactive
        co_return;
    // Cleared only once the write has succeeded, and before the new state goes out, so that a
    // lookup prompted by that state does not meet entries from before the write.
    clearSymbolCache();
    const QString text = ActingForm::toldOfAnswer(
        emit.form(), exchangeTrimmedOr(updated->data->message, QStringLiteral("Watchlist setting updated.")),
        QStringLiteral("updated this watchlist setting"));
    const QList<DefaultSymbol> returned{updated->data->symbol};
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = LoadStatus::loaded;
        // Merging comes first so that the filter judges the flags the write returned, not the old
        // ones.
        s.defaultSymbols = exchangeWatchlistFiltered(s, exchangeMergeWatchlist(s.defaultSymbols, returned));
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistUpdatingId.reset();
    });
}

// Nothing returned means either an inactive emitter or a failure already published with the bulk
// flag lowered. On success no state is emitted here: the message and rows are left to the caller.
QCoro::Task<std::optional<DefaultSymbolWatchlistBulkUpdateResult>>
ExchangeSettingsBloc::sendWatchlistBulk(QString exchange, qint64 exchangeId,
                                        QList<DefaultSymbolSequenceUpdateItem> items, QString failure, Emit emit) {
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto bulk = repository->bulkUpdateDefaultSymbolWatchlist(exchange, exchangeId, exchangeBulkItems(items));
    const ApiParser<DefaultSymbolWatchlistBulkUpdateResult> updated = co_await bulk;
    if (!emit.isActive())
        co_return std::nullopt;
    if (!exchangeSucceeded(updated)) {
        const QString error = exchangeErrorText(updated, failure);
        exchangeApply(emit, [&error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            s.defaultSymbolWatchlistBulkUpdating = false;
        });
        co_return std::nullopt;
    }
    co_return *updated.data;
}

QCoro::Task<> ExchangeSettingsBloc::onBulkWatchlist(BulkUpdateDefaultSymbolWatchlistEvent event, Emit emit) {
    // An empty selection ends here, before the busy flag is raised or a request sent.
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
    auto sending = sendWatchlistBulk(event.exchange, event.exchangeId, event.items,
                                     QStringLiteral("Failed to update watchlist"), emit);
    const std::optional<DefaultSymbolWatchlistBulkUpdateResult> updated = co_await sending;
    if (!updated) // lives: nothing once the emitter is inactive
        co_return;
    clearSymbolCache();
    // Without a reload the returned rows are merged into the list in place and no success text is
    // set.
    if (!event.reload) {
        const QList<DefaultSymbol> returned = updated->symbols;
        exchangeApply(emit, [&returned](ExchangeState& s) {
            s.status = LoadStatus::loaded;
            s.defaultSymbols = exchangeMergeWatchlist(s.defaultSymbols, returned);
            s.defaultSymbolWatchlistBulkUpdating = true;
            s.errorMessage.reset();
        });
        co_return;
    }
    // The reload follows the exchange on show, which need not be the one the event wrote to.
    const QString shown = emit.state().defaultSymbolsExchange.value_or(QString()).trimmed();
    const QString text = ActingForm::toldOfAnswer(
        emit.form(), exchangeTrimmedOr(updated->message, QStringLiteral("Watchlist setting updated.")),
        QStringLiteral("updated these watchlist settings"));
    // The success text needs a state of its own ahead of the reload, because
    // `fetchDefaultSymbolsPage` resets both messages as it starts.
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.status = LoadStatus::loaded;
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistBulkUpdating = false;
        s.defaultSymbolsShowInWatchlistFilter.reset();
    });
    // With no exchange on show there is nothing to reload. The explicit `false` asks for the
    // unfiltered list, in step with the filter just reset.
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
    auto sending = sendWatchlistBulk(event.exchange, event.exchangeId, event.items,
                                     QStringLiteral("Failed to update symbol sequence"), emit);
    const std::optional<DefaultSymbolWatchlistBulkUpdateResult> updated = co_await sending;
    if (!updated) // lives: nothing once the emitter is inactive
        co_return;
    clearSymbolCache();
    // Indexed by symbol id for one lookup per row below; if an id comes twice, the later row
    // stands.
    QHash<qint64, DefaultSymbol> returned;
    for (const DefaultSymbol& row : updated->symbols)
        returned.insert(row.symbolId, row);
    const QString text = ActingForm::toldOfAnswer(
        emit.form(), exchangeTrimmedOr(updated->message, QStringLiteral("Symbol sequence updated.")),
        QStringLiteral("updated this symbol sequence"));
    const QList<DefaultSymbolSequenceUpdateItem> items = event.items;
    exchangeApply(emit, [&](ExchangeState& s) {
        // A row the server returned takes the server's values; a row it left out takes the values
        // that were sent; a row in neither stays as it is.
        for (DefaultSymbol& row : s.defaultSymbols) {
            const auto found = returned.constFind(row.symbolId);
            if (found != returned.constEnd()) {
                row.showInWatchlist = found->showInWatchlist;
                // A sequence below 1 or an empty text counts as not given: a returned 0 leaves a
                // row at 4 where it was.
                if (found->sequence >= 1)
                    row.sequence = found->sequence;
                if (!found->updatedOn.isEmpty())
                    row.updatedOn = found->updatedOn;
                if (!found->updatedBy.isEmpty())
                    row.updatedBy = found->updatedBy;
                // Keeps the sent values from being laid over the returned ones.
                continue;
            }
            // The first item with the row's id wins, should the event name a symbol twice.
            for (const DefaultSymbolSequenceUpdateItem& item : items) {
                if (item.symbolId == row.symbolId) {
                    row.sequence = item.sequence;
                    row.showInWatchlist = item.showInWatchlist;
                    break;
                }
            }
        }
        // Sorting has to wait until the loop has settled all the sequences.
        exchangeSortSymbols(s.defaultSymbols);
        s.status = LoadStatus::loaded;
        exchangeSucceededWith(s, text);
        s.defaultSymbolWatchlistBulkUpdating = false;
    });
}

} // namespace brakenvale::exchange_settings
