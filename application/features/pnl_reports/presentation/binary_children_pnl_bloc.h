#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/pnl_reports/domain/binary_children_pnl.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale {

struct BinaryChildrenPnlState {
    LoadStatus status = LoadStatus::initial;
    QList<BinaryChildrenPnlReport> rows{};
    BinaryChildrenPnlSummary summary{};
    std::optional<BinaryChildrenPnlBillPeriod> billPeriod{};
    std::optional<double> ourPnl{};        // none when the own share could not be read
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const BinaryChildrenPnlState&) const = default;
};

struct ResetBinaryChildrenPnlFilters {};

// The binary children report of the signed-in user: a reset loads the children and the own share
// together; a failed children read is the error (the own share is dropped), a failed own share
// leaves it out. The latest reset wins. No screen shows it: it is reached through the registry.
class BinaryChildrenPnlBloc final : public Bloc<BinaryChildrenPnlState, ResetBinaryChildrenPnlFilters> {
    Q_OBJECT
public:
    using GetChildren = std::function<QCoro::Task<Result<BinaryChildrenPnlResult>>()>;
    using GetOurShare = std::function<QCoro::Task<Result<BinaryOurPlShare>>()>;
    BinaryChildrenPnlBloc(GetChildren children, GetOurShare ourShare, QObject* parent = nullptr);

private:
    QCoro::Task<> load(Emitter<BinaryChildrenPnlState> emit);

    GetChildren m_children;
    GetOurShare m_ourShare;
    RequestGeneration m_reads;
};

} // namespace brakenvale
