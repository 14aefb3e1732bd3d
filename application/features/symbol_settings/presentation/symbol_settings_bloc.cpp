/*
 * Loads the symbol settings page by page, together with the exchanges their filter offers. Both
 * load events lead to fetchSymbols, which publishes an interim state, reads the exchanges, looks
 * up the chosen one's id and only then asks for the symbols. Each call takes a new ticket from
 * m_requests, so the latest load wins and an earlier one stops at its next check. The state before
 * the load is kept aside to be restored if the symbol page fails.
 */
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"

#include "core/utils/json_readers.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

// An unset exchange and one that normalizes to nothing both become empty text, so two filters can
// be compared as plain strings.
QString ssbExchangeText(const std::optional<QString>& exchange) {
    return normalizeFilterValue(exchange).value_or(QString());
}

// The name must match exactly, case included; none when no name is given or the list lacks it.
std::optional<qint64> ssbExchangeId(const QList<ExchangeModel>& exchanges, const std::optional<QString>& name) {
    if (!name)
        return std::nullopt;
    for (const ExchangeModel& exchange : exchanges)
        if (exchange.name == *name)
            return exchange.id;
    return std::nullopt;
}

} // namespace

SymbolSettingsBloc::SymbolSettingsBloc(std::shared_ptr<SymbolMasterSource> source,
                                       std::shared_ptr<trade_settings::ExchangeSettingsRepository> exchanges,
                                       QObject* parent)
    : Bloc(SymbolSettingsState{}, parent), m_source(std::move(source)), m_exchanges(std::move(exchanges)),
      m_requests(this) {
    on<LoadSymbolSettingsEvent>([this](LoadSymbolSettingsEvent event, Emitter<SymbolSettingsState> emit) {
        return fetchSymbols(event.exchange, event.pageNumber, true, event.search, std::nullopt, emit);
    });
    // Ignored while a page or a refresh loads: a load sets those flags before its first wait, so
    // a second scroll signal finds them set and no page is asked for twice.
    on<LoadNextSymbolSettingsPageEvent>([this](LoadNextSymbolSettingsPageEvent,
                                               Emitter<SymbolSettingsState> emit) -> QCoro::Task<> {
        const SymbolSettingsState* current = loaded();
        if (!current || current->isLoadingMore || current->isRefreshingSymbols || !current->hasNextPage)
            co_return;
        // A copy, because `current` points to the holder's own state, which the interim state of
        // fetchSymbols replaces.
        const SymbolSettingsState prior = *current;
        auto loading =
            fetchSymbols(prior.currentExchange, prior.pageNumber + 1, false, prior.searchQuery, prior, std::move(emit));
        co_await loading;
    });
}

// Reads the list again from page 1 under the exchange and search on show, so pages scrolled in
// since are dropped. Does nothing before a first list has loaded.
void SymbolSettingsBloc::reloadShown() {
    if (isClosed())
        return;
    if (const SymbolSettingsState* s = loaded())
        add(LoadSymbolSettingsEvent{s->currentExchange, s->searchQuery, 1});
}

// Checks no ticket between its pages; fetchSymbols does so once the whole list is back.
QCoro::Task<QList<ExchangeModel>> SymbolSettingsBloc::loadAllTradeExchanges() {
    QList<ExchangeModel> merged;
    QHash<qint64, qsizetype> at;
    std::shared_ptr<trade_settings::ExchangeSettingsRepository> repository = m_exchanges;
    if (!repository)
        co_return merged;
    for (int pageNumber = 1; pageNumber <= kExchangePageCeiling; ++pageNumber) {
        auto reading = repository->getExchangeSettings(pageNumber, kPageSize, QString());
        const Result<QList<ExchangeModel>> page = co_await reading;
        if (page.isFailure())
            break; // the exchanges read so far are the filter's choices
        int kept = 0;
        for (const ExchangeModel& exchange : page.value()) {
            if (exchange.id == 0 || exchange.name.isEmpty() || exchange.isDeleted || !exchange.isActive)
                continue;
            ++kept;
            // An exchange met again replaces its earlier entry in place: if id 7 stands at
            // position 2, the later record overwrites merged[2] and the list does not grow.
            const auto known = at.constFind(exchange.id);
            if (known != at.cend()) {
                merged[*known] = exchange;
            } else {
                at.insert(exchange.id, merged.size());
                merged.append(exchange);
            }
        }
        if (kept < kPageSize)
            break;
    }
    // Sorting comes last because the positions held in `at` are true only for the order of
    // arrival.
    sortExchangesBySequence(merged);
    co_return merged;
}

