#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_brokerage_setting.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <memory>
#include <optional>

namespace brakenvale {

// An exchange's symbols from the symbol list: its id and name, read page by page while the
// caller's `stillWanted` (asked after every page) answers true.
using UserBrokerageExchangeSymbols = std::function<QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>(
    qint64 exchangeId, QString exchangeName, std::function<bool()> stillWanted)>;

struct LoadUserBrokerage {
    QString userId{};
    QString userType{};
};
struct ToggleBrokerageViewMode {
    QString viewMode{};
};
struct SelectBrokerageExchangeDetail {
    QString exchangeName{};
    qint64 exchangeId = 0;
};
struct CloseBrokerageExchangeDetail {};
struct ToggleBrokerageRowSelection {
    QString rowId{};
    bool selected = false;
};
struct ToggleAllBrokerageRows {
    QStringList rowIds{}; // the selectable rows shown
    bool selected = false;
};
// One of the two values per edit.
struct UpdateBrokerageRowValue {
    QString rowId{};
    std::optional<double> turnoverWiseBrk{};
    std::optional<double> symbolWiseBrk{};
};
struct CancelBrokerageChanges {};
struct RemoveAppliedBrokerageRow {
    QString rowId{};
};
struct ClearBrokerageActionMessage {};
// The bulk texts of the view's sides, trimmed; empty texts absent.
struct ApplyBrokerageSettings {
    std::optional<QString> bulkTurnover{};
    std::optional<QString> bulkLot{};
};
struct UserBrokerageUpdatedFromStreamEvent {
    BrokerageStreamMessage message{};
};

using BrokerageRowIdsByMode = QMap<QString, QSet<QString>>; // "Turnover Wise", "Lot Wise", "Both"

// A load's failure shows on the loaded state, as its `actionError`.
struct UserBrokerageState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QString userType{};
    QList<UserBrokerageSetting> allSettings{};      // exchange rows and the symbol rows loaded so far
    QList<UserBrokerageSetting> filteredSettings{}; // the rows shown
    QList<UserDetailsBrokerageSettingEntry> apiEntries{};
    QString viewMode{};
    std::optional<QString> selectedExchangeDetail{};
    std::optional<qint64> selectedExchangeId{};
    QStringList selectedRowIds{}; // each once, in selection order
    bool hasPendingEdits = false;
    BrokerageRowIdsByMode appliedRowIdsByViewMode{};
    BrokerageRowIdsByMode notAppliedRowIdsByViewMode{};
    QHash<QString, UserDetailsBrokerageSettingConstraint> parentBrokerageSettingsByExchangeId{};
    QList<trade_settings::TradeSetting> tradeSettings{};
    bool isLoadingDetail = false;
    bool isUpdating = false;
    std::optional<QString> actionError{};
    std::optional<QString> actionSuccessMessage{}; // "applied" after a save
    // The latest save's answer was the server's to an earlier press of the same save, given again.
    bool savedByEarlierPress = false;

    bool isClientUserDetailsFlow() const;
    bool usesCombinedBrokerageList() const { return !isClientUserDetailsFlow(); }
    QStringList availableViewModes() const;
    bool hasTableSelection() const { return !selectedRowIds.isEmpty(); }
    bool isRowSelected(const QString& rowId) const { return selectedRowIds.contains(rowId); }
    QString brokerageTypeLabelForRow(const UserBrokerageSetting& row) const;
    std::optional<qint64> parentTurnoverMinForRow(const UserBrokerageSetting& row) const;
    std::optional<qint64> parentLotMinForRow(const UserBrokerageSetting& row) const;
    bool isRowBelowParentMin(const UserBrokerageSetting& row) const;
    bool canSelectRow(const UserBrokerageSetting& row) const { return !isRowBelowParentMin(row); }
    bool isRowAppliedOnView(const UserBrokerageSetting& row) const;
    QString appliedStatusTextForRow(const UserBrokerageSetting& row) const;
    bool isNotAppliedForCurrentView(const QString& rowId) const;
    bool isNotAppliedAnyMode(const QString& rowId) const;
    bool isAppliedForCurrentView(const QString& rowId) const;
    std::optional<QString> appliedViewModeForRow(const QString& rowId) const;
    QString applyViewModeForRow(const UserBrokerageSetting& row) const;
    std::optional<qint64> parentMinForCurrentView(const UserBrokerageSetting& row) const;
    QString masterSourceTypeForRow(const UserBrokerageSetting& row) const;
    static QString masterSourceTypeFor(const UserBrokerageSetting& row,
                                       const QHash<QString, UserDetailsBrokerageSettingConstraint>& parents);
    const UserDetailsBrokerageSettingEntry* apiEntryForRow(const UserBrokerageSetting& row) const;
    UserBrokerageSetting resetRowToApiDefault(const UserBrokerageSetting& row) const;
    // The applied rows of the view, not below their floor, added to the selection.
    UserBrokerageState withAppliedRowsSelected() const;
    const UserBrokerageSetting* rowById(const QString& rowId) const;
    bool operator==(const UserBrokerageState&) const = default;
};

