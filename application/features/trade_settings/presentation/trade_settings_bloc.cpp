/*
 * Holds a paged list of exchange settings and, below it, the paged symbols of one opened exchange.
 * Each list has a stored query and its own request generation: the load methods set the query and
 * flags, and the fetch methods read one page and write it only while their ticket is current.
 * Saves are refused while `isUpdating` is set. After a save the first page of the exchanges, and
 * where needed of the symbols, is read again before the success text is shown.
 */
#include "features/trade_settings/presentation/trade_settings_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/json_readers.h"

#include <QPointer>
#include <QStringList>

namespace brakenvale::trade_settings {

// Resets the state only. `m_detailQuery` and the reads on the way lie outside it, so a caller that
// closes the detail handles those itself.
void TradeSettingsState::clearDetail() {
    detailSymbols.clear();
    detailExchangeId.reset();
    detailExchangeName.clear();
    isLoadingDetailSymbols = false;
    isLoadingMoreDetailSymbols = false;
    detailPageNumber = 1;
    detailHasNextPage = false;
    detailTotalRecordCount.reset();
    detailSearchQuery.clear();
}

namespace {

// The rows of a symbol page whose symbol (or exchange) contains the search; the page's counts
// become the number kept when any row was left out.
PagedListResult<TradeSetting> tradeDetailSearched(PagedListResult<TradeSetting> page, const QString& search) {
    // Matching ignores case and outer spaces: " eu " finds "EURUSD". A row without a symbol is
    // matched by its exchange.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return page;
    QList<TradeSetting> kept;
    for (const TradeSetting& row : page.items)
        if (row.symbol.value_or(row.exchange).toLower().contains(needle))
            kept.append(row);
    // With nothing left out, the page's own counts and next-page flag still hold.
    if (kept.size() == page.items.size())
        return page;
    page.items = kept;
    page.itemCount = int(kept.size());
    page.totalRecordCount = int(kept.size());
    // Without the flag, `fetchDetailPage` decides from the counts. If 3 of 50 rows on page 1 are
    // kept, it compares 1 * 50 with 3 and finds no further page.
    page.hasNextPage.reset();
    return page;
}

} // namespace

TradeSettingsBloc::TradeSettingsBloc(UseCases useCases, QObject* parent)
    : Cubit<TradeSettingsState>(TradeSettingsState{}, parent), m_useCases(std::move(useCases)),
      m_exchangeRequests(this), m_detailRequests(this) {}

// Reads what `m_exchangeQuery` asks for, so callers set it first; `pageNumber` is only recorded,
// and only on success. After a failed next page the number is unchanged, and `loadNext` asks for
// the same page again.
QCoro::Task<> TradeSettingsBloc::fetchPage(int pageNumber, bool append) {
    const RequestTicket ticket = m_exchangeRequests.begin();
    std::shared_ptr<GetTradeSettings> get = m_useCases.getTradeSettings;
    auto reading = (*get)(m_exchangeQuery);
    const Result<QList<TradeSetting>> page = co_await reading;
    // A replaced read leaves the loading flags to the newer one.
    if (!ticket.isCurrent())
        co_return;
    updateState([&](TradeSettingsState s) {
        s.isLoading = false;
        s.isLoadingMore = false;
        if (page.isFailure()) {
            s.errorFeedback = page.failure().message();
            return s;
        }
        s.settings = append ? appendPagedItems(s.settings, page.value(),
                                               [](const TradeSetting& t) { return std::optional<int>(t.exchangeId); })
                            : page.value();
        s.pageNumber = pageNumber;
        // The reply is a bare list without a total, so a full page is taken to mean that more
        // follow. When the last page is exactly full, one more read comes back empty and ends the
        // paging.
        s.hasNextPage = page.value().size() >= kExchangePageSize;
        return s;
    });
}

QCoro::Task<> TradeSettingsBloc::fetchDetailPage(int pageNumber, bool append) {
    // No query means no exchange is open, so there is nothing to read.
    if (!m_detailQuery)
        co_return;
    m_detailQuery->pageNumber = pageNumber;
    m_detailQuery->pageSize = kSymbolPageSize;
    m_detailQuery->search = m_detailQuery->search.trimmed();
    // A copy, because the detail may be closed or another exchange opened during the wait, while
    // the search of this very read is needed again for its reply.
    const GetTradeSettingsSymbolsParams query = *m_detailQuery;
    const RequestTicket ticket = m_detailRequests.begin();
    std::shared_ptr<GetTradeSettingsSymbols> get = m_useCases.getSymbols;
    auto reading = (*get)(query);
    const Result<PagedListResult<TradeSetting>> read = co_await reading;
    if (!ticket.isCurrent())
        co_return;
    updateState([&](TradeSettingsState s) {
        s.isLoadingDetailSymbols = false;
        s.isLoadingMoreDetailSymbols = false;
        if (read.isFailure()) {
            s.errorFeedback = read.failure().message();
            return s;
        }
        const PagedListResult<TradeSetting> page = tradeDetailSearched(read.value(), query.search);
        s.detailSymbols = append ? appendPagedItems(s.detailSymbols, page.items,
                                                    [](const TradeSetting& t) { return std::optional<QString>(t.id); })
                                 : page.items;
        // The page's own flag decides first, then the total, then whether the page was full. With
        // 50 per page and a total of 120, page 2 gives 100 < 120 and more follow, while page 3
        // gives 150 and ends the list. The product is taken in 64 bits so that it cannot overflow
        // an int.
        if (page.hasNextPage)
            s.detailHasNextPage = *page.hasNextPage;
        else if (page.totalRecordCount)
            s.detailHasNextPage = qint64(page.pageNumber) * page.pageSize < *page.totalRecordCount;
        else
            s.detailHasNextPage = page.itemCount >= page.pageSize;
        s.detailPageNumber = pageNumber;
        // Without a total, the number of rows on this page stands in for it.
        s.detailTotalRecordCount = page.totalRecordCount ? page.totalRecordCount : std::optional<int>(page.itemCount);
        return s;
    });
}

QCoro::Task<> TradeSettingsBloc::load(QString search) {
    if (isClosed())
        co_return;
    m_exchangeQuery = GetTradeSettingsParams{1, kExchangePageSize, search};
    m_detailRequests.voidAll(); // the detail is cleared: nothing late may refill it
    updateState([&](TradeSettingsState s) {
        s.isLoading = true;
        // A `loadNext` still on the way becomes stale once `fetchPage` takes its ticket and will
        // not clear this flag itself.
        s.isLoadingMore = false;
        s.searchQuery = search.trimmed();
        s.clearDetail();
        return s;
    });
    co_await fetchPage(1, false);
}

QCoro::Task<> TradeSettingsBloc::loadNext() {
    const TradeSettingsState& s = state();
    // One page at a time: repeated calls while a page is on the way do nothing.
    if (isClosed() || s.isLoadingMore || s.isLoading || !s.hasNextPage)
        co_return;
    // `s` refers to the live state, so the number and the search are taken from it before
    // `updateState` changes it.
    const int next = s.pageNumber + 1;
    m_exchangeQuery = GetTradeSettingsParams{next, kExchangePageSize, s.searchQuery};
    updateState([](TradeSettingsState st) {
        st.isLoadingMore = true;
        return st;
    });
    co_await fetchPage(next, true);
}

// Opens an exchange, or searches again in the one already open. The old rows go at once, so they
// never stand under the new name, and the loading flag keeps `loadNextExchangeSymbols` from acting
// on the previous `detailHasNextPage`.
QCoro::Task<> TradeSettingsBloc::loadExchangeSymbols(int exchangeId, QString exchangeName, QString search) {
    if (isClosed())
        co_return;
    const QString trimmed = search.trimmed();
    m_detailQuery = GetTradeSettingsSymbolsParams{exchangeId, 1, kSymbolPageSize, trimmed};
    updateState([&](TradeSettingsState s) {
        s.isLoadingDetailSymbols = true;
        s.isLoadingMoreDetailSymbols = false;
        s.detailExchangeId = exchangeId;
        s.detailExchangeName = exchangeName;
        s.detailSearchQuery = trimmed;
        s.detailPageNumber = 1;
        s.detailSymbols.clear();
        s.detailTotalRecordCount.reset();
        return s;
    });
    co_await fetchDetailPage(1, false);
}

QCoro::Task<> TradeSettingsBloc::loadNextExchangeSymbols() {
    const TradeSettingsState& s = state();
    if (isClosed() || s.isLoadingMoreDetailSymbols || s.isLoadingDetailSymbols || !s.detailHasNextPage ||
        !m_detailQuery)
        co_return;
    const int next = s.detailPageNumber + 1;
    // The exchange id stays in the query; the page number is set by `fetchDetailPage`.
    m_detailQuery->search = s.detailSearchQuery;
    updateState([](TradeSettingsState st) {
        st.isLoadingMoreDetailSymbols = true;
        return st;
    });
    co_await fetchDetailPage(next, true);
}

void TradeSettingsBloc::closeExchangeDetail() {
    // With the query gone, a save that finishes later finds no open symbols to read again.
    m_detailQuery.reset();
    m_detailRequests.voidAll();
    updateState([](TradeSettingsState s) {
        s.clearDetail();
        return s;
    });
}

void TradeSettingsBloc::clearFeedback() {
    updateState([](TradeSettingsState s) {
        s.successFeedback.reset();
        s.errorFeedback.reset();
        return s;
    });
}

// The common end of the saves. `success` is shown last, together with the fresh rows; with none
// given, the feedback already set stays as it is.
QCoro::Task<> TradeSettingsBloc::reloadAfterSave(std::optional<QString> success, bool reloadSymbols) {
    updateState([&](TradeSettingsState s) {
        s.isUpdating = false;
        s.isLoading = true;
        s.isLoadingDetailSymbols = reloadSymbols;
        return s;
    });
    // Reading starts over at page 1 and replaces the list, so pages appended earlier have to be
    // loaded again.
    m_exchangeQuery = GetTradeSettingsParams{1, kExchangePageSize, state().searchQuery};
    QPointer<TradeSettingsBloc> self(this);
    co_await fetchPage(1, false);
    if (!self || isClosed())
        co_return;
    if (reloadSymbols)
        co_await fetchDetailPage(1, false);
    if (!self || isClosed())
        co_return;
    updateState([&](TradeSettingsState s) {
        s.isUpdating = false;
        if (success)
            s.successFeedback = success;
        return s;
    });
}

QCoro::Task<> TradeSettingsBloc::update(QList<int> exchangeIds, QList<int> symbolIds,
                                        TradeSettingsUpdatePayload payload) {
    if (isClosed() || state().isUpdating)
        co_return;
    beginSave();
    QPointer<TradeSettingsBloc> self(this);
    std::shared_ptr<UpdateTradeSettings> use = m_useCases.update;
    auto updating = (*use)(UpdateTradeSettingsParams{exchangeIds, symbolIds, payload});
    const Result<TradeSettingsBulkUpdateResult> result = co_await updating;
    if (!self || isClosed())
        co_return;
    // Chosen symbols take precedence over exchanges. With exchanges 3 and 5, no symbols and 5
    // open, the open symbols are read again; with 7 open instead, its detail is closed below. The
    // open exchange is looked up after the wait, so it is the one open now.
    const bool symbolsChosen = !symbolIds.isEmpty();
    const bool exchangesOnly = !symbolsChosen && !exchangeIds.isEmpty();
    const std::optional<int> open = state().detailExchangeId;
    const bool openUpdated = exchangesOnly && open && exchangeIds.contains(*open);
    const bool reloadSymbols = (symbolsChosen || openUpdated) && m_detailQuery.has_value();
    if (result.isFailure()) {
        // What may have been saved is read back; the failure stays on show.
        updateState([&](TradeSettingsState s) {
            s.errorFeedback = result.failure().message();
            return s;
        });
        // The open symbols are read again whatever was selected, since part of the update may have
        // been saved.
        co_await reloadAfterSave(std::nullopt, m_detailQuery.has_value());
        co_return;
    }
    // Must come before the reload, so that no late symbol page refills the closed detail.
    if (exchangesOnly && !openUpdated) {
        m_detailQuery.reset();
        m_detailRequests.voidAll();
        updateState([](TradeSettingsState s) {
            s.clearDetail();
            return s;
        });
    }
    // Pressed again after an outcome not known, the update is the earlier press's when every one
    // of its requests was answered for that press; when only some were, those parts are named.
    const TradeSettingsBulkUpdateResult& updated = result.value();
    const QString done = updated.message.isEmpty() ? QStringLiteral("Settings updated successfully") : updated.message;
    // Stays empty when the whole update was the earlier press's, as one sentence then covers it.
    // Otherwise it may join to "the exchange settings and 2 of the symbols".
    QStringList earlierParts;
    if (!updated.byEarlierPress && updated.exchangesByEarlierPress)
        earlierParts << QStringLiteral("the exchange settings");
    if (!updated.byEarlierPress && updated.symbolsByEarlierPress > 0)
        earlierParts << (updated.symbolsByEarlierPress == 1
                             ? QStringLiteral("1 of the symbols")
                             : QStringLiteral("%1 of the symbols").arg(updated.symbolsByEarlierPress));
    const QString message =
        updated.byEarlierPress ? ActingForm::toldOfAnswer(true, done, QStringLiteral("updated these settings"))
        : earlierParts.isEmpty()
            ? done
            : done + u' ' +
                  ActingForm::toldOfAnswer(true, QString(),
                                           QStringLiteral("updated ") + earlierParts.join(QStringLiteral(" and ")));
    co_await reloadAfterSave(message, reloadSymbols);
}

// Runs before the first wait of a save, so a second press already finds `isUpdating` set. Old
// feedback is removed so that what shows afterwards belongs to this save.
void TradeSettingsBloc::beginSave() {
    updateState([](TradeSettingsState s) {
        s.isUpdating = true;
        s.successFeedback.reset();
        s.errorFeedback.reset();
        return s;
    });
}

// Waits for a save that reports how many rows it wrote; the caller has already called `beginSave`.
// `one` is a whole sentence, while `many` follows the number.
QCoro::Task<> TradeSettingsBloc::finishCountedSave(QCoro::Task<Result<TradeSettingsRowsSaved>> saving, QString one,
                                                   QString many, QString earlierOne, QString earlierMany,
                                                   bool openSymbols) {
    QPointer<TradeSettingsBloc> self(this);
    const Result<TradeSettingsRowsSaved> saved = co_await saving;
    if (!self || isClosed())
        co_return;
    if (saved.isFailure()) {
        // The rows before the refusal are saved: what is shown is read back, the failure stays.
        updateState([&](TradeSettingsState s) {
            s.errorFeedback = saved.failure().message();
            return s;
        });
        // The symbols are read again only if the caller asks for it and an exchange is open.
        co_await reloadAfterSave(std::nullopt, openSymbols && m_detailQuery.has_value());
        co_return;
    }
    // Pressed again after an outcome not known, the save is the earlier press's when every row's
    // answer was that press's; when only some were, how many.
    const int rows = saved.value().saved;
    const int earlier = saved.value().savedByEarlierPress;
    // One row gives "Symbol settings updated.", three give "3 symbols updated.".
    const QString done = rows == 1 ? one : QString::number(rows) + u' ' + many;
    const QString message =
        rows > 0 && earlier == rows ? ActingForm::toldOfAnswer(true, done, rows == 1 ? earlierOne : earlierMany)
        : earlier == 0
            ? done
            : done + u' ' +
                  ActingForm::toldOfAnswer(true, QString(), QStringLiteral("updated %1 of them").arg(earlier));
    co_await reloadAfterSave(message, openSymbols && m_detailQuery.has_value());
}

QCoro::Task<> TradeSettingsBloc::saveSymbolOverrides(QList<int> symbolIds, QJsonObject body) {
    // An empty selection or body ends here without any feedback.
    if (isClosed() || symbolIds.isEmpty() || body.isEmpty() || state().isUpdating)
        co_return;
    beginSave();
    std::shared_ptr<SaveTradeSettingsSymbolOverrides> use = m_useCases.saveOverrides;
    auto saving =
        finishCountedSave((*use)(SaveTradeSettingsSymbolOverridesParams{body, symbolIds}),
                          QStringLiteral("Symbol settings updated."), QStringLiteral("symbols updated."),
                          QStringLiteral("updated this symbol"), QStringLiteral("updated these symbols"), true);
    co_await saving;
}

QCoro::Task<> TradeSettingsBloc::saveEquityExchanges(QList<QPair<int, QJsonObject>> bodiesByExchangeId) {
    if (isClosed() || bodiesByExchangeId.isEmpty() || state().isUpdating)
        co_return;
    beginSave();
    std::shared_ptr<SaveEquityExchangeTradeSettings> use = m_useCases.saveEquity;
    // The last argument is false, so symbols of an open exchange are not read again after this
    // save.
    auto saving = finishCountedSave((*use)(bodiesByExchangeId), QStringLiteral("Exchange settings updated."),
                                    QStringLiteral("exchanges updated."), QStringLiteral("updated this exchange"),
                                    QStringLiteral("updated these exchanges"), false);
    co_await saving;
}

} // namespace brakenvale::trade_settings
