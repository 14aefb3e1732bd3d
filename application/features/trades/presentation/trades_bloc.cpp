/*
 * Keeps the state of the executed trades list and changes it by page loads, live order records,
 * server actions and selection. loadPageOne() takes a ticket, fetches, and then replaces trades
 * and filteredTrades unless a newer load has begun. handleOrderRecord() edits trades and derives
 * filteredTrades from it again with the same passesFilters() test the load uses. runSingleAction()
 * holds actioningTradeId as its lock while the server call runs. Live records, actions and
 * selection are ignored until the status is loaded.
 */
#include "features/trades/presentation/trades_bloc.h"

#include "core/state/live_row_place.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/trades/domain/trades_book_rules.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace brakenvale {
namespace {

// The count shown after a live change: T rows believed, `rows` held, `passing` shown.
int tradesLiveTotal(int rows, int passing, int believed) {
    if (passing == 0)
        return 0;
    // When the filter hides no row, the larger count stands, as the server may hold further pages:
    // 100 rows, all passing, with 251 believed gives 251. When it hides some, the believed count
    // says nothing about the passing rows, so 40 passing of 100 gives 40.
    if (passing == rows)
        return std::max(rows, believed);
    return passing;
}

// The words must be given in upper case, as only the status is normalised: " deleted " matches
// u"DELETED".
bool tradesStatusIs(const QString& status, std::initializer_list<const char16_t*> words) {
    const QString upper = status.trimmed().toUpper();
    for (const char16_t* w : words) {
        if (upper == QStringView(w))
            return true;
    }
    return false;
}

TradesState tradesWithNotice(TradesState s, QString message, bool isError) {
    s.notice = std::move(message);
    s.noticeIsError = isError;
    // The number makes two equal messages in a row give states that compare as different.
    ++s.noticeNumber;
    return s;
}

} // namespace

QList<Trade> TradesState::visibleTrades() const {
    // The places are indices into filteredTrades, so they hold only as long as that list is
    // unchanged.
    const QList<int> places = tradesOfMarket(filteredTrades, marketTab == TradesMarketTab::equity);
    QList<Trade> out;
    out.reserve(places.size());
    for (const int place : places)
        out.append(filteredTrades.at(place));
    return out;
}

TradesBloc::TradesBloc(Deps deps, QObject* parent)
    : Cubit<TradesState>(TradesState{}, parent), m_deps(std::move(deps)), m_pageOneLoads(this) {}

bool TradesBloc::passesFilters(const Trade& t, const TradesFilters& f) const {
    // An empty profileScoped function counts as not scoped.
    const bool scoped = m_deps.profileScoped && m_deps.profileScoped();
    return ViewFilterMatcher::matchesClient(t.userName, f.client, scoped) &&
           ViewFilterMatcher::matchesExchange(t.exchange, f.exchange) &&
           ViewFilterMatcher::matchesSymbol(t.symbol, f.symbol, t.symbol) &&
           ViewFilterMatcher::matchesOrderType(t.orderType, f.orderType);
}

QCoro::Task<> TradesBloc::applyFilters(TradesFilters filters) {
    auto loading = loadPageOne(std::move(filters), false);
    co_await loading;
}

QCoro::Task<> TradesBloc::handleGapRecovery() {
    if (isClosed())
        co_return;
    const QDateTime at = m_deps.now();
    // The limit is counted from the start of the last accepted refresh: 4999 ms after it a call is
    // dropped, at 5000 ms it goes through.
    if (m_lastGapRefresh && m_lastGapRefresh->msecsTo(at) < 5000)
        co_return;
    m_lastGapRefresh = at;
    // A loaded list is refreshed silently with its own filters. In any other status there are no
    // rows to keep on screen, so the load starts from empty filters, which means today, and shows
    // as loading.
    const bool loaded = state().status == LoadStatus::loaded;
    auto loading = loadPageOne(loaded ? state().filters : TradesFilters{}, loaded);
    co_await loading;
}

