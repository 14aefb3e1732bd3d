/*
 * Runs the script master page: it reads the exchanges, loads the rows of one exchange, and sorts,
 * exports and bans them. Quick events change the state through updateLoaded, while the slow ones
 * are coroutines that check after each wait whether they may still emit. Row loads take tickets
 * from m_rowLoads, so a newer load or a reset retires an older one. Bans are shown before the
 * server answers and are put back if it refuses; m_banMarks remembers them so that rows requested
 * earlier do not undo them on arrival.
 */
#include "features/settings_views/presentation/script_master_bloc.h"

#include <QJsonObject>

namespace brakenvale::settings_views {

namespace {

using symbol_settings::SymbolBulkUpdateFailure;
using symbol_settings::SymbolBulkUpdateResult;

// The failures as "id: reason" joined by "; ", else the result's message, else the fallback.
QString smbFailureText(const SymbolBulkUpdateResult& result) {
    if (result.hasFailures()) {
        QStringList parts;
        for (const SymbolBulkUpdateFailure& failure : result.failures)
            parts.append(failure.symbolId + QStringLiteral(": ") + failure.reason);
        return parts.join(QStringLiteral("; "));
    }
    return result.message.isEmpty() ? QStringLiteral("Failed to update master ban") : result.message;
}

// The success flag alone is not enough: a result that reports success but lists a failed symbol
// counts as not done, and the callers then take their restoring path.
bool smbDone(const SymbolBulkUpdateResult& result) {
    return result.success && !result.hasFailures();
}

// Lifting a ban passes an empty banBy along with false, so both ban fields change together.
ScriptMaster smbBanned(const ScriptMaster& row, bool ban) {
    return row.copyWith(ban ? QStringLiteral("MASTER") : QString(), ban);
}

// The row of `id` in the state's loaded rows, if any.
std::optional<ScriptMaster> smbRowOf(const ScriptMasterState& s, const QString& id) {
    // Gives a copy and not the pointer, because callers keep the row across a wait during which
    // the state's rows may be replaced.
    const ScriptMaster* row = s.rows->find(id);
    return row ? std::optional<ScriptMaster>(*row) : std::nullopt;
}

// The row as it is now with its ban put back as it was before the change: a reload that
// arrived meanwhile keeps its other fields.
void smbPutBack(ScriptMasterState& s, const ScriptMaster& before) {
    // A row that is no longer loaded, for instance after a reset, is skipped; nothing is added
    // back to the list.
    if (const std::optional<ScriptMaster> now = smbRowOf(s, before.id))
        s.patchRow(now->copyWith(before.banBy, before.banned));
}

} // namespace

// Works on a copy of the state, so what is not named here survives, such as the exchange list, the
// sort column and the feedback message.
ScriptMasterState ScriptMasterState::withRowsReset() const {
    ScriptMasterState s = *this;
    s.setRows({}, {});
    s.totalRecords = 0;
    s.selectedExchange.reset();
    s.selectedSymbol.reset();
    s.selectedScriptIds.clear();
    s.isLoading = false;
    s.showTable = false;
    return s;
}

// Makes a new rows object instead of changing the old one, so earlier copies of the state keep the
// lists they had. `loaded` is the full set and `shown` the rows in display order; rowsRevision
// must be taken again whenever the object changes.
void ScriptMasterState::setRows(QList<ScriptMaster> loaded, QList<ScriptMaster> shown) {
    rows = std::make_shared<ScriptMasterRows>(std::move(loaded), std::move(shown));
    rowsRevision = rows->revision();
}

// Changes the rows object in place, and state copies holding the same pointer see the change too.
// rowsRevision is a separate field of each copy, so it is read again here.
void ScriptMasterState::patchRow(const ScriptMaster& row) {
    rows->patch(row);
    rowsRevision = rows->revision();
}

// The ban_by field is "MASTER" even when a ban is lifted; isBan alone tells the direction. The
// local row differs, as smbBanned empties its banBy in that case.
QJsonObject ScriptMasterBloc::banRow(qint64 symbolId, bool ban) {
    return QJsonObject{{QStringLiteral("symbol_id"), symbolId},
                       {QStringLiteral("ban_by"), QStringLiteral("MASTER")},
                       {QStringLiteral("isBan"), ban}};
}

ScriptMasterBloc::ScriptMasterBloc(std::shared_ptr<ScriptMasterRepository> repository, ScriptMasterBanServices bans,
                                   QObject* parent)
    : Bloc(ScriptMasterState{}, parent), m_repository(std::move(repository)), m_bans(std::move(bans)),
      m_rowLoads(this) {
    on<LoadScriptMastersEvent>([this](LoadScriptMastersEvent, Emit emit) { return onLoad(std::move(emit)); });
    on<UpdateScriptMasterDraftFiltersEvent>([this](UpdateScriptMasterDraftFiltersEvent e, Emit emit) {
        updateLoaded(emit, [&](ScriptMasterState& s) {
            // Clearing the exchange drops the rows and both filters and ends the change, so an
            // exchange or symbol named in the same event is ignored.
            if (e.clearExchange) {
                s = s.withRowsReset();
                return;
            }
            if (e.exchange)
                s.selectedExchange = e.exchange;
            if (e.symbol)
                s.selectedSymbol = e.symbol;
            // Runs after the symbol is set, so an event with both a symbol and clearSymbol ends
            // with no symbol.
            if (e.clearSymbol)
                s.selectedSymbol.reset();
        });
    });
    on<ApplyScriptMasterFiltersEvent>(
        [this](ApplyScriptMasterFiltersEvent e, Emit emit) { return onApply(std::move(e), std::move(emit)); });
    on<ResetScriptMasterFiltersEvent>([this](ResetScriptMasterFiltersEvent, Emit emit) {
        // A load still running would bring back the rows just reset.
        m_rowLoads.begin();
        updateLoaded(emit, [](ScriptMasterState& s) { s = s.withRowsReset(); });
    });
    // The single selected row is kept apart from selectedScriptIds, the ticked rows that a bulk
    // ban works on.
    on<SelectScriptEvent>([this](SelectScriptEvent e, Emit emit) {
        updateLoaded(emit, [&](ScriptMasterState& s) { s.selectedScriptId = e.scriptId; });
    });
    on<SortScriptsByColumnEvent>([this](SortScriptsByColumnEvent e, Emit emit) {
        // Reorders the shown rows and hands the loaded list back unchanged. The column and
        // direction are stored with them so that the state describes the order it holds.
        updateLoaded(emit, [&](ScriptMasterState& s) {
            s.setRows(s.scripts(), sortScriptMasters(s.filteredScripts(), e.column, e.ascending));
            s.sortColumn = e.column;
            s.sortAscending = e.ascending;
        });
    });
    on<ExportScriptMastersToPdfEvent>(
        [this](ExportScriptMastersToPdfEvent, Emit emit) { return onExport(true, std::move(emit)); });
    on<ExportScriptMastersToExcelEvent>(
        [this](ExportScriptMastersToExcelEvent, Emit emit) { return onExport(false, std::move(emit)); });
    on<ToggleScriptMasterBanEvent>(
        [this](ToggleScriptMasterBanEvent e, Emit emit) { return onToggleBan(std::move(e), std::move(emit)); });
    // The event carries the complete set of ticks, so it replaces the old set instead of adding to
    // it.
    on<UpdateScriptMasterSelectionEvent>([this](UpdateScriptMasterSelectionEvent e, Emit emit) {
        updateLoaded(emit, [&](ScriptMasterState& s) { s.selectedScriptIds = e.scriptIds; });
    });
    on<BulkToggleScriptMasterBanEvent>(
        [this](BulkToggleScriptMasterBanEvent e, Emit emit) { return onBulkBan(e, std::move(emit)); });
    on<ClearScriptMasterFeedbackEvent>([this](ClearScriptMasterFeedbackEvent, Emit emit) {
        updateLoaded(emit, [](ScriptMasterState& s) {
            s.feedbackMessage.reset();
            s.feedbackIsSuccess = false;
        });
    });
}

// The change is applied to the state current at the time of the call, so a handler that calls this
// after a wait keeps what other events did meanwhile. A state that shows no rows is handed back
// untouched.
void ScriptMasterBloc::updateLoaded(const Emit& emit, const std::function<void(ScriptMasterState&)>& change) {
    emit.update([&](ScriptMasterState state) -> ScriptMasterState {
        if (state.showsRows())
            change(state);
        return state;
    });
}

// Gives nothing when no reader was supplied, when no id is stored, or when the stored text cannot
// be read as an id. The parser is the one used for symbol ids.
std::optional<qint64> ScriptMasterBloc::masterProfileId() const {
    const std::optional<QString> text = m_bans.storedProfileId ? m_bans.storedProfileId() : std::nullopt;
    return text ? scriptMasterSymbolId(*text) : std::nullopt;
}

// Expects the row as it is after the change. The growing sequence number lets a load tell bans
// made since it started from earlier ones, and a second mark for the same id replaces the first.
void ScriptMasterBloc::markBan(const ScriptMaster& row) {
    m_banMarks.insert(row.id, BanMark{++m_banSequence, row.banned, row.banBy});
}

// Called for a change that did not go through, so that rows arriving later are not given the
// refused ban.
void ScriptMasterBloc::forgetBan(const QString& id) {
    m_banMarks.remove(id);
}

// Lays on the rows the bans marked after `since`. For a load that began at sequence 4, a mark
// numbered 5 overrides the fetched ban fields, while a mark numbered 4 is left out and the fetched
// values stand.
QList<ScriptMaster> ScriptMasterBloc::withBanMarks(QList<ScriptMaster> rows, quint64 since) const {
    for (ScriptMaster& row : rows) {
        const auto mark = m_banMarks.constFind(row.id);
        if (mark != m_banMarks.constEnd() && mark->sequence > since)
            row = row.copyWith(mark->banBy, mark->banned);
    }
    return rows;
}

QCoro::Task<> ScriptMasterBloc::onLoad(Emit emit) {
    // Retires any row load still running, whose answer would otherwise land on the fresh state.
    m_rowLoads.begin();
    emit(ScriptMasterState{.status = LoadStatus::loading});
    // The local shared pointer keeps the repository alive through the wait, even if this object
    // goes away first.
    std::shared_ptr<ScriptMasterRepository> repository = m_repository;
    auto reading = repository->getExchanges();
    const Result<QStringList> names = co_await reading;
    if (!emit.isActive())
        co_return;
    // A failed read of the exchanges still ends in the loaded state, with an empty exchange list
    // and no error message.
    ScriptMasterState fresh;
    fresh.status = LoadStatus::loaded;
    if (!names.isFailure())
        fresh.exchanges = names.value();
    emit(fresh);
}

QCoro::Task<> ScriptMasterBloc::onApply(ApplyScriptMasterFiltersEvent event, Emit emit) {
    const ScriptMasterState* start = loaded();
    if (!start)
        co_return;
    // A missing exchange and one made of spaces both become empty here and lead to the clearing
    // branch below.
    const QString exchange = event.exchange.value_or(QString()).trimmed();
    // An empty symbol is turned into none, so the repository is asked for the exchange without a
    // symbol filter.
    const std::optional<QString> symbol =
        event.symbol && !event.symbol->isEmpty() ? event.symbol : std::optional<QString>();
    // Taken before the empty exchange is handled, so clearing the filter also stops a load that is
    // still running.
    const RequestTicket ticket = m_rowLoads.begin();
    if (exchange.isEmpty()) {
        // Differs from withRowsReset in keeping the symbol just picked and leaving showTable as it
        // was.
        updateLoaded(emit, [&](ScriptMasterState& s) {
            s.setRows({}, {});
            s.totalRecords = 0;
            s.selectedExchange.reset();
            s.selectedSymbol = symbol;
            s.selectedScriptIds.clear();
            s.isLoading = false;
        });
        co_return;
    }
    // What a failed load brings back.
    const std::optional<QString> previousExchange = start->selectedExchange;
    // These are copies, taken before the update below overwrites the same fields.
    const std::optional<QString> previousSymbol = start->selectedSymbol;
    const QSet<QString> previousTicks = start->selectedScriptIds;
    // Bans made from here on get a higher number, which marks them as newer than the request about
    // to be sent.
    const quint64 banSequenceAtStart = m_banSequence;
    // The old rows stay in place while the new ones load; the ticks are dropped because they
    // belong to the old rows.
    updateLoaded(emit, [&](ScriptMasterState& s) {
        s.isLoading = true;
        s.selectedExchange = exchange;
        s.selectedSymbol = symbol;
        s.selectedScriptIds.clear();
    });
    std::shared_ptr<ScriptMasterRepository> repository = m_repository;
    // The rows go on page by page only while this load is still the screen's.
    auto reading = repository->getScriptMastersWithFilters(
        exchange, symbol, [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<QList<ScriptMaster>> rows = co_await reading;
    // The answer is dropped if emitting has ended, if a newer load or a reset took over, or if the
    // state is no longer loaded.
    if (!emit.isActive() || !ticket.isCurrent() || !loaded())
        co_return;
    if (rows.isFailure()) {
        // Copied first, since the failure state emitted next replaces the current one. Listeners
        // see the failure once with its message, and then the page returns with its rows, the
        // earlier filters and the earlier ticks. Bans changed during the wait are kept because the
        // copy is taken after it.
        const ScriptMasterState now = *loaded();
        emit(ScriptMasterState{.status = LoadStatus::failure, .errorMessage = rows.failure().message()});
        ScriptMasterState back = now;
        back.isLoading = false;
        back.selectedExchange = previousExchange;
        back.selectedSymbol = previousSymbol;
        back.selectedScriptIds = previousTicks;
        emit(back);
        co_return;
    }
    // The ban marks go on before sorting, so the loaded list and the shown list carry the same
    // corrected rows.
    const QList<ScriptMaster> sorted =
        sortScriptMasters(withBanMarks(rows.value(), banSequenceAtStart), ScriptMasterColumn::symbol, true);
    updateLoaded(emit, [&](ScriptMasterState& s) {
        s.setRows(sorted, sorted);
        s.totalRecords = int(sorted.size());
        s.selectedExchange = exchange;
        s.selectedSymbol = symbol;
        s.showTable = true;
        s.isLoading = false;
        // The sort fields must match the order used above; a column the user had sorted by before
        // is replaced by symbol, ascending.
        s.sortColumn = QString(ScriptMasterColumn::symbol);
        s.sortAscending = true;
        s.selectedScriptIds.clear();
    });
}

// Changes the row at once, sends the change, and then confirms it or puts the old ban back. It
// does not start while a bulk change is running or when the row is not loaded.
QCoro::Task<> ScriptMasterBloc::onToggleBan(ToggleScriptMasterBanEvent event, Emit emit) {
    const ScriptMasterState* s = loaded();
    if (!s || s->isBulkMasterBanUpdating)
        co_return;
    const std::optional<ScriptMaster> before = smbRowOf(*s, event.scriptId);
    if (!before)
        co_return;
    const std::optional<qint64> symbolId = scriptMasterSymbolId(before->id);
    const std::optional<qint64> profileId = masterProfileId();
    if (!symbolId || !profileId) {
        // The symbol is checked first: if both ids are unusable, the message is "Invalid symbol".
        const QString text = symbolId ? QStringLiteral("Master profile id missing") : QStringLiteral("Invalid symbol");
        updateLoaded(emit, [&](ScriptMasterState& now) {
            now.feedbackMessage = text;
            now.feedbackIsSuccess = false;
        });
        co_return;
    }
    const bool ban = event.ban;
    const ScriptMaster changed = smbBanned(*before, ban);
    // Marked before the request goes out, so a row load already on its way picks up the new ban
    // when it lands.
    markBan(changed);
    updateLoaded(emit, [&](ScriptMasterState& now) {
        now.patchRow(changed);
        now.masterBanUpdatingId = before->id;
        now.feedbackMessage.reset();
        now.feedbackIsSuccess = false;
    });
    // A single ban uses the bulk service with a list of one row, so the answer is judged by the
    // same rules as a bulk one.
    QJsonArray rows{banRow(*symbolId, ban)};
    auto sending = m_bans.bulkUpdateBans(profileId, rows);
    const Result<SymbolBulkUpdateResult> result = co_await sending;
    if (!emit.isActive())
        co_return;
    const bool done = !result.isFailure() && smbDone(result.value());
    // Removed before the state is updated, so a load finishing later shows the ban the server
    // reports.
    if (!done)
        forgetBan(before->id);
    updateLoaded(emit, [&](ScriptMasterState& now) {
        now.masterBanUpdatingId.reset();
        if (done) {
            now.feedbackMessage =
                ban ? QStringLiteral("Symbol banned by master") : QStringLiteral("Master ban removed");
            now.feedbackIsSuccess = true;
            return;
        }
        // Only the two ban fields go back to their old values, and the text then tells why: the
        // request's own error if it failed, otherwise the server's reasons.
        smbPutBack(now, *before);
        now.feedbackMessage = result.isFailure() ? result.failure().message() : smbFailureText(result.value());
        now.feedbackIsSuccess = false;
    });
}

// Bans or unbans the ticked rows in one request. It waits for neither a running single change nor
// a running bulk one but simply does nothing, so the rows remembered below are not halfway through
// another change.
QCoro::Task<> ScriptMasterBloc::onBulkBan(BulkToggleScriptMasterBanEvent event, Emit emit) {
    const ScriptMasterState* s = loaded();
    if (!s || s->isBulkMasterBanUpdating || s->masterBanUpdatingId)
        co_return;
    auto fail = [&](const QString& text) {
        updateLoaded(emit, [&](ScriptMasterState& now) {
            now.feedbackMessage = text;
            now.feedbackIsSuccess = false;
        });
    };
    if (s->selectedScriptIds.isEmpty()) {
        fail(QStringLiteral("Select one or more symbols in the table"));
        co_return;
    }
    const std::optional<qint64> profileId = masterProfileId();
    if (!profileId) {
        fail(QStringLiteral("Master profile id missing"));
        co_return;
    }
    const bool ban = event.ban;
    QList<ScriptMaster> remembered;
    QList<ScriptMaster> changed;
    QJsonArray rows;
    // Goes through the loaded rows and not the ticks, so a tick whose row is gone is ignored. Rows
    // whose id cannot be read are passed over, and the three lists stay equal in length and order.
    for (const ScriptMaster& row : s->scripts()) {
        const std::optional<qint64> symbolId = scriptMasterSymbolId(row.id);
        if (!s->selectedScriptIds.contains(row.id) || !symbolId)
            continue;
        remembered.append(row);
        changed.append(smbBanned(row, ban));
        rows.append(banRow(*symbolId, ban));
    }
    // Something was ticked, but none of it is a loaded row with a usable id.
    if (rows.isEmpty()) {
        fail(QStringLiteral("Invalid symbol"));
        co_return;
    }
    // Marks come before the request for the same reason as in onToggleBan.
    for (const ScriptMaster& row : changed)
        markBan(row);
    updateLoaded(emit, [&](ScriptMasterState& now) {
        for (const ScriptMaster& row : changed)
            now.patchRow(row);
        now.isBulkMasterBanUpdating = true;
        now.feedbackMessage.reset();
        now.feedbackIsSuccess = false;
    });
    auto sending = m_bans.bulkUpdateBans(profileId, rows);
    const Result<SymbolBulkUpdateResult> result = co_await sending;
    if (!emit.isActive())
        co_return;
    // Counts the rows sent and not the ticks: five ticks with one unreadable id give "4 symbols
    // banned by master", and a single row gives "1 symbol banned by master".
    const qsizetype n = rows.size();
    const QString plural = n == 1 ? QString() : QStringLiteral("s");
    if (!result.isFailure() && smbDone(result.value())) {
        updateLoaded(emit, [&](ScriptMasterState& now) {
            now.isBulkMasterBanUpdating = false;
            // The ticks are cleared on success only; after a failure they stay, so the same rows
            // can be sent again.
            now.selectedScriptIds.clear();
            now.feedbackMessage =
                ban ? QString::number(n) + QStringLiteral(" symbol") + plural + QStringLiteral(" banned by master")
                    : QStringLiteral("Master ban removed for ") + QString::number(n) + QStringLiteral(" symbol") +
                          plural;
            now.feedbackIsSuccess = true;
        });
        co_return;
    }
    // The server's list of refused symbols names the only rows it did not change; without such
    // a list (or without an answer) none of them changed.
    QSet<qint64> refused;
    if (!result.isFailure())
        for (const SymbolBulkUpdateFailure& failure : result.value().failures)
            if (const std::optional<qint64> id = scriptMasterSymbolId(failure.symbolId))
                refused.insert(*id);
    // With 11, 12 and 13 sent and 12 refused, only 12 is put back, while 11 and 13 keep the new
    // ban; the feedback is still a failure and names 12. Refusals whose ids cannot be read do not
    // count, so a list made of those alone restores all rows.
    const bool restoreAll = refused.isEmpty();
    QList<ScriptMaster> restore;
    // Reading the optional directly is sound here, because a row entered `remembered` only after
    // its id was parsed.
    for (const ScriptMaster& row : remembered)
        if (restoreAll || refused.contains(*scriptMasterSymbolId(row.id)))
            restore.append(row);
    // Rows the server did accept keep their marks, so a load already running still shows their new
    // ban.
    for (const ScriptMaster& row : restore)
        forgetBan(row.id);
    const QString text = result.isFailure() ? result.failure().message() : smbFailureText(result.value());
    updateLoaded(emit, [&](ScriptMasterState& now) {
        for (const ScriptMaster& row : restore)
            smbPutBack(now, row);
        now.isBulkMasterBanUpdating = false;
        now.feedbackMessage = text;
        now.feedbackIsSuccess = false;
    });
}

QCoro::Task<> ScriptMasterBloc::onExport(bool pdf, Emit emit) {
    const ScriptMasterState* s = loaded();
    if (!s)
        co_return;
    // Exports the shown rows in their present order, copied before the wait so that later sorting
    // or loading does not alter the file.
    const QList<ScriptMaster> rows = s->filteredScripts();
    std::shared_ptr<ScriptMasterRepository> repository = m_repository;
    auto exporting = pdf ? repository->exportToPdf(rows) : repository->exportToExcel(rows);
    const Result<std::optional<QString>> saved = co_await exporting;
    if (!emit.isActive())
        co_return;
    // A cancelled save is neither a success nor a failure.
    if (!saved.isFailure() && !saved.value())
        co_return;
    // Read after the wait, so changes made during the export are kept. The result goes out as a
    // short-lived state carrying just the message or the saved path.
    const ScriptMasterState now = state();
    if (saved.isFailure())
        emit(ScriptMasterState{.status = LoadStatus::failure, .errorMessage = saved.failure().message()});
    else
        emit(ScriptMasterState{.status = LoadStatus::loaded,
                               .exportSuccess =
                                   ScriptMasterExportSuccess{pdf ? QStringLiteral("PDF exported successfully")
                                                                 : QStringLiteral("Excel exported successfully"),
                                                             *saved.value()}});
    // Brings the rows and filters back; without it the page would stay on the bare result state,
    // which has no rows.
    emit(now);
}

} // namespace brakenvale::settings_views
