#include "features/pnl_reports/presentation/default_our_net_cubit.h"

#include "features/pnl_reports/domain/pnl_live_figures.h"

#include <algorithm>

namespace brakenvale {

DefaultOurNetCubit::DefaultOurNetCubit(Load load, std::function<PositionQuoteBook()> quotes,
                                       std::function<bool()> spreadAware, QObject* parent)
    : DefaultOurNetSource(parent), m_load(std::move(load)), m_quotes(std::move(quotes)),
      m_spreadAware(std::move(spreadAware)) {}

QStringList DefaultOurNetCubit::openPositionSymbols() const {
    return ProfitAndLossLivePnl::collectSymbols(m_state.rows);
}

double DefaultOurNetCubit::liveOurNet() const {
    const PositionQuoteBook book = m_quotes ? m_quotes() : PositionQuoteBook{};
    const bool spread = m_spreadAware && m_spreadAware();
    LiveParts& live = m_live;
    const auto ourNetOf = [&](int row) {
        return ProfitAndLossLivePnl::figures(m_state.rows.at(row), book, spread).ourNet;
    };
    if (!live.valid || live.spread != spread) {
        live = LiveParts{};
        live.valid = true;
        live.spread = spread;
        PositionAmountSum fixed;
        for (int i = 0; i < m_state.rows.size(); ++i) {
            const ProfitAndLossReport& row = m_state.rows.at(i);
            if (row.openPositions.isEmpty()) {
                fixed.add(ourNetOf(i));
                continue;
            }
            const int place = int(live.rows.size());
            live.rows.push_back(i);
            live.ourNet.push_back(ourNetOf(i));
            live.sum.add(live.ourNet.back());
            for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
                const QString symbol = PositionQuoteBook::normalizeSymbol(leg.symbol);
                std::vector<int>& places = live.bySymbol[symbol];
                if (places.empty() || places.back() != place)
                    places.push_back(place);
                live.seen.insert(symbol, book.quoteForSymbol(symbol));
            }
        }
        live.fixed = fixed.value();
        live.repriced = int(live.rows.size());
    } else {
        std::vector<int> moved;
        for (auto it = live.seen.begin(); it != live.seen.end(); ++it) {
            std::optional<PositionQuote> now = book.quoteForSymbol(it.key());
            if (now == it.value())
                continue;
            it.value() = std::move(now);
            const std::vector<int>& places = live.bySymbol[it.key()];
            moved.insert(moved.end(), places.begin(), places.end());
        }
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        for (const int place : moved) {
            const double next = ourNetOf(live.rows[std::size_t(place)]);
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
    m_state = std::move(next);
    m_live.valid = false; // other rows: priced afresh
    Q_EMIT changed();
}

void DefaultOurNetCubit::ensureLoaded() {
    if (m_state.loading || m_state.loaded || !m_load)
        return;
    DefaultOurNetState next = m_state;
    next.loading = true;
    next.errorMessage.reset();
    emitState(std::move(next));
    run(QPointer<DefaultOurNetCubit>(this), m_load, m_generation);
}

void DefaultOurNetCubit::reset() {
    ++m_generation; // a load running now answers nobody
    emitState(DefaultOurNetState{});
}

QCoro::Task<void> DefaultOurNetCubit::run(QPointer<DefaultOurNetCubit> self, Load load, quint64 generation) {
    auto request = load();
    Result<ProfitAndLossReportResult> reply = co_await request;
    if (!self || self->m_generation != generation)
        co_return;
    DefaultOurNetState next;
    if (reply.isFailure()) {
        next.rows = self->m_state.rows;
        next.errorMessage = reply.failure().message();
    } else {
        next.rows = reply.value().records;
        next.loaded = true;
    }
    self->emitState(std::move(next));
}

} // namespace brakenvale