// The answers of one state about its rows that depend only on a row's exchange, types and
// values, each asked again only when those differ from the row asked before: an exchange's
// symbol rows come together and mostly alike, so a pass over thousands of them asks a few
// times. The state must outlive it; its floors, types, view mode and the view's applied and
// refused sets must not change while it is used (only the sets may, for answers not read of them).
class UserBrokerageRowFacts {
public:
    explicit UserBrokerageRowFacts(const UserBrokerageState& state);
    bool isClient() const { return m_client; }
    // `UserBrokerageState::brokerageTypeLabelForRow`.
    const QString& typeLabel(const UserBrokerageSetting& row);
    // `UserBrokerageState::isRowBelowParentMin`.
    bool isBelowParentMin(const UserBrokerageSetting& row);
    bool canSelect(const UserBrokerageSetting& row) { return !isBelowParentMin(row); }
    bool isAppliedForView(const QString& rowId) const { return m_applied.contains(rowId); }
    bool isNotAppliedForView(const QString& rowId) const { return m_notApplied.contains(rowId); }
    // `UserBrokerageState::isRowAppliedOnView`.
    bool isAppliedOnView(const UserBrokerageSetting& row) {
        return typeLabel(row) == m_state.viewMode && isAppliedForView(row.id);
    }
    // `UserBrokerageState::appliedStatusTextForRow`.
    QString appliedStatusText(const UserBrokerageSetting& row) const;
    // `UserBrokerageState::applyViewModeForRow`.
    QString applyViewMode(const UserBrokerageSetting& row);

private:
    const UserBrokerageState& m_state;
    bool m_client = false;
    QSet<QString> m_applied;    // of the view mode
    QSet<QString> m_notApplied; // of the view mode
    struct Label {
        QString api, source, label;
    };
    std::optional<Label> m_label;
    struct Below {
        qint64 exchangeId = 0;
        double turnover = 0, lot = 0;
        bool below = false;
    };
    std::optional<Below> m_below;
};

// The brokerage tab of one user: exchange rows, one exchange's symbol rows, three view modes,
// the rows applied and refused per mode, edits against the values last read, and the apply
// that checks, completes the symbols, copies exchange values down and saves. The results of a
// symbol read, a save and its read back land on the state current when they arrive, so edits
// typed meanwhile stay; a read of an exchange the user has left is dropped. Brokerage messages
// of the account stream for this user patch its exchange rows until the holder closes.
class UserBrokerageBloc final
    : public Bloc<UserBrokerageState, LoadUserBrokerage, ToggleBrokerageViewMode, SelectBrokerageExchangeDetail,
                  CloseBrokerageExchangeDetail, ToggleBrokerageRowSelection, ToggleAllBrokerageRows,
                  UpdateBrokerageRowValue, CancelBrokerageChanges, RemoveAppliedBrokerageRow,
                  ClearBrokerageActionMessage, ApplyBrokerageSettings, UserBrokerageUpdatedFromStreamEvent> {
    Q_OBJECT
public:
    UserBrokerageBloc(std::shared_ptr<GetUserBrokerageSettings> getSettings,
                      std::shared_ptr<UpdateBrokerageSettings> updateSettings, UserBrokerageExchangeSymbols symbols,
                      const BrokerageMessageFeed& feed, QObject* parent = nullptr);
    ~UserBrokerageBloc() override;

    // The state while loaded, else none.
    const UserBrokerageState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }
    bool isFollowingStream() const { return bool(m_feed); }

    // The rows shown for a view mode and an opened exchange.
    static QList<UserBrokerageSetting> applyFilters(const UserBrokerageState& state);
    // Every exchange row of a patched exchange takes the patch's values; none patched gives none.
    static std::optional<QList<UserBrokerageSetting>> patchedRows(const QList<BrokerageStreamExchangePatch>& patches,
                                                                  const QList<UserBrokerageSetting>& rows);

private:
    QCoro::Task<> onLoad(LoadUserBrokerage event, Emitter<UserBrokerageState> emit);
    QCoro::Task<> onOpen(SelectBrokerageExchangeDetail event, Emitter<UserBrokerageState> emit);
    QCoro::Task<> onApply(ApplyBrokerageSettings event, Emitter<UserBrokerageState> emit);
    void onEdit(const UpdateBrokerageRowValue& event, Emitter<UserBrokerageState> emit);
    void onRemoveApplied(const QString& rowId, Emitter<UserBrokerageState> emit);
    void onStream(const BrokerageStreamMessage& message, Emitter<UserBrokerageState> emit);

    void captureBaselines(const QList<UserBrokerageSetting>& rows, bool clearFirst);
    bool isDirty(const UserBrokerageSetting& row) const;
    bool anyDirty(const QList<UserBrokerageSetting>& rows) const;
    // Each row (with its new values) below its floor leaves the applied set of its mode and the
    // selection; a row marked refused loses that mark.
    void syncRowStatesForValues(UserBrokerageState& state, const QList<UserBrokerageSetting>& rows) const;

    struct Baseline {
        double turnover = 0;
        double lot = 0;
    };
    std::shared_ptr<GetUserBrokerageSettings> m_getSettings;
    std::shared_ptr<UpdateBrokerageSettings> m_updateSettings;
    UserBrokerageExchangeSymbols m_symbols;
    QMetaObject::Connection m_feed;
    QHash<QString, Baseline> m_baselines;
    RequestGeneration m_loads;   // a new load voids every older reply, saves' included
    RequestGeneration m_details; // opening or leaving an exchange voids its symbol read
};

} // namespace brakenvale
