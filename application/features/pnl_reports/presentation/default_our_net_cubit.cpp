#include "features/pnl_reports/presentation/default_our_net_cubit.h"

#include "features/pnl_reports/domain/pnl_live_figures.h"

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
    return ProfitAndLossLivePnl::liveTotals(m_state.rows, book, spread).ourNet;
}

void DefaultOurNetCubit::emitState(DefaultOurNetState next) {
    if (next == m_state)
        return;
    m_state = std::move(next);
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
