#pragma once

#include "core/state/cubit.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/deals/domain/deals_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

struct DealDetailState {
    LoadStatus status = LoadStatus::initial;
    std::optional<DealDetail> detail{};
    QList<Deal> relatedDeals{};
    std::optional<QString> errorMessage{};
    bool operator==(const DealDetailState&) const = default;
};

// One deal's detail with the deals of the same symbol and client, read together. A failed
// related read leaves the list empty without failing the detail; a newer load wins.
class DealDetailBloc final : public Cubit<DealDetailState> {
    Q_OBJECT
public:
    explicit DealDetailBloc(DealsRepository* deals, QObject* parent = nullptr);

    QCoro::Task<> load(qint64 dealId, QString symbol, QString username, bool isClient);

private:
    DealsRepository* m_deals;
    RequestGeneration m_loads;
};

} // namespace brakenvale
