#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

struct PositionsListState {
    LoadStatus status = LoadStatus::initial;
    bool isClientView = true;               // the user's own open positions, else the net summary
    QList<PositionRecord> positions{};      // client view
    QList<NetPosition> netSummaryPositions{}; // net-summary view
    QString searchQuery{};
    int currentPage = 1;
    bool hasMore = false; // every page is read by a load
    bool isLoadingMore = false;
    bool isRefreshing = false;
    std::optional<QString> errorMessage{};
    double totalBrokerage = 0;
    double totalRealisedPnl = 0;
    double equityBrokerage = 0;
    double equityRealizedPnl = 0;
    bool operator==(const PositionsListState&) const = default;
};

struct LoadPositionsListEvent {
    bool isClientView = true;
};
struct RefreshPositionsListEvent {};
struct LoadMorePositionsListEvent {};
struct UpdatePositionsSearchEvent {
    QString query{};
};
struct HandlePositionStreamMessageEvent {
    PositionStreamMessage message{};
};
struct HandleWalletUpdatedStreamMessageEvent {
    WalletUpdatedStreamMessage message{};
};

// The phone layout's positions list: a client's own open positions (every page of 100, the
// records still open kept) or the net summary for everyone else, with the header brokerage and
// realised P&L; live position and wallet messages merge in (twice the same message gives the
// same state). A load or refresh supersedes the reads before it; a refresh that arrives while
// one runs is dropped. No window of this client shows it yet.
class PositionsListBloc final
    : public Bloc<PositionsListState, LoadPositionsListEvent, RefreshPositionsListEvent, LoadMorePositionsListEvent,
                  UpdatePositionsSearchEvent, HandlePositionStreamMessageEvent, HandleWalletUpdatedStreamMessageEvent> {
    Q_OBJECT
public:
    struct Deps {
        std::function<QCoro::Task<Result<PositionsPage>>(GetPositionsParams)> getPositions{};
        std::function<QCoro::Task<Result<NetPositionsResult>>(bool isClient)> getNetPositions{};
    };
    // A server that never reaches its total still ends after this many pages.
    static constexpr int kPageCap = 200;

    explicit PositionsListBloc(Deps deps, QObject* parent = nullptr);

private:
    // Reads the view's rows and publishes them; a failure publishes the failure state.
    QCoro::Task<> read(bool clientView, Emitter<PositionsListState> emit);
    QCoro::Task<> readOpenPositions(RequestTicket ticket, Emitter<PositionsListState> emit);
    QCoro::Task<> readNetSummary(RequestTicket ticket, Emitter<PositionsListState> emit);

    Deps m_deps;
    RequestGeneration m_reads;
};

} // namespace brakenvale
