/*
 * Loads the binary children report: a reset publishes a loading state, then load awaits both
 * requests and publishes either a failure or a complete new state.
 */
#include "features/pnl_reports/presentation/binary_children_pnl_bloc.h"

namespace brakenvale {

BinaryChildrenPnlBloc::BinaryChildrenPnlBloc(GetChildren children, GetOurShare ourShare, QObject* parent)
    : Bloc(BinaryChildrenPnlState{}, parent), m_children(std::move(children)), m_ourShare(std::move(ourShare)),
      m_reads(this) {
    on<ResetBinaryChildrenPnlFilters>([this](ResetBinaryChildrenPnlFilters, Emitter<BinaryChildrenPnlState> emit) {
        // A fresh state, so rows and errors of the previous load disappear at once.
        emit(BinaryChildrenPnlState{.status = LoadStatus::loading});
        return load(std::move(emit));
    });
}

QCoro::Task<> BinaryChildrenPnlBloc::load(Emitter<BinaryChildrenPnlState> emit) {
    const RequestTicket ticket = m_reads.begin();
    // Both requests start together; the children are awaited first.
    auto children = m_children();
    auto share = m_ourShare();
    Result<BinaryChildrenPnlResult> rows = co_await children;
    Result<BinaryOurPlShare> own = co_await share;
    // Checked after both awaits, since a newer reset or a closed emitter may have overtaken this
    // load meanwhile; its result is then dropped silently.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (rows.isFailure()) {
        emit(BinaryChildrenPnlState{.status = LoadStatus::failure, .errorMessage = rows.failure().message()});
        co_return;
    }
    BinaryChildrenPnlState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.rows = rows.value().records;
    loaded.summary = rows.value().summary;
    loaded.billPeriod = rows.value().billPeriod;
    // Otherwise ourPnl stays unset, which differs from a share of zero.
    if (own.isOk())
        loaded.ourPnl = own.value().ourPnl;
    emit(std::move(loaded));
}

} // namespace brakenvale
