#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_brokerage_setting.h"
#include "features/user_details/domain/user_equity_rows.h"
#include "features/users/domain/user_details_repository.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// Every symbol-level trade setting of one exchange (bounded pages; a failed page fails), read
// page by page while the caller's `stillWanted` (asked after every page) answers true.
using UserEquitySymbolSettings =
    std::function<QCoro::Task<Result<QList<trade_settings::TradeSetting>>>(qint64, std::function<bool()>)>;

struct LoadUserEquity {
    QString userId{};
    QString userType{};
};
struct SelectUserEquityExchange {
    QString exchangeName{};
    qint64 exchangeId = 0;
};
struct CloseUserEquityExchange {};
struct ToggleUserEquityRow {
    QString rowId{};
    bool selected = false;
};
struct ToggleAllUserEquityRows {
    QStringList rowIds{};
    bool selected = false;
};
struct UpdateUserEquityRowValue {
    QString rowId{};
    QString field{}; // "intraday_per_cr", "carry_forward_per_cr", "interest_pct_per_annum", "interest_start_day"
    QString value{};
};
// The bulk inputs; blank ones leave the rows' own values.
struct ApplyUserEquitySettings {
    QString intradayPerCr{};
    QString carryForwardPerCr{};
    QString interestPct{};
    QString interestStartDay{};
};
struct CancelUserEquityChanges {};
struct RemoveAppliedUserEquityRow {
    QString rowId{};
};
struct ClearUserEquityMessage {};

// A load's failure shows on the loaded state, as its `actionError`.
struct UserEquityState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QString userType{};
    QList<UserEquityRow> exchangeRows{};
    QList<UserEquityRow> symbolRows{}; // of the open exchange
    std::optional<QString> selectedExchange{};
    std::optional<qint64> selectedExchangeId{};
    QStringList selectedRowIds{}; // each once, in selection order
    bool isLoadingDetail = false;
    bool isUpdating = false;
    bool hasPendingEdits = false;
    std::optional<QString> actionError{};
    std::optional<QString> actionSuccessMessage{}; // "applied" after a save
    // The latest save's answers were all the server's to an earlier press of the same save, given
    // again; when only some were, the sections they saved ("brokerage", "trade settings").
    bool savedByEarlierPress = false;
    QStringList earlierPressSections{};

    const QList<UserEquityRow>& visibleRows() const { return selectedExchange ? symbolRows : exchangeRows; }
    bool hasTableSelection() const { return !selectedRowIds.isEmpty(); }
    bool isRowSelected(const QString& rowId) const { return selectedRowIds.contains(rowId); }
    bool operator==(const UserEquityState&) const = default;
};

// The equity tab of one user: a row per allowed equity exchange, one exchange's symbol rows,
// edits against the values last read (an edit selects its row, typing the saved text back
// deselects it), and a checked save of the selected rows as two sections, brokerage first: a
// refused brokerage save sends no trade save. Results land on the state current when they
// arrive, so values typed during a save stay pending; a read of an exchange the user has left
// is dropped.
class UserEquityBloc final
    : public Bloc<UserEquityState, LoadUserEquity, SelectUserEquityExchange, CloseUserEquityExchange,
                  ToggleUserEquityRow, ToggleAllUserEquityRows, UpdateUserEquityRowValue, ApplyUserEquitySettings,
                  CancelUserEquityChanges, RemoveAppliedUserEquityRow, ClearUserEquityMessage> {
    Q_OBJECT
public:
    UserEquityBloc(UserEquitySymbolSettings symbols, std::shared_ptr<GetUserBrokerageSettings> getBrokerage,
                   std::shared_ptr<GetUserDetailsForEdit> getDetails,
                   std::shared_ptr<UpdateUserDetailsBrokerageSettings> updateBrokerage,
                   std::shared_ptr<UpdateUserDetailsSection> updateSection, QObject* parent = nullptr);

    // The state while loaded, else none.
    const UserEquityState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }

private:
    QCoro::Task<> onLoad(LoadUserEquity event, Emitter<UserEquityState> emit);
    QCoro::Task<> onOpen(SelectUserEquityExchange event, Emitter<UserEquityState> emit);
    QCoro::Task<> onApply(ApplyUserEquitySettings event, Emitter<UserEquityState> emit);
    void onEdit(const UpdateUserEquityRowValue& event, Emitter<UserEquityState> emit);

    bool differsFromBaseline(const UserEquityRow& row) const;
    bool anyDiffers(const UserEquityState& state) const;
    void captureBaselines(const QList<UserEquityRow>& rows, bool clearFirst);

    UserEquitySymbolSettings m_symbols;
    std::shared_ptr<GetUserBrokerageSettings> m_getBrokerage;
    std::shared_ptr<GetUserDetailsForEdit> m_getDetails;
    std::shared_ptr<UpdateUserDetailsBrokerageSettings> m_updateBrokerage;
    std::shared_ptr<UpdateUserDetailsSection> m_updateSection;
    UserEquityData m_data;
    QHash<QString, UserEquityRow> m_baselines;
    RequestGeneration m_loads;
    RequestGeneration m_details;
};

} // namespace brakenvale
