/*
 * Loads one deal's detail together with its related deals and publishes both as a single state.
 * load takes a ticket and shows loading over the old detail, then starts the reads and awaits them
 * in turn. The replies are dropped when the bloc is gone or another load has begun.
 */
#include "features/deals/presentation/deal_detail_bloc.h"

#include <QPointer>

namespace brakenvale {

DealDetailBloc::DealDetailBloc(DealsRepository* deals, QObject* parent)
    : Cubit<DealDetailState>(DealDetailState{}, parent), m_deals(deals), m_loads(this) {}

QCoro::Task<> DealDetailBloc::load(qint64 dealId, QString symbol, QString username, bool isClient) {
    if (isClosed())
        co_return;
    const RequestTicket ticket = m_loads.begin();
    updateState([](DealDetailState s) {
        s.status = LoadStatus::loading;
        s.errorMessage.reset();
        return s;
    });
    QPointer<DealDetailBloc> self(this);
    // Both requests start before either is awaited.
    auto detailRead = m_deals->getDealDetail(dealId);
    // Without a symbol no related read starts, and the related list ends up empty.
    const bool wantsRelated = !symbol.trimmed().isEmpty();
    GetRelatedDealsParams params;
    params.symbol = symbol;
    params.username = username;
    params.isClient = isClient;
    std::optional<QCoro::Task<Result<QList<Deal>>>> relatedRead;
    if (wantsRelated)
        relatedRead.emplace(m_deals->getRelatedDeals(params));
    const Result<DealDetail> detail = co_await detailRead;
    Result<QList<Deal>> related = QList<Deal>();
    if (relatedRead) {
        QCoro::Task<Result<QList<Deal>>>& pending = *relatedRead;
        related = co_await pending;
    }
    // Tested after both awaits, since the bloc may be deleted or load called again during either.
    if (!self || !ticket.isCurrent())
        co_return;
    if (detail.isFailure()) {
        updateState([&](DealDetailState s) {
            s.status = LoadStatus::failure;
            s.errorMessage = detail.failure().message();
            return s;
        });
        co_return;
    }
    // Built from a fresh state, so no earlier error survives.
    DealDetailState next;
    next.status = LoadStatus::loaded;
    next.detail = detail.value();
    next.relatedDeals = related.isOk() ? related.value() : QList<Deal>();
    emitState(std::move(next));
}

} // namespace brakenvale
