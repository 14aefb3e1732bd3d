/*
 * Fills the positions list in one of two shapes, single open positions for the client view or net
 * rows otherwise, and keeps it current between reads. Load and refresh both go through `read`,
 * which takes a ticket and then picks the paged or the one-request reader; a reader publishes only
 * while its ticket is current. Stream messages change rows and header totals in the state
 * directly, so a read that finishes later replaces their work. The equity totals a read stores are
 * used again when wallet messages rebuild the header.
 */
#include "features/positions/presentation/positions_list_bloc.h"

#include "core/utils/cut_short_text.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QHash>

namespace brakenvale {
namespace {

// Rows and totals stay as they were, so the last good list survives a failed read. `endRefresh`
// tells whether the refresh flag is cleared here or left to the caller.
void publishPositionsListFailure(Emitter<PositionsListState>& emit, const QString& message, bool endRefresh) {
    emit.update([&](PositionsListState s) {
        s.status = LoadStatus::failure;
        s.errorMessage = message;
        s.isLoadingMore = false;
        if (endRefresh)
            s.isRefreshing = false;
        return s;
    });
}

// The readers fill this by position in braces, so the order of the fields must match the order of
// the values there.
struct PositionsListTotals {
    double brokerage = 0;
    double realisedPnl = 0;
    double equityBrokerage = 0;
    double equityRealizedPnl = 0;
};

// A finished read over the state current now: the search text stays, everything else is the read's.
PositionsListState positionsListLoaded(PositionsListState s, bool clientView, QList<PositionRecord> positions,
                                       QList<NetPosition> net, int page, PositionsListTotals totals) {
    s.status = LoadStatus::loaded;
    s.isClientView = clientView;
    // Each reader passes an empty list for the view it did not read, so rows of the other view
    // never outlive a switch.
    s.positions = std::move(positions);
    s.netSummaryPositions = std::move(net);
    s.currentPage = page;
    // Both readers bring the complete list before they get here, so nothing is left to page in.
    s.hasMore = false;
    s.isLoadingMore = false;
    s.isRefreshing = false;
    s.errorMessage.reset();
    s.totalBrokerage = totals.brokerage;
    s.totalRealisedPnl = totals.realisedPnl;
    s.equityBrokerage = totals.equityBrokerage;
    s.equityRealizedPnl = totals.equityRealizedPnl;
    return s;
}

} // namespace

PositionsListBloc::PositionsListBloc(Deps deps, QObject* parent)
    : Bloc(PositionsListState{}, parent), m_deps(std::move(deps)), m_reads(this) {
    on<LoadPositionsListEvent>([this](LoadPositionsListEvent e, Emitter<PositionsListState> emit) -> QCoro::Task<> {
        emit.update([&](PositionsListState s) {
            s.status = LoadStatus::loading;
            s.isClientView = e.isClientView;
            s.isLoadingMore = false;
            s.errorMessage.reset();
            return s;
        });
        return read(e.isClientView, std::move(emit));
    });
    on<RefreshPositionsListEvent>(
        [this](RefreshPositionsListEvent, Emitter<PositionsListState> emit) -> QCoro::Task<> {
            // The coroutine is a lambda without captures that takes `self` and the emitter as
            // parameters: parameters are kept in the coroutine's frame, while captures would die
            // with the lambda object at the first suspension.
            return [](PositionsListBloc* self, Emitter<PositionsListState> emit) -> QCoro::Task<> {
                if (emit.state().isRefreshing)
                    co_return;
                emit.update([](PositionsListState s) {
                    s.isRefreshing = true;
                    s.errorMessage.reset();
                    return s;
                });
                // The emitter is copied here, not moved, because the flag is still checked through
                // it after the read.
                auto reading = self->read(emit.state().isClientView, emit);
                co_await reading;
                // A read that published its rows has cleared the flag already. It is still set
                // after a failed net read or one that stopped on a stale ticket, and would
                // otherwise stay on.
                if (emit.isActive() && emit.state().isRefreshing)
                    emit.update([](PositionsListState s) {
                        s.isRefreshing = false;
                        return s;
                    });
            }(this, std::move(emit));
        },
        EventRule::droppable);
    // Does nothing, since a read fetches every page itself.
    on<LoadMorePositionsListEvent>([](LoadMorePositionsListEvent, Emitter<PositionsListState>) {});
    on<UpdatePositionsSearchEvent>([](UpdatePositionsSearchEvent e, Emitter<PositionsListState> emit) {
        emit.update([&](PositionsListState s) {
            s.searchQuery = e.query;
            return s;
        });
    });
    on<HandlePositionStreamMessageEvent>([](HandlePositionStreamMessageEvent e, Emitter<PositionsListState> emit) {
        const PositionsListState now = emit.state();
        // Before a first read or after a failed one there is no current list to merge into, so the
        // message is dropped; during a load it is merged.
        if (now.status == LoadStatus::initial || now.status == LoadStatus::failure)
            return;
        const bool closed = e.message.isClosed();
        emit.update([&](PositionsListState s) {
            // The view decides which part of the message counts: its single position for a client,
            // its net row otherwise.
            if (s.isClientView)
                s.positions = mergePositionRecordWsUpdate(s.positions, e.message.position, closed);
            else
                s.netSummaryPositions = mergeNetPositionWsUpdate(
                    s.netSummaryPositions, NetPosition::fromStreamRow(e.message.netPosition), closed);
            s.status = LoadStatus::loaded;
            return s;
        });
    });
    on<HandleWalletUpdatedStreamMessageEvent>(
        [](HandleWalletUpdatedStreamMessageEvent e, Emitter<PositionsListState> emit) {
            // The equity parts added below come from a finished read, so the header waits for one.
            if (emit.state().status != LoadStatus::loaded)
                return;
            const WalletUpdatedStreamMessage& m = e.message;
            // With 40 of equity realised P&L from the last read, a message of 100 without that
            // part shows 140, and one that carries it shows 100.
            emit.update([&](PositionsListState s) {
                // The header figures are the message's own, the equity book's part added from the
                // last read unless the message carries it: applying it twice changes nothing.
                s.totalRealisedPnl = m.headerRealisedPnlAmount() + (m.hasEquityRealized() ? 0 : s.equityRealizedPnl);
                s.totalBrokerage = m.headerBrokerageAmount() + (m.hasEquityBrokerage() ? 0 : s.equityBrokerage);
                return s;
            });
        });
}

QCoro::Task<> PositionsListBloc::read(bool clientView, Emitter<PositionsListState> emit) {
    // Taken before the view is chosen, so both readers share one sequence and a read of one view
    // also outdates a running read of the other.
    const RequestTicket ticket = m_reads.begin();
    if (clientView) {
        auto reading = readOpenPositions(ticket, emit);
        co_await reading;
    } else {
        auto reading = readNetSummary(ticket, emit);
        co_await reading;
    }
}

QCoro::Task<> PositionsListBloc::readOpenPositions(RequestTicket ticket, Emitter<PositionsListState> emit) {
    // Copied into the coroutine's frame, so the page loop does not reach back into the bloc for it
    // after a suspension.
    std::function<QCoro::Task<Result<PositionsPage>>(GetPositionsParams)> getPositions = m_deps.getPositions;
    QList<PositionRecord> list;
    QHash<qint64, qsizetype> indexOfId; // a record seen again on a later page replaces its row
    // The totals are taken from the first page alone, not summed over the pages.
    PositionsPage first;
    int page = 1;
    int lastRead = 1;
    for (; page <= kPageCap; ++page) {
        GetPositionsParams params;
        params.page = page;
        params.pageSize = 100;
        params.status = QStringLiteral("OPEN");
        params.includePendingCarry = true;
        auto request = getPositions(params);
        Result<PositionsPage> reply = co_await request;
        // Checked after each page, so an outdated read stops asking for more as well as not
        // publishing.
        if (!ticket.isCurrent() || !emit.isActive())
            co_return;
        if (!reply) {
            // One failed page fails the whole read: the pages gathered so far are dropped and the
            // rows shown before stay.
            publishPositionsListFailure(emit, reply.failure().message(), true);
            co_return;
        }
        const PositionsPage& got = reply.value();
        if (page == 1)
            first = got;
        lastRead = page;
        for (const PositionRecord& record : got.records) {
            // The status is checked again on each record, whatever the request asked for; a
            // skipped record still counts towards `reached`.
            if (record.status.trimmed().toUpper() != u"OPEN")
                continue;
            const auto at = indexOfId.constFind(record.id);
            if (at != indexOfId.cend()) {
                list[*at] = record;
                continue;
            }
            indexOfId.insert(record.id, list.size());
            list << record;
        }
        // Counted from the page number and size in the reply, not those requested: page 3 of size
        // 100 with 40 records reaches 2 * 100 + 40 = 240, which ends the read when the total is
        // 240. The cast comes before the multiplication so the product is worked out in 64 bits.
        const qint64 reached = qint64(got.pageNumber - 1) * got.pageSize + got.records.size();
        // A page that adds nothing ends the read too, whatever total the server claims.
        if (got.records.isEmpty() || reached >= got.totalRecordCount)
            break;
        // More rows remain but no further page may be read, so the read fails with the count
        // reached instead of passing a partial list off as complete.
        if (page == kPageCap) {
            publishPositionsListFailure(emit, cutShortText(u"The list holds", reached, u"positions"), true);
            co_return;
        }
    }
    emit.update([&](PositionsListState s) {
        return positionsListLoaded(
            std::move(s), true, list, {}, lastRead,
            {first.totalBrokerage, first.totalRealisedPnl, first.equityBrokerage, first.equityRealizedPnl});
    });
}

QCoro::Task<> PositionsListBloc::readNetSummary(RequestTicket ticket, Emitter<PositionsListState> emit) {
    auto request = m_deps.getNetPositions(false);
    Result<NetPositionsResult> reply = co_await request;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (!reply) {
        // The refresh handler ends its own flag.
        publishPositionsListFailure(emit, reply.failure().message(), false);
        co_return;
    }
    const NetPositionsResult& got = reply.value();
    emit.update([&](PositionsListState s) {
        // The net rows come in a single reply, hence page 1 and no single positions.
        return positionsListLoaded(
            std::move(s), false, {}, got.positions, 1,
            {got.totalBrokerage, got.totalRealisedPnl, got.equityBrokerage, got.equityRealizedPnl});
    });
}

} // namespace brakenvale
