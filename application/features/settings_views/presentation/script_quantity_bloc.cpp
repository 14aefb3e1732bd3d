/*
 * Turns filter, row and stream events into the states of one script quantity view. Loading or
 * restoring filters stores the filter context that the group, row, reset and stream handlers read
 * later, so one of those two events has to come first. The context picks between two paths: with
 * the client single group flow, one read brings the exchanges and a map of exchange to group, and
 * otherwise the repository is asked for the exchanges and then for the groups of the chosen one. A
 * published state holds filters, rows or an error, not a mix. Loaded rows are also kept in
 * m_lastRows, the base that stream messages patch.
 */
#include "features/settings_views/presentation/script_quantity_bloc.h"

namespace brakenvale::settings_views {

namespace {

QString sqbTrimmedId(const ScriptQuantityFilterContext& context) {
    return context.profileId.value_or(QString()).trimmed();
}

// The profile id as a number, or none when the text is missing, blank or not a whole number: " 42
// " gives 42, while "" and "12a" give none.
std::optional<qint64> sqbProfileNumber(const ScriptQuantityFilterContext& context) {
    bool ok = false;
    const qint64 id = sqbTrimmedId(context).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Scans the map instead of looking the key up, because names are compared by
// scriptQuantityNamesMatch rather than by exact key. The first match in key order wins.
std::optional<QString> sqbGroupFor(const QMap<QString, QString>& groups, const QString& exchange) {
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (scriptQuantityNamesMatch(it.key(), exchange))
            return it.value();
    return std::nullopt;
}

ScriptQuantityState sqbShowing(ScriptQuantityFilters filters) {
    // Taken from the filters before they are moved from on the next line. Group and quantity
    // loading do not count here: while those run the status stays loaded, and their own flags tell
    // the view.
    const LoadStatus status = filters.isLoadingFilters ? LoadStatus::loading : LoadStatus::loaded;
    return ScriptQuantityState{.status = status, .filters = std::move(filters)};
}

ScriptQuantityState sqbShowing(ScriptQuantityRows rows) {
    return ScriptQuantityState{.status = LoadStatus::loaded, .rows = std::move(rows)};
}

// This state carries neither filters nor rows, so a caller that wants the filter bar back has to
// publish a second state after it.
ScriptQuantityState sqbFailed(QString message) {
    return ScriptQuantityState{.status = LoadStatus::failure, .errorMessage = std::move(message)};
}

// The filters refused: the error, then filters with nothing to choose.
void sqbRefuseFilters(const Emitter<ScriptQuantityState>& emit, const QString& message) {
    emit(sqbFailed(message));
    // Without this state the filters would stay unset, and both onUpdateFilter and onLoadGroups
    // return at once when there are none.
    emit(sqbShowing(ScriptQuantityFilters::empty()));
}

} // namespace

ScriptQuantityFilters ScriptQuantityFilters::copyWith(const Change& change) const {
    ScriptQuantityFilters next = *this;
    // None keeps the groups, while an empty list replaces them, so a caller that wants no groups
    // has to pass QStringList().
    if (change.groups)
        next.groups = *change.groups;
    if (change.selectedExchange)
        next.selectedExchange = change.selectedExchange;
    if (change.selectedGroup)
        next.selectedGroup = change.selectedGroup;
    if (change.defaultGroup)
        next.defaultGroup = change.defaultGroup;
    if (change.isLoadingGroups)
        next.isLoadingGroups = *change.isLoadingGroups;
    if (change.isLoadingQuantities)
        next.isLoadingQuantities = *change.isLoadingQuantities;
    // The clear flags come after the values, so a clear wins over a value given in the same
    // change: selectedGroup "A" together with clearSelectedGroup ends with no group.
    if (change.clearSelectedGroup)
        next.selectedGroup.reset();
    if (change.clearDefaultGroup)
        next.defaultGroup.reset();
    return next;
}

ScriptQuantityBloc::ScriptQuantityBloc(std::shared_ptr<ScriptQuantityRepository> repository, MessageFeed feed,
                                       QObject* parent)
    : Bloc(ScriptQuantityState{}, parent), m_repository(std::move(repository)) {
    on<LoadFiltersEvent>([this](LoadFiltersEvent e, Emit emit) { return onLoadFilters(e.context, std::move(emit)); });
    on<RestoreFiltersEvent>(
        [this](RestoreFiltersEvent e, Emit emit) { return onRestoreFilters(std::move(e), std::move(emit)); });
    on<UpdateScriptQuantityFilterEvent>(
        [this](UpdateScriptQuantityFilterEvent e, Emit emit) { onUpdateFilter(e.exchange, emit); });
    on<ScriptQuantityLoadGroupsEvent>(
        [this](ScriptQuantityLoadGroupsEvent e, Emit emit) { return onLoadGroups(std::move(e), std::move(emit)); });
    on<LoadScriptQuantitiesEvent>(
        [this](LoadScriptQuantitiesEvent e, Emit emit) { return onLoadQuantities(std::move(e), std::move(emit)); });
    on<ScriptQuantityResetFiltersEvent>([this](ScriptQuantityResetFiltersEvent, Emit emit) -> QCoro::Task<> {
        // Dropped before the check below, so even a reset that publishes nothing stops onStream
        // from patching the old rows until new ones are loaded.
        m_lastRows.reset();
        const ScriptQuantityState current = state();
        if (!current.filters && !current.rows)
            co_return;
        emit(sqbShowing(ScriptQuantityFilters::loading()));
        // Reads again with the context of the last load or restore. The load publishes through
        // this event's emitter and is awaited, so the reset ends when the load does.
        auto loading = onLoadFilters(m_context, emit);
        co_await loading;
    });
    on<ScriptQuantityUpdatedFromStreamEvent>(
        [this](ScriptQuantityUpdatedFromStreamEvent e, Emit emit) { onStream(e.message, emit); });
    // The feed may be empty; the view then works without live updates, and m_feed stays an
    // unconnected handle that close() can still pass to disconnect.
    if (feed)
        m_feed = feed(this, [this](const ScriptQuantityStreamMessage& message) {
            // Messages go in as events, so a patch is published through an emitter like the result
            // of the other handlers.
            add(ScriptQuantityUpdatedFromStreamEvent{message});
        });
}

void ScriptQuantityBloc::close() {
    // Cut first, so that no message adds an event once the bloc is closing.
    QObject::disconnect(m_feed);
    Bloc::close();
}

QCoro::Task<> ScriptQuantityBloc::onLoadFilters(ScriptQuantityFilterContext context, Emit emit) {
    // Stored before the first wait, so events handled while the read runs already use the new
    // context.
    m_context = context;
    emit(sqbShowing(ScriptQuantityFilters::loading()));
    // A reference of the coroutine's own, which keeps the repository alive across the wait
    // whatever happens to the member.
    std::shared_ptr<ScriptQuantityRepository> repository = m_repository;
    if (context.clientSingleGroupFlow) {
        const QString id = sqbTrimmedId(context);
        if (id.isEmpty()) {
            sqbRefuseFilters(emit, QStringLiteral("User profile not found."));
            co_return;
        }
        auto reading = repository->getClientFilterData(id);
        const Result<ScriptQuantityClientFilterData> data = co_await reading;
        // The emitter can go inactive during the wait; the answer is then dropped without
        // publishing.
        if (!emit.isActive())
            co_return;
        if (data.isFailure()) {
            sqbRefuseFilters(emit, data.failure().message());
            co_return;
        }
        // Built from nothing rather than from the current filters, so a fresh load also forgets
        // the selected exchange, its groups and the default group.
        ScriptQuantityFilters loaded;
        loaded.exchanges = data.value().exchanges;
        loaded.exchangeGroups = data.value().exchangeGroups;
        emit(sqbShowing(std::move(loaded)));
        co_return;
    }
    auto reading = repository->getExchanges(context);
    const Result<QStringList> exchanges = co_await reading;
    if (!emit.isActive())
        co_return;
    if (exchanges.isFailure()) {
        sqbRefuseFilters(emit, exchanges.failure().message());
        co_return;
    }
    ScriptQuantityFilters loaded;
    loaded.exchanges = exchanges.value();
    emit(sqbShowing(std::move(loaded)));
}

// Chooses an exchange in the single group flow without a repository call, since the map came with
// the filters. With a map of "X" to "G1", choosing "X" makes "G1" the selected group, the default
// group and the one entry of the group list.
void ScriptQuantityBloc::selectClientExchange(const ScriptQuantityFilters& current, const QString& exchange,
                                              const Emit& emit) {
    const std::optional<QString> group = sqbGroupFor(current.exchangeGroups, exchange);
    ScriptQuantityFilters::Change change;
    change.selectedExchange = exchange;
    change.selectedGroup = group;
    change.defaultGroup = group;
    change.groups = group ? QStringList{*group} : QStringList();
    emit(sqbShowing(current.copyWith(change)));
}

void ScriptQuantityBloc::onUpdateFilter(const QString& exchange, const Emit& emit) {
    const ScriptQuantityFilters* current = state().filters ? &*state().filters : nullptr;
    if (!current)
        return;
    if (m_context.clientSingleGroupFlow) {
        selectClientExchange(*current, exchange, emit);
        return;
    }
    // The groups on show belong to the exchange chosen before, so they go with it. The two clear
    // flags are needed because an unset group in a change means keep, not empty.
    ScriptQuantityFilters::Change change;
    change.selectedExchange = exchange;
    change.groups = QStringList();
    change.clearSelectedGroup = true;
    change.clearDefaultGroup = true;
    emit(sqbShowing(current->copyWith(change)));
}

QCoro::Task<> ScriptQuantityBloc::onLoadGroups(ScriptQuantityLoadGroupsEvent event, Emit emit) {
    const ScriptQuantityFilters* current = state().filters ? &*state().filters : nullptr;
    if (!current)
        co_return;
    if (m_context.clientSingleGroupFlow) {
        selectClientExchange(*current, event.exchange, emit);
        co_return;
    }
    // A copy, because `current` points into the bloc's state, which the emit below replaces. It is
    // also what a failed read goes back to: the exchange and groups from before this request.
    const ScriptQuantityFilters remembered = *current;
    ScriptQuantityFilters::Change loading;
    loading.selectedExchange = event.exchange;
    loading.isLoadingGroups = true;
    loading.clearSelectedGroup = true;
    loading.clearDefaultGroup = true;
    loading.groups = QStringList();
    emit(sqbShowing(remembered.copyWith(loading)));
    // Another load or restore may replace m_context during the wait; the copy makes the groups and
    // the default group come from the same context.
    const ScriptQuantityFilterContext context = m_context;
    std::shared_ptr<ScriptQuantityRepository> repository = m_repository;
    auto reading = repository->getGroups(event.exchange, context);
    const Result<QStringList> groups = co_await reading;
    if (!emit.isActive())
        co_return;
    if (groups.isFailure()) {
        emit(sqbFailed(groups.failure().message()));
        ScriptQuantityFilters::Change back;
        // Set explicitly because the remembered filters may have been taken while an earlier group
        // load was still running.
        back.isLoadingGroups = false;
        emit(sqbShowing(remembered.copyWith(back)));
        co_return;
    }
    const std::optional<QString> defaultGroup = repository->getDefaultGroupName(event.exchange, context);
    // Read again after the wait, since other handlers may have published meanwhile. The result is
    // laid over the filters now on show, or over the remembered ones if rows or an error took
    // their place.
    const ScriptQuantityState now = state();
    const ScriptQuantityFilters* latest = now.filters ? &*now.filters : nullptr;
    ScriptQuantityFilters::Change done;
    done.groups = groups.value();
    done.selectedExchange = event.exchange;
    done.defaultGroup = defaultGroup;
    done.isLoadingGroups = false;
    // The group list has just been replaced, so a group picked while it was loading is dropped
    // too.
    done.clearSelectedGroup = true;
    emit(sqbShowing((latest ? *latest : remembered).copyWith(done)));
}

QCoro::Task<> ScriptQuantityBloc::onLoadQuantities(LoadScriptQuantitiesEvent event, Emit emit) {
    // Stays empty when no filters are on show, for example when rows are reloaded. No loading
    // state is published then, and a failure is left standing with nothing after it.
    std::optional<ScriptQuantityFilters> remembered;
    if (const std::optional<ScriptQuantityFilters>& current = state().filters) {
        remembered = *current;
        ScriptQuantityFilters::Change loading;
        loading.isLoadingQuantities = true;
        emit(sqbShowing(remembered->copyWith(loading)));
    }
    const ScriptQuantityFilterContext context = m_context;
    std::shared_ptr<ScriptQuantityRepository> repository = m_repository;
    auto reading = repository->getScriptQuantities(event.exchange, event.group, context);
    const Result<QList<ScriptQuantity>> rows = co_await reading;
    if (!emit.isActive())
        co_return;
    if (rows.isFailure()) {
        emit(sqbFailed(rows.failure().message()));
        if (remembered) {
            ScriptQuantityFilters::Change back;
            back.isLoadingQuantities = false;
            emit(sqbShowing(remembered->copyWith(back)));
        }
        co_return;
    }
    ScriptQuantityRows loaded;
    loaded.quantities = scriptQuantitiesSortedBySymbol(rows.value());
    loaded.selectedExchange = event.exchange;
    loaded.selectedGroup = event.group;
    loaded.totalRecords = int(loaded.quantities.size());
    loaded.profileId = sqbProfileNumber(context);
    // Kept apart from the state, so the rows remain available for patching after another state has
    // replaced them. A failed load leaves the previous rows here.
    m_lastRows = loaded;
    emit(sqbShowing(std::move(loaded)));
}

// Rebuilds the filter bar around a known exchange and group, without looking at the current state.
// Nothing is published until the exchanges are read, and a failed read there is not reported: the
// selection is restored with an empty exchange list.
QCoro::Task<> ScriptQuantityBloc::onRestoreFilters(RestoreFiltersEvent event, Emit emit) {
    m_context = event.context;
    const ScriptQuantityFilterContext context = event.context;
    std::shared_ptr<ScriptQuantityRepository> repository = m_repository;
    QStringList exchanges;
    QMap<QString, QString> groupMap;
    if (context.clientSingleGroupFlow) {
        const QString id = sqbTrimmedId(context);
        if (!id.isEmpty()) {
            auto reading = repository->getClientFilterData(id);
            const Result<ScriptQuantityClientFilterData> data = co_await reading;
            if (!emit.isActive())
                co_return;
            if (!data.isFailure()) {
                exchanges = data.value().exchanges;
                groupMap = data.value().exchangeGroups;
            }
        }
    } else {
        auto reading = repository->getExchanges(context);
        const Result<QStringList> read = co_await reading;
        if (!emit.isActive())
            co_return;
        if (!read.isFailure())
            exchanges = read.value();
    }
    ScriptQuantityFilters restored;
    restored.exchanges = exchanges;
    restored.exchangeGroups = groupMap;
    restored.selectedExchange = event.exchange;
    restored.selectedGroup = event.group;
    // The single group flow reads no groups afterwards, so the flag would never be taken back
    // there.
    restored.isLoadingGroups = !context.clientSingleGroupFlow;
    emit(sqbShowing(restored));
    if (context.clientSingleGroupFlow) {
        restored.defaultGroup = sqbGroupFor(groupMap, event.exchange);
        emit(sqbShowing(restored));
        co_return;
    }
    auto reading = repository->getGroups(event.exchange, context);
    const Result<QStringList> groups = co_await reading;
    if (!emit.isActive())
        co_return;
    // Taken back before the outcome is checked, so the filters published after an error do not
    // stay in loading. They keep the restored exchange and group, with no groups to choose from.
    restored.isLoadingGroups = false;
    restored.exchangeGroups.clear();
    if (groups.isFailure()) {
        emit(sqbFailed(groups.failure().message()));
        emit(sqbShowing(restored));
        co_return;
    }
    restored.groups = groups.value();
    restored.defaultGroup = repository->getDefaultGroupName(event.exchange, context);
    emit(sqbShowing(std::move(restored)));
}

void ScriptQuantityBloc::onStream(const ScriptQuantityStreamMessage& message, const Emit& emit) {
    if (!ScriptQuantityStreamPatch::profileMatches(m_context.profileId, message.profileId) || !m_lastRows)
        return;
    const QList<ScriptQuantity> patched =
        ScriptQuantityStreamPatch::patchQuantities(message.symbols, m_lastRows->quantities);
    // patchQuantities signals that nothing changed by returning the list it was given, still
    // sharing its data. The check compares no rows, and it spares a sort and a state for messages
    // that touch none of them.
    if (patched.isSharedWith(m_lastRows->quantities))
        return;
    // Starts from the last rows to keep their exchange and group; the list, its count and the
    // profile id are then replaced.
    ScriptQuantityRows next = *m_lastRows;
    // Sorted again so that the rows stay in symbol order whatever the patch did to the list.
    next.quantities = scriptQuantitiesSortedBySymbol(patched);
    next.totalRecords = int(next.quantities.size());
    next.profileId = message.profileId;
    // Stored as the new base, so the next message builds on this patch instead of undoing it.
    m_lastRows = next;
    emit(sqbShowing(std::move(next)));
}

} // namespace brakenvale::settings_views