QCoro::Task<> SymbolSettingsBloc::fetchSymbols(std::optional<QString> exchange, int pageNumber, bool reset,
                                               QString search, std::optional<SymbolSettingsState> prior,
                                               Emitter<SymbolSettingsState> emit) {
    const RequestTicket ticket = m_requests.begin();
    if (!prior && loaded())
        prior = *loaded();
    const QString exchangeText = ssbExchangeText(exchange);
    const std::optional<QString> normalised = exchangeText.isEmpty() ? std::nullopt : std::optional(exchangeText);
    const QString trimmedSearch = search.trimmed();
    if (!prior) {
        emit(SymbolSettingsState{.status = LoadStatus::loading});
    } else {
        const bool exchangeChanged = exchangeText != ssbExchangeText(prior->currentExchange);
        const bool searchChanged = trimmedSearch != prior->searchQuery.trimmed();
        // With page 2 shown, asking for page 3 without a reset is loading more: the rows stay and
        // the page number moves only when the answer lands. A reset is a refresh and empties the
        // rows at once.
        const bool loadingMore = !reset && prior->pageNumber < pageNumber;
        SymbolSettingsState interim = *prior;
        if (reset || exchangeChanged || searchChanged)
            interim.settings.clear();
        interim.isLoadingMore = loadingMore;
        interim.isRefreshingSymbols = !loadingMore && (reset || exchangeChanged || searchChanged);
        if (!loadingMore)
            interim.pageNumber = pageNumber;
        interim.currentExchange = normalised;
        // Provisional, from the exchanges already known; the list read below decides the id that
        // is sent and kept.
        interim.currentExchangeId = ssbExchangeId(prior->tradeExchanges, normalised);
        interim.searchQuery = trimmedSearch;
        emit(interim);
    }

    auto loadingExchanges = loadAllTradeExchanges();
    const QList<ExchangeModel> exchanges = co_await loadingExchanges;
    // Checked between the two requests as well, so an outdated load does not go on to ask for
    // symbols.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Without a match no id is passed, though the query still carries the exchange's name.
    const std::optional<qint64> exchangeId = ssbExchangeId(exchanges, normalised);
    SymbolPageQuery query;
    query.exchange = normalised;
    query.search = trimmedSearch;
    query.pageSize = kPageSize;
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto reading = source->fetchSymbolSettingsPage(
        exchangeId ? std::optional<QString>(QString::number(*exchangeId)) : std::nullopt, pageNumber, query);
    const Result<PagedListResult<SymbolSetting>> page = co_await reading;
    // A newer query, a closed page or a destroyed holder: this reply is no one's.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (page.isFailure()) {
        if (!prior) {
            emit(SymbolSettingsState{.status = LoadStatus::failure,
                                     .errorMessage = QStringLiteral("Failed to load symbol settings: Exception: ") +
                                                     page.failure().message()});
            co_return;
        }
        // Brings back the filter, rows and page number the interim state changed. Both flags are
        // lowered because `prior` may itself be the interim state of a load this one outdated,
        // which will never lower them.
        SymbolSettingsState restored = *prior;
        restored.isLoadingMore = false;
        restored.isRefreshingSymbols = false;
        emit(restored);
        co_return;
    }
    const PagedListResult<SymbolSetting>& got = page.value();
    SymbolSettingsState next;
    next.status = LoadStatus::loaded;
    // Read again after the waits: this is the interim state, whose rows are already empty if the
    // exchange or search changed.
    const SymbolSettingsState* current = loaded();
    bool addedNothing = false;
    if (reset || pageNumber == 1 || !current) {
        next.settings = got.items;
    } else {
        const auto idOf = [](const SymbolSetting& s) {
            return s.symbolId > 0 ? std::optional<qint64>(s.symbolId) : std::nullopt;
        };
        QSet<qint64> known;
        for (const SymbolSetting& s : current->settings)
            known.insert(s.symbolId);
        // Compared by id: with 1, 2 and 3 listed, a page of 2 and 3 adds nothing, while one of 3
        // and 4 does. An empty page also counts as adding nothing, hence the item count in the
        // test below.
        addedNothing = std::none_of(got.items.cbegin(), got.items.cend(),
                                    [&known](const SymbolSetting& s) { return !known.contains(s.symbolId); });
        next.settings = appendPagedItems(current->settings, got.items, idOf);
    }
    next.totalRecordCount = got.totalRecordCount.value_or(got.itemCount);
    // The page's own word comes first, then the total, and last whether the page was full. The
    // product is taken in qint64 so that a high page number cannot overflow an int.
    if (got.hasNextPage)
        next.hasNextPage = *got.hasNextPage;
    else if (got.totalRecordCount)
        next.hasNextPage = qint64(pageNumber) * kPageSize < *got.totalRecordCount;
    else
        next.hasNextPage = got.itemCount >= kPageSize;
    // A further page that brought no record new to the list ends the paging (bounded).
    if (addedNothing && got.itemCount > 0)
        next.hasNextPage = false;
    // Stored normalized and trimmed, the form in which the next load compares its own filter with
    // this one.
    next.currentExchange = normalised;
    next.currentExchangeId = exchangeId;
    next.tradeExchanges = exchanges;
    next.searchQuery = trimmedSearch;
    next.pageNumber = pageNumber;
    emit(std::move(next));
}

} // namespace brakenvale::symbol_settings
