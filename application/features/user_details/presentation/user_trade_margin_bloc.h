#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_trade_margin_repository.h"

#include <QHash>

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserTradeMargin {
    QString userId{};
    QString userType{}; // the user's type label
};
struct OpenUserTradeMarginExchangeDetail {
    qint64 exchangeId = 0;
    QString exchangeName{};
};
struct CloseUserTradeMarginExchangeDetail {};
struct ToggleUserTradeMarginViewMode {
    QString viewMode{};
};
struct ToggleUserTradeMarginRowSelection {
    QString rowId{};
    bool selected = false;
};
struct ToggleAllUserTradeMarginRows {
    QStringList rowIds{};
    bool selected = false;
};
// The edited cell's value; the others are none.
struct UpdateUserTradeMarginRowValue {
    QString rowId{};
    std::optional<double> intradayMarginPercentage{};
    std::optional<double> intradayMarginAmount{};
    std::optional<double> carryForwardMarginPercentage{};
    std::optional<double> carryForwardMarginAmount{};
};
struct CancelUserTradeMarginChanges {};
struct ClearUserTradeMarginActionMessage {};
// Sent once the screen's checks and confirmation passed; the bulk values of the view's sides.
struct UpdateUserTradeMargins {
    QStringList rowIds{};
    QString viewMode{};
    std::optional<double> intradayMarginPercentage{};
    std::optional<double> intradayMarginAmount{};
    std::optional<double> carryForwardMarginPercentage{};
    std::optional<double> carryForwardMarginAmount{};
};

struct UserTradeMarginState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QString userType{};
    QList<UserTradeMargin> exchangeMargins{};
    QList<UserTradeMargin> margins{};         // the exchange rows, or the open exchange's symbol rows
    QList<UserTradeMargin> filteredMargins{}; // what the table shows
    std::optional<UserTradeMarginMetadata> metadata{};
    bool isInExchangeDetail = false;
    std::optional<qint64> detailExchangeId{};
    QString detailExchangeName{};
    bool isLoadingDetail = false;
    QString marginViewMode{};
    QStringList selectedRowIds{}; // each once, in selection order
    bool hasPendingEdits = false;
    std::optional<QString> errorMessage{}; // the failed load's; while loaded, a save's or a read's
    std::optional<QString> successMessage{};
    bool isUpdating = false;

    // Client and Master's Client users carry one margin side per row.
    bool isClientUserDetailsFlow() const;
    bool usesCombinedMarginList() const { return !isClientUserDetailsFlow(); }
    QStringList availableViewModes() const;
    bool isRowSelected(const QString& rowId) const { return selectedRowIds.contains(rowId); }
    bool hasTableSelection() const { return !selectedRowIds.isEmpty(); }
    bool isRowApplied(const UserTradeMargin& row) const;
    bool operator==(const UserTradeMarginState&) const = default;
};

// The trade margin tab of one user: the exchange rows, one exchange's symbol rows, the view
// mode's filter, the selection and the cell edits measured against the values last read (an
// edit selects its row; an edit back to what was read deselects it). A save sends the selected
// rows once (a press while one runs does nothing) and reads the rows again; results land on
// the state current when they arrive, so edits made meanwhile stay. A reply of a load or an
// exchange the user has since left is dropped.
class UserTradeMarginBloc final
    : public Bloc<UserTradeMarginState, LoadUserTradeMargin, OpenUserTradeMarginExchangeDetail,
                  CloseUserTradeMarginExchangeDetail, ToggleUserTradeMarginViewMode, ToggleUserTradeMarginRowSelection,
                  ToggleAllUserTradeMarginRows, UpdateUserTradeMarginRowValue, CancelUserTradeMarginChanges,
                  ClearUserTradeMarginActionMessage, UpdateUserTradeMargins> {
    Q_OBJECT
public:
    UserTradeMarginBloc(std::shared_ptr<GetUserTradeMargin> getMargins,
                        std::shared_ptr<GetUserTradeMarginMetadata> getMetadata,
                        std::shared_ptr<UpdateUserTradeMargin> updateMargins, QObject* parent = nullptr);

    // The state while loaded, else none.
    const UserTradeMarginState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }

    // The rows the view mode shows, in order.
    static QList<UserTradeMargin> applyFilters(const QList<UserTradeMargin>& rows, const QString& mode,
                                               bool clientFlow);

private:
    struct Baseline {
        double intradayPct = 0;
        double intradayAmt = 0;
        double cfPct = 0;
        double cfAmt = 0;
    };

    QCoro::Task<> onLoad(LoadUserTradeMargin event, Emitter<UserTradeMarginState> emit);
    QCoro::Task<> onOpen(OpenUserTradeMarginExchangeDetail event, Emitter<UserTradeMarginState> emit);
    QCoro::Task<> onSave(UpdateUserTradeMargins event, Emitter<UserTradeMarginState> emit);
    void onEdit(const UpdateUserTradeMarginRowValue& event, Emitter<UserTradeMarginState> emit);
    void onUndoAll(Emitter<UserTradeMarginState> emit);
    // Edits a loaded state (nothing happens in any other).
    template <class F>
    void changeLoaded(Emitter<UserTradeMarginState>& emit, F&& change) {
        emit.update([&change](UserTradeMarginState s) -> UserTradeMarginState {
            if (s.status == LoadStatus::loaded)
                change(s);
            return s;
        });
    }

    void captureBaselines(const QList<UserTradeMargin>& rows, bool clearFirst);
    bool isDirty(const UserTradeMargin& row) const;
    bool anyDirty(const QList<UserTradeMargin>& rows) const;
    UserTradeMargin restored(const UserTradeMargin& row) const;

    std::shared_ptr<GetUserTradeMargin> m_getMargins;
    std::shared_ptr<GetUserTradeMarginMetadata> m_getMetadata;
    std::shared_ptr<UpdateUserTradeMargin> m_updateMargins;
    QHash<QString, Baseline> m_baselines;
    RequestGeneration m_loads;   // a new load voids every older reply, saves' included
    RequestGeneration m_details; // opening, closing or a new view mode voids an open exchange's read
};

} // namespace brakenvale
