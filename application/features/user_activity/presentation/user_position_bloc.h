#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_activity/domain/user_positions.h"

#include <optional>

namespace brakenvale {

struct LoadUserPositions {
    GetUserPositionsParams params{};
};
struct UpdateUserPositionFilters {
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    bool clearSymbol = false;
};
struct ApplyUserPositionFilters {};
struct ResetUserPositionFilters {};
struct ImportUserPositionsEvent {
    ImportUserPositionsParams importParams{};
    GetUserPositionsParams positionsParams{};
};
struct ClearUserPositionActionFeedback {};
struct HandleUserPositionStreamMessageEvent {
    PositionStreamMessage message{};
    QString userId{};
};
struct HandleUserWalletUpdatedStreamMessageEvent {
    WalletUpdatedStreamMessage message{};
};

// The positions tab. Once read, its totals are the server's as the last read gave them (a read
// without a summary keeps the one held), moved on since by the wallet's events.
struct UserPositionState : UserPositionTotals {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QList<UserPosition> allPositions{};
    QList<UserPosition> filteredPositions{};
    std::optional<QString> selectedExchange{}; // stored form: "All" or a trimmed name
    std::optional<QString> selectedSymbol{};
    QStringList exchanges{};
    QStringList symbols{};
    bool isImporting = false;
    std::optional<QString> actionSuccess{};
    bool actionSuccessIsWarning = false;
    std::optional<TradeImportResult> importResult{};
    std::optional<QString> actionError{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    // A chosen exchange or symbol (a stored "All" counts) makes the totals the shown rows' sums.
    bool hasActiveFilters() const;
    double shownBrokerage() const;
    double shownRealisedPnl() const;
    bool equityExchangeSelected() const;
    // The server's summary, else one made of the figures held and the shown rows' count.
    PositionSummary displaySummary() const;
    void clearActionFeedback();
    bool operator==(const UserPositionState&) const = default;
};

// The positions tab of one user: his rows and footer figures, the exchange and symbol filters with
// their options, the trade import (then a quiet reload) and the live rows and wallet figures of
// that user. A load supersedes every earlier reading; a reply applies to the state current when it
// arrives, and only while no newer load began.
class UserPositionBloc
    : public Bloc<UserPositionState, LoadUserPositions, UpdateUserPositionFilters, ApplyUserPositionFilters,
                  ResetUserPositionFilters, ImportUserPositionsEvent, ClearUserPositionActionFeedback,
                  HandleUserPositionStreamMessageEvent, HandleUserWalletUpdatedStreamMessageEvent> {
    Q_OBJECT
public:
    UserPositionBloc(std::shared_ptr<GetUserPositions> getPositions,
                     std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                     std::shared_ptr<GetUserPositionFilterSymbols> getSymbols,
                     std::shared_ptr<ImportUserPositions> importPositions, QObject* parent = nullptr);

    // Rows whose exchange and display symbol equal the choices ignoring case ("All" or none
    // passes everything), in their order.
    static QList<UserPosition> filterPositions(const QList<UserPosition>& rows, const std::optional<QString>& exchange,
                                               const std::optional<QString>& symbol);

private:
    QCoro::Task<> onLoad(LoadUserPositions event, Emitter<UserPositionState> emit);
    QCoro::Task<> onFilters(UpdateUserPositionFilters event, Emitter<UserPositionState> emit);
    QCoro::Task<> onImport(ImportUserPositionsEvent event, Emitter<UserPositionState> emit);
    void onStream(const HandleUserPositionStreamMessageEvent& event, const Emitter<UserPositionState>& emit);
    void onWallet(const HandleUserWalletUpdatedStreamMessageEvent& event, const Emitter<UserPositionState>& emit);

    std::shared_ptr<GetUserPositions> m_getPositions;
    std::shared_ptr<GetUserPositionFilterExchanges> m_getExchanges;
    std::shared_ptr<GetUserPositionFilterSymbols> m_getSymbols;
    std::shared_ptr<ImportUserPositions> m_import;
    RequestGeneration m_loads{this};
};

} // namespace brakenvale
