/*
 * Splits one report's our net into a fixed part and a running sum over the rows with open
 * positions, so a moved quote costs only the rows it touches. `ensureLoaded` starts `run`, which
 * awaits the reply, prices it on the worker pool, then swaps in state, live parts and symbols
 * together before `changed` goes out. `liveOurNet` compares current quotes with those last priced
 * and updates the parts in place, although it is const; nothing locks them, so the cubit belongs
 * to one thread.
 */
#include "features/pnl_reports/presentation/default_our_net_cubit.h"

#include "core/utils/worker_pool.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace brakenvale {

DefaultOurNetCubit::DefaultOurNetCubit(Load load, std::function<PositionQuoteBook()> quotes,
                                       std::function<bool()> spreadAware, QObject* parent)
    : DefaultOurNetSource(parent), m_load(std::move(load)), m_quotes(std::move(quotes)),
      m_spreadAware(std::move(spreadAware)) {}

QStringList DefaultOurNetCubit::openPositionSymbols() const {
    return m_symbols;
}

DefaultOurNetCubit::LiveParts DefaultOurNetCubit::LiveParts::priced(const DefaultOurNetState& state,
                                                                    const PositionQuoteBook& book, bool spread) {
    const QList<ProfitAndLossReport>& rows = state.rows;
    LiveParts live;
    live.valid = true;
    live.spread = spread;
    PositionAmountSum fixed;
    // The left-out rows have no positions here to price, so their sum joins the part that quotes
    // never move.
    fixed.add(state.leftOutOurNet);
    for (int i = 0; i < rows.size(); ++i) {
        const ProfitAndLossReport& row = rows.at(i);
        const double ourNet = ProfitAndLossLivePnl::figures(row, book, spread).ourNet;
        if (row.openPositions.isEmpty()) {
            fixed.add(ourNet);
            continue;
        }
        // `i` counts all rows, `place` only those with open positions: if rows 1 and 3 have some,
        // row 3 gets place 1 and `live.rows[1]` is 3.
        const int place = int(live.rows.size());
        live.rows.push_back(i);
        live.ourNet.push_back(ourNet);
        live.sum.add(ourNet);
        for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
            const QString symbol = PositionQuoteBook::normalizeSymbol(leg.symbol);
            std::vector<int>& places = live.bySymbol[symbol];
            // Rows are walked in order, so checking the last place is enough to list a row once
            // per symbol, even with legs A, B, A.
            if (places.empty() || places.back() != place)
                places.push_back(place);
            // A missing quote is stored too, so the first one to arrive counts as a move.
            live.seen.insert(symbol, book.quoteForSymbol(symbol));
        }
    }
    live.fixed = fixed.value();
    live.repriced = int(live.rows.size());
    return live;
}

double DefaultOurNetCubit::liveOurNet() const {
    const PositionQuoteBook book = m_quotes ? m_quotes() : PositionQuoteBook{};
    const bool spread = m_spreadAware && m_spreadAware();
    LiveParts& live = m_live;
    // The spread setting goes into the pricing of the rows, so a change of it discards all parts,
    // and this thread prices them afresh.
    if (!live.valid || live.spread != spread) {
        live = LiveParts::priced(m_state, book, spread);
    } else {
        std::vector<int> moved;
        for (auto it = live.seen.begin(); it != live.seen.end(); ++it) {
            std::optional<PositionQuote> now = book.quoteForSymbol(it.key());
            if (now == it.value())
                continue;
            // Stored so that the next call compares against it; otherwise the same move would be
            // priced again on every call.
            it.value() = std::move(now);
            const std::vector<int>& places = live.bySymbol[it.key()];
            moved.insert(moved.end(), places.begin(), places.end());
        }
        // A row holding two moved symbols is listed twice: places 0, 2 and 2, 5 become 0, 2, 5.
        // `std::unique` drops only neighbours, hence the sort.
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        for (const int place : moved) {
            const double next =
                ProfitAndLossLivePnl::figures(m_state.rows.at(live.rows[std::size_t(place)]), book, spread).ourNet;
            // The old figure must leave the sum before it is overwritten: a sum of 300 with a row
            // going from 50 to 80 becomes 330.
            live.sum.subtract(live.ourNet[std::size_t(place)]);
            live.sum.add(next);
            live.ourNet[std::size_t(place)] = next;
        }
        live.repriced = int(moved.size());
    }
    PositionAmountSum total;
    total.add(live.fixed);
    total.add(live.sum.value());
    return total.value();
}