QCoro::Task<> TradesBloc::loadPageOne(TradesFilters filters, bool silent) {
    if (isClosed())
        co_return;
    const QDate today = m_deps.today();
    if (!filters.startDate.isValid())
        filters.startDate = today;
    if (!filters.endDate.isValid())
        filters.endDate = today;
    // Runs after the defaults are filled in, so a lone start date in the future is also put in
    // order: from tomorrow with no end becomes today to tomorrow.
    if (filters.endDate < filters.startDate)
        std::swap(filters.startDate, filters.endDate);
    // Beginning a new load makes the tickets of earlier ones stale. It comes before the state
    // update and the fetch, so the newest call is the one whose reply counts.
    const RequestTicket ticket = m_pageOneLoads.begin();
    updateState([&](TradesState s) {
        s.isLoading = !silent;
        s.filters = filters;
        s.selectedTradeIds.clear();
        return s;
    });
    GetOrdersParams params;
    params.pageNumber = 1;
    params.pageSize = 100;
    params.status = QStringLiteral("FILLED");
    params.symbol = filters.symbol.value_or(QString()).trimmed();
    params.username = filters.client.value_or(QString()).trimmed();
    params.exchange = tradesExchangeApiValue(filters.exchange.value_or(QString()));
    params.orderType = tradesOrderTypeApiValue(filters.orderType.value_or(QString()));
    params.fromDate = filters.startDate.toString(QStringLiteral("yyyy-MM-dd"));
    params.toDate = filters.endDate.toString(QStringLiteral("yyyy-MM-dd"));
    QPointer<TradesBloc> self(this);
    auto fetching = m_deps.orders->fetchOrders(params);
    const Result<OrdersPage> page = co_await fetching;
    // During the wait the bloc may have been destroyed or a newer load begun. self is tested
    // first, and a stale reply is dropped whole, its failure included, which leaves isLoading to
    // the newer load.
    if (!self || !ticket.isCurrent())
        co_return;
    if (page.isFailure()) {
        // The rows, counts and filters stay as they were; only the status, the message and the
        // loading flag change.
        updateState([&](TradesState s) {
            s.status = LoadStatus::failure;
            s.errorMessage = page.failure().message();
            s.isLoading = false;
            return s;
        });
        co_return;
    }
    QList<Trade> rows;
    rows.reserve(page.value().records.size());
    for (const OrderRecord& r : page.value().records)
        rows.append(OrderToTradeMapper::fromOrderRecord(r));
    QList<Trade> filtered;
    // The server has already filtered by the same values; the local test is applied as well, so
    // that loaded rows and live rows obey one rule.
    for (const Trade& t : rows) {
        if (passesFilters(t, filters))
            filtered.append(t);
    }
    const TradesBookTotals totals = tradesFirstPageTotals(int(rows.size()), int(filtered.size()),
                                                          page.value().totalRecordCount, page.value().hasNextPage);
    updateState([&](TradesState s) {
        s.status = LoadStatus::loaded;
        s.errorMessage.clear();
        // Taken from the rows before the local filter, so clients whose rows it hides are still
        // listed.
        s.clients = clientsFromTrades(rows);
        s.trades = rows;
        s.filteredTrades = filtered;
        s.totalRecords = totals.totalRecords;
        s.hasNextPage = totals.hasNextPage;
        s.pageNumber = 1;
        s.isLoading = false;
        s.selectedTradeIds.clear();
        s.actioningTradeId.reset();
        return s;
    });
}

void TradesBloc::handleOrderRecord(const OrderRecord& record) {
    const TradesState& now = state();
    // Records that arrive during a visible load are dropped, as its reply replaces the rows. A
    // silent reload leaves isLoading false, so records are still applied meanwhile.
    if (isClosed() || now.status != LoadStatus::loaded || now.isLoading)
        return;
    const QString id = QString::number(record.id);
    const bool held = std::any_of(now.trades.begin(), now.trades.end(), [&](const Trade& t) { return t.id == id; });
    const bool removal = tradesStatusIs(record.status, {u"DELETED", u"REVERSED", u"REJECTED"});
    // Decides what happens below: with a value the row is inserted or replaced, without one a held
    // row is taken out. A filled order that no longer passes the filters therefore removes its
    // row, and one that was never held ends at the test after this.
    std::optional<Trade> row;
    if (!removal && record.isFilled()) {
        Trade mapped = OrderToTradeMapper::fromOrderRecord(record);
        // The day is the local one, and both ends of the date range are included.
        const QDate day = mapped.orderDateTime.toLocalTime().date();
        if (passesFilters(mapped, now.filters) && day >= now.filters.startDate && day <= now.filters.endDate)
            row = std::move(mapped);
    } else if (!removal) {
        return; // an order that is not filled changes nothing here
    }
    if (!row && !held)
        return;
    updateState([&](TradesState s) {
        // An inserted row adds one, a replaced row leaves the count alone, and a removal takes one
        // off but never goes below zero.
        int believed = s.totalRecords;
        if (row) {
            auto at = std::find_if(s.trades.begin(), s.trades.end(), [&](const Trade& t) { return t.id == id; });
            if (at != s.trades.end()) {
                *at = *row;
            } else {
                placeNewLiveRow(s.trades, *row);
                ++believed;
            }
        } else {
            s.trades.removeIf([&](const Trade& t) { return t.id == id; });
            believed = std::max(0, believed - 1);
            s.selectedTradeIds.remove(id);
        }
        // Rebuilt from all rows instead of patched, so filteredTrades keeps the order of trades.
        QList<Trade> filtered;
        for (const Trade& t : s.trades) {
            if (passesFilters(t, s.filters))
                filtered.append(t);
        }
        s.totalRecords = tradesLiveTotal(int(s.trades.size()), int(filtered.size()), believed);
        s.filteredTrades = std::move(filtered);
        return s;
    });
}

