#include "features/user_details/presentation/user_brokerage_bloc.h"

#include "features/user_details/presentation/user_brokerage_bloc_internal.h"
#include "features/user_details/presentation/user_tab_load.h"
#include "features/user_details/presentation/user_tab_selection.h"
#include "features/users/domain/brokerage_rules.h"

#include <QSet>

namespace brakenvale {

namespace {

using BrkRules = BrokerageTradeSettingsUtil;
using namespace user_brokerage_rows;

} // namespace

QList<UserBrokerageSetting> UserBrokerageBloc::applyFilters(const UserBrokerageState& state) {
    const bool client = state.isClientUserDetailsFlow();
    const QString opened = state.selectedExchangeDetail.value_or(QString());
    QList<UserBrokerageSetting> out;
    out.reserve(state.allSettings.size());
    // A master's rows match by their exchange and types alone, and an exchange's symbol rows come
    // together with the same types: the answer of the row before is reused while those are equal.
    struct Asked {
        qint64 exchangeId = 0;
        QString source;
        QString api;
        bool matches = false;
    };
    std::optional<Asked> last;
    for (const UserBrokerageSetting& row : state.allSettings) {
        const bool symbol = !row.symbolName.value_or(QString()).trimmed().isEmpty();
        if (state.selectedExchangeDetail ? !(symbol && row.exchangeName == opened) : symbol)
            continue;
        bool matches = false;
        if (client) {
            matches = BrkRules::matchesViewModeForClientUserDetailsRow(
                row.apiBrokerageType, row.sourceBrokerageType, state.viewMode, row.symbolWiseBrk, row.turnoverWiseBrk);
        } else if (last && last->exchangeId == row.exchangeId && last->source == row.sourceBrokerageType &&
                   last->api == row.apiBrokerageType) {
            matches = last->matches;
        } else {
            matches = BrkRules::matchesViewModeFromOperationsSource(
                UserBrokerageState::masterSourceTypeFor(row, state.parentBrokerageSettingsByExchangeId),
                state.viewMode);
            last = Asked{row.exchangeId, row.sourceBrokerageType, row.apiBrokerageType, matches};
        }
        if (matches)
            out.append(row);
    }
    return out;
}

std::optional<QList<UserBrokerageSetting>>
UserBrokerageBloc::patchedRows(const QList<BrokerageStreamExchangePatch>& patches,
                               const QList<UserBrokerageSetting>& rows) {
    QList<UserBrokerageSetting> out = rows;
    bool changed = false;
    for (UserBrokerageSetting& row : out) {
        if (row.isSymbolRow())
            continue;
        for (const BrokerageStreamExchangePatch& patch : patches) {
            if (patch.exchangeId != row.exchangeId)
                continue;
            const UserBrokerageSetting before = row;
            row = brkWithValues(row, patch.brokerageTurnover, patch.brokerageLot);
            changed = changed || !(row == before);
        }
    }
    return changed ? std::optional<QList<UserBrokerageSetting>>(out) : std::nullopt;
}

UserBrokerageBloc::UserBrokerageBloc(std::shared_ptr<GetUserBrokerageSettings> getSettings,
                                     std::shared_ptr<UpdateBrokerageSettings> updateSettings,
                                     UserBrokerageExchangeSymbols symbols, const BrokerageMessageFeed& feed,
                                     QObject* parent)
    : Bloc(userTabLoading<UserBrokerageState>(), parent), m_getSettings(std::move(getSettings)),
      m_updateSettings(std::move(updateSettings)), m_symbols(std::move(symbols)), m_loads(this), m_details(this) {
    using E = Emitter<UserBrokerageState>;
    on<LoadUserBrokerage>([this](LoadUserBrokerage e, E emit) { return onLoad(std::move(e), emit); });
    on<ToggleBrokerageViewMode>([this](ToggleBrokerageViewMode e, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current || !current->availableViewModes().contains(e.viewMode))
            return;
        m_details.voidAll();
        UserBrokerageState next = *current;
        next.viewMode = e.viewMode;
        next.selectedExchangeDetail.reset();
        next.selectedExchangeId.reset();
        next.isLoadingDetail = false;
        next.selectedRowIds.clear();
        next.filteredSettings = applyFilters(next);
        emit(next.withAppliedRowsSelected());
    });
    on<SelectBrokerageExchangeDetail>(
        [this](SelectBrokerageExchangeDetail e, E emit) { return onOpen(std::move(e), emit); });
    on<CloseBrokerageExchangeDetail>([this](CloseBrokerageExchangeDetail, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current)
            return;
        m_details.voidAll();
        UserBrokerageState next = *current;
        next.selectedExchangeDetail.reset();
        next.selectedExchangeId.reset();
        next.isLoadingDetail = false;
        next.selectedRowIds.clear();
        next.filteredSettings = applyFilters(next);
        emit(next.withAppliedRowsSelected());
    });
    on<ToggleBrokerageRowSelection>([this](ToggleBrokerageRowSelection e, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current)
            return;
        const UserBrokerageSetting* row = current->rowById(e.rowId);
        if (e.selected && row && current->isRowBelowParentMin(*row))
            return;
        UserBrokerageState next = *current;
        setUserTabRowTicked(next.selectedRowIds, e.rowId, e.selected);
        emit(std::move(next));
    });
    on<ToggleAllBrokerageRows>([this](ToggleAllBrokerageRows e, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current)
            return;
        UserBrokerageState next = *current;
        if (e.selected) {
            QHash<QString, const UserBrokerageSetting*> rows;
            for (const UserBrokerageSetting& row : current->allSettings)
                rows.insert(row.id, &row);
            next.selectedRowIds = userTabTicksOf(e.rowIds, [&rows, current](const QString& id) {
                const UserBrokerageSetting* row = rows.value(id);
                return row && current->canSelectRow(*row);
            });
        } else {
            const QSet<QString> dropped(e.rowIds.cbegin(), e.rowIds.cend());
            next.selectedRowIds.removeIf([&dropped](const QString& id) { return dropped.contains(id); });
        }
        emit(std::move(next));
    });
    on<UpdateBrokerageRowValue>([this](UpdateBrokerageRowValue e, E emit) { onEdit(e, emit); });
    on<CancelBrokerageChanges>([this](CancelBrokerageChanges, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current)
            return;
        UserBrokerageState next = *current;
        for (UserBrokerageSetting& row : next.allSettings) {
            const auto found = m_baselines.constFind(row.id);
            if (found != m_baselines.constEnd())
                row = brkWithValues(row, found->turnover, found->lot);
        }
        next.filteredSettings = applyFilters(next);
        next.selectedRowIds.clear();
        next.hasPendingEdits = false;
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
    on<RemoveAppliedBrokerageRow>([this](RemoveAppliedBrokerageRow e, E emit) { onRemoveApplied(e.rowId, emit); });
    on<ClearBrokerageActionMessage>([this](ClearBrokerageActionMessage, E emit) {
        const UserBrokerageState* current = loaded();
        if (!current || (!current->actionError && !current->actionSuccessMessage))
            return;
        UserBrokerageState next = *current;
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
    on<ApplyBrokerageSettings>([this](ApplyBrokerageSettings e, E emit) { return onApply(std::move(e), emit); });
    on<UserBrokerageUpdatedFromStreamEvent>(
        [this](UserBrokerageUpdatedFromStreamEvent e, E emit) { onStream(e.message, emit); });
    if (feed)
        m_feed = feed(
            this, [this](const BrokerageStreamMessage& message) { add(UserBrokerageUpdatedFromStreamEvent{message}); });
    connect(this, &StateHolder::closed, this, [this] { disconnect(m_feed); });
}

UserBrokerageBloc::~UserBrokerageBloc() {
    disconnect(m_feed);
}

void UserBrokerageBloc::captureBaselines(const QList<UserBrokerageSetting>& rows, bool clearFirst) {
    if (clearFirst)
        m_baselines.clear();
    for (const UserBrokerageSetting& row : rows)
        m_baselines.insert(row.id, Baseline{row.turnoverWiseBrk, row.symbolWiseBrk});
}

bool UserBrokerageBloc::isDirty(const UserBrokerageSetting& row) const {
    const auto found = m_baselines.constFind(row.id);
    return found == m_baselines.constEnd() || found->turnover != row.turnoverWiseBrk || found->lot != row.symbolWiseBrk;
}

bool UserBrokerageBloc::anyDirty(const QList<UserBrokerageSetting>& rows) const {
    return std::any_of(rows.cbegin(), rows.cend(), [this](const UserBrokerageSetting& row) { return isDirty(row); });
}

void UserBrokerageBloc::syncRowStatesForValues(UserBrokerageState& state,
                                               const QList<UserBrokerageSetting>& rows) const {
    // The facts read the floors, types and view mode, which this does not change.
    UserBrokerageRowFacts facts(state);
    QSet<QString> dropped;
    for (const UserBrokerageSetting& row : rows) {
        const QString mode = facts.isClient() ? state.viewMode : facts.applyViewMode(row);
        if (facts.isBelowParentMin(row)) {
            state.appliedRowIdsByViewMode[mode].remove(row.id);
            dropped.insert(row.id);
            continue;
        }
        const bool refused =
            facts.isClient() ? state.isNotAppliedForCurrentView(row.id) : state.isNotAppliedAnyMode(row.id);
        if (refused)
            state.notAppliedRowIdsByViewMode[mode].remove(row.id);
    }
    if (!dropped.isEmpty())
        state.selectedRowIds.removeIf([&dropped](const QString& id) { return dropped.contains(id); });
}

QCoro::Task<> UserBrokerageBloc::onLoad(LoadUserBrokerage event, Emitter<UserBrokerageState> emit) {
    const RequestTicket ticket = m_loads.begin();
    m_details.voidAll();
    emit(userTabLoading<UserBrokerageState>());
    auto reading = (*m_getSettings)(GetUserBrokerageSettingsParams{event.userId, true});
    const Result<UserBrokerageSettingsResult> read = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    UserBrokerageState next;
    next.status = LoadStatus::loaded;
    next.userId = event.userId;
    next.userType = event.userType;
    next.viewMode = brkTurnover();
    next.appliedRowIdsByViewMode = brkEmptyModes();
    next.notAppliedRowIdsByViewMode = brkEmptyModes();
    if (read.isFailure()) {
        next.actionError = read.failure().message();
        emit(std::move(next));
        co_return;
    }
    next.parentBrokerageSettingsByExchangeId = read.value().parentBrokerageSettingsByExchangeId;
    next.apiEntries = read.value().apiEntries;
    next.tradeSettings = read.value().tradeSettings;
    next.allSettings = read.value().settings;
    captureBaselines(next.allSettings, true);
    const QStringList modes = next.availableViewModes();
    next.viewMode = modes.contains(brkTurnover()) || modes.isEmpty() ? brkTurnover() : modes.first();
    next.appliedRowIdsByViewMode = brkSeedApplied(next.allSettings, next.isClientUserDetailsFlow(), next.apiEntries);
    next.filteredSettings = applyFilters(next);
    emit(next.withAppliedRowsSelected());
}

QCoro::Task<> UserBrokerageBloc::onOpen(SelectBrokerageExchangeDetail event, Emitter<UserBrokerageState> emit) {
    const QString failure = QStringLiteral("Failed to fetch symbols for ") + event.exchangeName + u'.';
    const auto read = [this, event, failure](std::function<bool()> stillWanted) {
        return m_symbols ? m_symbols(event.exchangeId, event.exchangeName, std::move(stillWanted))
                         : [](QString text) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
            co_return Failure(FailureKind::server, text);
        }(failure);
    };
    auto reading = openUserTabDetail<UserBrokerageState>(
        emit, &m_loads, &m_details, [this] { return loaded(); },
        [event](UserBrokerageState& opening) {
            opening.selectedExchangeDetail = event.exchangeName;
            opening.selectedExchangeId = event.exchangeId;
            opening.filteredSettings.clear();
        },
        read,
        [failure](const Failure& failed) {
            const QString message = failed.message().trimmed();
            return message.isEmpty() ? failure : message;
        },
        [this, event](UserBrokerageState next, const QList<UserSettingsCatalogSymbol>& symbols) {
            const UserDetailsBrokerageSettingEntry* entry = brkEntryOfExchange(next.apiEntries, event.exchangeId);
            const QList<UserBrokerageSetting> symbolRows = UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(
                entry ? std::optional<UserDetailsBrokerageSettingEntry>(*entry) : std::nullopt, event.exchangeId,
                event.exchangeName, symbols);
            next.allSettings = brkMergeSymbolRows(next.allSettings, event.exchangeId, symbolRows);
            captureBaselines(symbolRows, false);
            next.filteredSettings = applyFilters(next);
            return next.withAppliedRowsSelected();
        });
    co_await reading;
}

void UserBrokerageBloc::onEdit(const UpdateBrokerageRowValue& event, Emitter<UserBrokerageState> emit) {
    const UserBrokerageState* current = loaded();
    if (!current)
        return;
    const UserBrokerageSetting* found = current->rowById(event.rowId);
    if (!found)
        return;
    const UserBrokerageSetting updated = brkWithValues(*found, event.turnoverWiseBrk, event.symbolWiseBrk);
    UserBrokerageState next = *current;
    syncRowStatesForValues(next, {updated});
    for (UserBrokerageSetting& row : next.allSettings)
        if (row.id == event.rowId)
            row = updated;
    setUserTabRowTicked(next.selectedRowIds, event.rowId, !next.isRowBelowParentMin(updated) && isDirty(updated));
    next.hasPendingEdits = anyDirty(next.allSettings);
    next.filteredSettings = applyFilters(next);
    emit(std::move(next));
}

void UserBrokerageBloc::onRemoveApplied(const QString& rowId, Emitter<UserBrokerageState> emit) {
    const UserBrokerageState* current = loaded();
    if (!current)
        return;
    std::optional<QString> mode;
    if (!current->isClientUserDetailsFlow())
        mode = current->appliedViewModeForRow(rowId);
    else if (current->isAppliedForCurrentView(rowId))
        mode = current->viewMode;
    if (!mode)
        return;
    UserBrokerageState next = *current;
    next.appliedRowIdsByViewMode[*mode].remove(rowId);
    for (UserBrokerageSetting& row : next.allSettings)
        if (row.id == rowId) {
            row = current->resetRowToApiDefault(row);
            m_baselines.insert(row.id, Baseline{row.turnoverWiseBrk, row.symbolWiseBrk});
        }
    setUserTabRowTicked(next.selectedRowIds, rowId, false);
    next.hasPendingEdits = anyDirty(next.allSettings);
    next.filteredSettings = applyFilters(next);
    emit(std::move(next));
}

void UserBrokerageBloc::onStream(const BrokerageStreamMessage& message, Emitter<UserBrokerageState> emit) {
    const UserBrokerageState* current = loaded();
    if (!current || message.profileId <= 0 || QString::number(message.profileId) != current->userId.trimmed())
        return;
    const std::optional<QList<UserBrokerageSetting>> rows = patchedRows(message.exchanges, current->allSettings);
    if (!rows)
        return; // nothing new: a message heard twice changes nothing the second time
    UserBrokerageState next = *current;
    next.allSettings = *rows;
    next.filteredSettings = applyFilters(next);
    next.actionError.reset();
    next.actionSuccessMessage.reset();
    emit(std::move(next));
}

} // namespace brakenvale
