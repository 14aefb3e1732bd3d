#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/positions/domain/position_records.h"
#include "features/positions/presentation/position_action_columns.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class CommonDialog;
class NetPositionBook;

// The position ids behind a net-position row: its open legs' ids, else the row's own id when it
// is one (a client's row is one open position).
QList<qint64> positionIdsOf(const NetPosition& row);

// The selection and the request of one square-off or roll-over dialog. `status`: initial before
// the positions come; loaded while they are chosen from; loading while the request runs (the
// choice kept); failure for the moment a submit goes nowhere (`message` says why), after which the
// choice is loaded as it was; loaded with `successCount` above 0 once the request went through.
struct PositionActionsState {
    LoadStatus status = LoadStatus::initial;
    QList<NetPosition> positions{};
    QSet<QString> selectedIds{}; // the rows' ids
    PositionActionType action = PositionActionType::squareOff;
    QString message{};    // success: the server's; failure: what failed
    int successCount = 0; // closed or rolled
    int failedCount = 0;
    QString refusedMessage{};       // success with failures besides: why they were refused
    QList<NetPosition> processed{}; // the rows that were chosen (success)
    bool earlier = false;           // success done by an earlier press, its answer given again

    // The request went through.
    bool succeeded() const { return status == LoadStatus::loaded && successCount > 0; }
    // The rows are there to choose from and no request runs.
    bool choosing() const { return status == LoadStatus::loaded && successCount == 0; }
    // The chosen rows in list order.
    QList<NetPosition> selectedPositions() const;
    // The positions behind them (a net-summary row's open legs, else the row's own id), each
    // once, above 0 (an id that is no whole number is never sent).
    QList<qint64> selectedPositionIds() const;
    bool selectAll() const;
    bool operator==(const PositionActionsState&) const = default;
};

// What a request that went through did: the positions processed and, when any were refused, how
// many and why.
QString positionActionDoneText(const PositionActionsState& state);

struct InitPositionActionsEvent {
    QList<NetPosition> positions{};
    PositionActionType action = PositionActionType::squareOff;
};
struct TogglePositionSelectionEvent {
    QString positionId{};
};
struct ToggleSelectAllPositionsEvent {};
struct SubmitPositionActionEvent {};

// Every row starts chosen (of a roll-over, every row with a contract to roll into); toggles are ignored while a request
// runs. A submit without an id to send, a failed request or a reply that processed none says why (a failure) and
// returns to the selection as it was; a reply that processed any is a success, failures besides.
class PositionActionsBloc final
    : public Bloc<PositionActionsState, InitPositionActionsEvent, TogglePositionSelectionEvent,
                  ToggleSelectAllPositionsEvent, SubmitPositionActionEvent> {
    Q_OBJECT
public:
    struct Deps {
        std::function<QCoro::Task<Result<BulkClosePositionsResult>>(QList<qint64>)> closePositions{};
        std::function<QCoro::Task<Result<BulkRolloverPositionsResult>>(QList<qint64>)> rolloverPositions{};
    };
    explicit PositionActionsBloc(Deps deps, QObject* parent = nullptr);

private:
    QCoro::Task<> submit(Emitter<PositionActionsState> emit);
    Deps m_deps;
};

struct NetPositionBookContext;

// What a square-off or roll-over dialog works over: the requests (each reads its screen again
// once done), the quotes, holds and reads of `context`, the live price changes it follows and
// where its success is told. The net positions book gives its own; another screen gives one over
// the same services.
struct PositionActionHost {
    std::shared_ptr<const NetPositionBookContext> context{};
    std::function<QCoro::Task<Result<BulkClosePositionsResult>>(QList<qint64>)> closePositions{};
    std::function<QCoro::Task<Result<BulkRolloverPositionsResult>>(QList<qint64>)> rolloverPositions{};
    std::function<void(QObject* receiver, std::function<void()> changed)> followPrices{};
    QPointer<QWidget> successContext{};
};

// The "Square Off" (980 wide) and "Roll Over" (650 wide) dialogs: the record count, a table of
// the positions with a check box per row and one for all in the header, all chosen at first,
// and the action's button, which asks first ("Square off Selected Positions" or "Roll over
// Selected Positions"); the request closes or rolls the chosen positions by id, a success
// closes the dialog, shows "Successful !" with the count and the book reads its positions
// again. Without a profile they offer the positions the book shows; with one,
// that user's open positions, read when the dialog opens ("Failed to load positions." when a
// page fails). One dialog per action (a second opening brings it to the front).
class PositionActionDialogs {
public:
    static CommonDialog* openSquareOff(NetPositionBook* book, std::optional<qint64> profileId = std::nullopt);
    // Either dialog over one user's open positions, outside the net positions book.
    static CommonDialog* openForUser(QWidget* context, PositionActionHost host, bool rollOver, qint64 profileId);
    static CommonDialog* openRollOver(NetPositionBook* book, std::optional<qint64> profileId = std::nullopt);
    // The staff's "Select User" picker before either action (key "select_user_" and the
    // action): choosing a user closes it and, while the book is still there, opens the action's
    // dialog over that user's positions.
    static CommonDialog* openSelectUser(NetPositionBook* book, bool rollOver);
};

} // namespace brakenvale