QCoro::Task<> TradesBloc::deleteTrade(QString tradeId, QString reason) {
    auto running = runSingleAction(TradesActionKind::remove, std::move(tradeId), std::move(reason));
    co_await running;
}

QCoro::Task<> TradesBloc::rejectTrade(QString tradeId, QString reason) {
    auto running = runSingleAction(TradesActionKind::reject, std::move(tradeId), std::move(reason));
    co_await running;
}

QCoro::Task<> TradesBloc::runSingleAction(TradesActionKind kind, QString tradeId, QString reason) {
    const TradesState& now = state();
    // An action already under way blocks the next, whichever trade it is for; the second call
    // returns without a notice.
    if (isClosed() || now.status != LoadStatus::loaded || now.actioningTradeId)
        co_return;
    const QString id = tradeId.trimmed();
    bool ok = false;
    // The whole text must be a number: "12a" sets ok to false and "0" fails the lower bound, and
    // both end in the notice. An empty id ends quietly.
    const qint64 number = id.toLongLong(&ok);
    if (id.isEmpty())
        co_return;
    if (!ok || number < 1) {
        emitState(tradesWithNotice(state(), QStringLiteral("Invalid trade id."), true));
        co_return;
    }
    updateState([&](TradesState s) {
        s.actioningTradeId = id;
        return s;
    });
    QPointer<TradesBloc> self(this);
    const bool removing = kind == TradesActionKind::remove;
    // Both branches below overwrite this; it is there because the result is declared before the
    // branch is chosen.
    Result<QString> result = ServerFailure(QStringLiteral("Action failed."));
    if (removing) {
        auto sending = m_deps.orders->deleteOrder(number, reason);
        result = co_await sending;
    } else {
        auto sending = m_deps.orders->rejectOrder(number, reason);
        result = co_await sending;
    }
    // The bloc may have been destroyed or closed during the server call, so nothing of it may be
    // touched before this test.
    if (!self || isClosed())
        co_return;
    updateState([&](TradesState s) {
        // Frees the lock on failure as well as on success, so another action can follow either
        // way.
        s.actioningTradeId.reset();
        if (result.isFailure()) {
            const QString message =
                result.failure().message().isEmpty() ? QStringLiteral("Action failed.") : result.failure().message();
            return tradesWithNotice(std::move(s), message, true);
        }
        s.trades.removeIf([&](const Trade& t) { return t.id == id; });
        s.filteredTrades.removeIf([&](const Trade& t) { return t.id == id; });
        s.selectedTradeIds.remove(id);
        // The upper bound is kept at zero or more because std::clamp needs low <= high: a total of
        // 5 gives 4, and 0 stays 0.
        s.totalRecords = std::clamp(s.totalRecords - 1, 0, std::max(s.totalRecords, 0));
        QString message = result.value();
        if (message.isEmpty())
            message =
                removing ? QStringLiteral("Trade deleted successfully") : QStringLiteral("Trade rejected successfully");
        return tradesWithNotice(std::move(s), message, false);
    });
}

void TradesBloc::changeMarketTab(TradesMarketTab tab) {
    if (state().status != LoadStatus::loaded || state().marketTab == tab)
        return;
    updateState([tab](TradesState s) {
        s.marketTab = tab;
        // Ticks made on the old tab would otherwise stay selected while their rows are out of
        // sight.
        s.selectedTradeIds.clear();
        return s;
    });
}

void TradesBloc::toggleTradeSelection(const QString& tradeId) {
    if (state().status != LoadStatus::loaded)
        return;
    updateState([&](TradesState s) {
        // remove() returns false when the id was not in the set, and only then is it added.
        if (!s.selectedTradeIds.remove(tradeId))
            s.selectedTradeIds.insert(tradeId);
        return s;
    });
}

void TradesBloc::selectAllTrades(bool select) {
    if (state().status != LoadStatus::loaded)
        return;
    updateState([select](TradesState s) {
        // Starts from an empty set, so selecting all replaces the earlier selection with the rows
        // of the current tab, and select = false clears it.
        QSet<QString> ids;
        if (select) {
            for (const Trade& t : s.visibleTrades())
                ids.insert(t.id);
        }
        s.selectedTradeIds = std::move(ids);
        return s;
    });
}

} // namespace brakenvale