void DefaultOurNetCubit::emitState(DefaultOurNetState next) {
    if (next == m_state)
        return;
    // Compares buffers, not rows, and must run before `next` is moved from. `ensureLoaded` copies
    // `m_state`, so its rows share the buffer and the priced parts survive the loading mark.
    const bool sameRows = next.rows.constData() == m_state.rows.constData() && next.rows.size() == m_state.rows.size();
    m_state = std::move(next);
    if (!sameRows) { // other rows: priced afresh
        m_live.valid = false;
        m_symbols = ProfitAndLossLivePnl::collectSymbols(m_state.rows);
    }
    Q_EMIT changed();
}

void DefaultOurNetCubit::ensureLoaded() {
    if (m_state.loading || m_state.loaded || !m_load)
        return;
    DefaultOurNetState next = m_state;
    // Set before the load starts, so a listener of `changed` that calls `ensureLoaded` again
    // returns at once.
    next.loading = true;
    next.errorMessage.reset();
    emitState(std::move(next));
    run(QPointer<DefaultOurNetCubit>(this), m_load, m_generation);
}

void DefaultOurNetCubit::reset() {
    ++m_generation; // a load running now answers nobody
    // The blank state also clears `loading`, so a new load can start while the old one still runs.
    emitState(DefaultOurNetState{});
}

// Static, because the coroutine can outlive the cubit: `self` is tested after each `co_await`
// before use. The copy of `load` keeps its captures alive while suspended.
QCoro::Task<void> DefaultOurNetCubit::run(QPointer<DefaultOurNetCubit> self, Load load, quint64 generation) {
    auto request = load();
    Result<ProfitAndLossReportResult> reply = co_await request;
    if (!self || self->m_generation != generation)
        co_return;
    DefaultOurNetState next;
    if (reply.isFailure()) {
        next.rows = self->m_state.rows;
        next.errorMessage = reply.failure().message();
        self->emitState(std::move(next));
        co_return;
    }
    // A master's report of 50,000 children is priced and its symbols gathered on a worker,
    // against the market as the reply came: the UI thread then prices only what moves.
    const ProfitAndLossReportResult& report = reply.value();
    next.rows = report.records;
    // A total of 0 with 12 records gives 12, so no rows count as left out.
    next.reportRows = std::max<qint64>(report.totalRecordCount, report.records.size());
    if (next.reportRows > report.records.size()) {
        // A summary with only some rows: the others count as the server's summary has them.
        PositionAmountSum leftOut;
        // With a summary of 1000 and given rows of 200 and 300, 500 is left out.
        leftOut.add(report.summary.ourNet);
        for (const ProfitAndLossReport& row : report.records)
            leftOut.subtract(row.ourNet);
        next.leftOutOurNet = leftOut.value();
    }
    next.loaded = true;
    // Quotes and spread are read before the hand-over, so the worker uses its captured values and
    // never touches the cubit.
    const PositionQuoteBook book = self->m_quotes ? self->m_quotes().detached() : PositionQuoteBook{};
    const bool spread = self->m_spreadAware && self->m_spreadAware();
    auto pricing = QtConcurrent::run(workerPool(), [next, book, spread] {
        return std::make_pair(LiveParts::priced(next, book, spread), ProfitAndLossLivePnl::collectSymbols(next.rows));
    });
    std::pair<LiveParts, QStringList> priced = co_await pricing;
    if (!self || self->m_generation != generation)
        co_return;
    if (next == self->m_state)
        co_return;
    // Bypasses `emitState`, which would invalidate the parts just priced and gather the symbols
    // again on this thread.
    self->m_state = std::move(next);
    self->m_live = std::move(priced.first);
    self->m_symbols = std::move(priced.second);
    Q_EMIT self->changed();
}

} // namespace brakenvale
