/*
 * Carries out the press of Apply for the selected brokerage rows, from checking the entered values
 * to showing what the server stored. The bulk values are written into a copy of the state, which
 * is then checked; a refusal is emitted with its message and nothing is sent. Otherwise symbols
 * the table lacks are fetched, exchange values are copied down to their symbols, the rows are
 * marked as applied and the save is sent. A failed save takes the marks back, while a successful
 * one is followed by a read back that replaces the rows. The state can change during each wait, so
 * the code checks after each one that its answer is still wanted and continues from the state
 * current then.
 */
#include "features/user_details/presentation/user_brokerage_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_details/presentation/user_brokerage_bloc_internal.h"
#include "features/users/domain/brokerage_rules.h"

#include <QCoroTimer>
#include <QSet>

#include <chrono>

namespace brakenvale {

namespace {

using BrkRules = BrokerageTradeSettingsUtil;
using namespace user_brokerage_rows;

} // namespace

// The event and the emitter are taken by value because the coroutine goes on after its caller has
// returned. A press without a selection or during a running save is dropped without a message.
QCoro::Task<> UserBrokerageBloc::onApply(ApplyBrokerageSettings event, Emitter<UserBrokerageState> emit) {
    const UserBrokerageState* current = loaded();
    if (!current || current->selectedRowIds.isEmpty() || current->isUpdating)
        co_return;
    // A blank bulk field means "leave this side alone", not zero: "  " gives none and " 12 " gives
    // "12".
    const auto counted = [](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return text->trimmed();
    };
    const std::optional<QString> bulkTurnover = counted(event.bulkTurnover);
    const std::optional<QString> bulkLot = counted(event.bulkLot);
    // Both texts are checked before a row is touched, so this refusal leaves the values and the
    // selection as they were.
    for (const std::optional<QString>* text : {&bulkTurnover, &bulkLot})
        if (*text && !BrkRules::isValidEnteredAmount(**text)) {
            UserBrokerageState refused = *current;
            refused.actionError =
                QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed.");
            refused.actionSuccessMessage.reset();
            emit(std::move(refused));
            co_return;
        }
    // From here the work is done on a copy, and the user sees none of it until it is emitted.
    UserBrokerageState s = *current;
    const bool anyBulk = bulkTurnover || bulkLot;
    if (anyBulk) {
        // The conversion needs no check of its own because the texts passed isValidEnteredAmount
        // above. A side without text is handed on as none.
        const std::optional<double> turnover =
            bulkTurnover ? std::optional<double>(bulkTurnover->toDouble()) : std::nullopt;
        const std::optional<double> lot = bulkLot ? std::optional<double>(bulkLot->toDouble()) : std::nullopt;
        const QSet<QString> selected(s.selectedRowIds.cbegin(), s.selectedRowIds.cend());
        QList<UserBrokerageSetting> bulked;
        for (UserBrokerageSetting& row : s.allSettings)
            if (selected.contains(row.id)) {
                row = brkWithValues(row, turnover, lot);
                bulked.append(row);
            }
        // The filtered list is derived from allSettings, so it has to be rebuilt after the values
        // change.
        s.filteredSettings = applyFilters(s);
        s.hasPendingEdits = true;
        syncRowStatesForValues(s, bulked);
    }
    // The ids are fixed at the press. A selection changed during the waits below does not alter
    // what is saved or marked.
    const QStringList ids = s.selectedRowIds;
    if (ids.isEmpty())
        co_return;
    // The rows by id, looked up once per selected row instead of searched for.
    const auto indexOf = [](const UserBrokerageState& state) {
        // Maps an id to its place in allSettings. It holds only while rows are neither added nor
        // moved, though their values may change; if an id occurred twice, the last place would
        // win.
        QHash<QString, qsizetype> at;
        at.reserve(state.allSettings.size());
        for (qsizetype i = 0; i < state.allSettings.size(); ++i)
            at.insert(state.allSettings.at(i).id, i);
        return at;
    };
    // The pointer leads into the state's own list, so it must not be kept across a change that
    // could reallocate that list. An id without a row gives null, and the callers skip it.
    const auto rowIn = [](const UserBrokerageState& state, const QHash<QString, qsizetype>& at,
                          const QString& id) -> const UserBrokerageSetting* {
        const auto found = at.constFind(id);
        return found == at.constEnd() ? nullptr : &state.allSettings.at(*found);
    };
    const QHash<QString, qsizetype> sAt = indexOf(s);

    // Only the sides the view mode shows are checked: a negative turnover value does not stop a
    // press in the lot view, but does in the "both" view.
    const bool turnoverSide = s.viewMode == brkTurnover() || s.viewMode == brkBoth();
    const bool lotSide = s.viewMode == brkLot() || s.viewMode == brkBoth();
    for (const QString& id : ids) {
        const UserBrokerageSetting* row = rowIn(s, sAt, id);
        if (!row)
            continue;
        std::optional<QString> message;
        if (turnoverSide && row->turnoverWiseBrk < 0)
            message = QStringLiteral("Enter a valid turnover wise brokerage for ") + row->exchangeName + u'.';
        else if (lotSide && row->symbolWiseBrk < 0)
            message = QStringLiteral("Enter a valid lot wise brokerage for ") + row->exchangeName + u'.';
        if (message) {
            s.actionError = message;
            s.actionSuccessMessage.reset();
            emit(std::move(s));
            co_return;
        }
    }
    UserBrokerageRowFacts sFacts(s);
    // One row below the parent's minimum refuses the whole press. All selected ids are marked as
    // not applied, not just that row's, and the selection is cleared.
    for (const QString& id : ids) {
        const UserBrokerageSetting* row = rowIn(s, sAt, id);
        if (!row || !sFacts.isBelowParentMin(*row))
            continue;
        const std::optional<qint64> floor = s.parentMinForCurrentView(*row);
        // Without bulk values and outside the client flow, the refusal is filed under the mode
        // that belongs to the first selected row still in the table. That search cannot come up
        // empty, since the row being refused was itself found by its id.
        QString mode = s.viewMode;
        if (!anyBulk && !s.isClientUserDetailsFlow()) {
            const auto first =
                std::find_if(ids.cbegin(), ids.cend(), [&](const QString& i) { return rowIn(s, sAt, i) != nullptr; });
            mode = s.applyViewModeForRow(*rowIn(s, sAt, *first));
        }
        for (const QString& refusedId : ids)
            s.notAppliedRowIdsByViewMode[mode].insert(refusedId);
        s.selectedRowIds.clear();
        s.actionError = floor ? QStringLiteral("Brokerage cannot be less than parent value (%1)").arg(*floor)
                              : QStringLiteral("Brokerage value is below the allowed minimum.");
        emit(std::move(s));
        co_return;
    }

    // Once emitted, this flag makes the guard at the top turn away further presses.
    s.isUpdating = true;
    s.actionError.reset();
    // The state is shown updating now only when symbols are read before the save; otherwise the
    // marked state below follows at once and is the one shown (one redraw of every row, not two).
    bool readsSymbols = false;
    // Must agree with the conditions of the fetch loop below. If that loop waited for symbols
    // while this flag was false, the work would go on from the copy made at the press, and values
    // typed during the wait would be lost.
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(s, sAt, id); row && !row->isSymbolRow() && row->exchangeId > 0 &&
                                                                 m_symbols &&
                                                                 !brkHasSymbolRows(s.allSettings, row->exchangeId))
            readsSymbols = true;
    if (readsSymbols)
        emit(s);
    // Remembers the load that is the latest at the press; a later one makes the ticket stale.
    const RequestTicket load = m_loads.latest();
    const QString userId = s.userId;
    // Asked after the waits: the emitter must still be active, no newer load may have begun, and
    // the loaded state must still belong to the same user. If not, the answer is dropped without
    // emitting.
    const auto stillHere = [&] {
        return emit.isActive() && load.isCurrent() && loaded() && loaded()->userId == userId;
    };

    // The symbols of selected exchanges that the table holds none of yet, so the save sends all.
    QList<const UserBrokerageSetting*> exchangeRows;
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(s, sAt, id); row && !row->isSymbolRow())
            exchangeRows.append(row);
    // Copies, because the pointers above lead into s, which may be moved from before these rows
    // are used again.
    QList<UserBrokerageSetting> selectedExchanges;
    for (const UserBrokerageSetting* row : exchangeRows)
        selectedExchanges.append(*row);
    QList<std::pair<qint64, QList<UserBrokerageSetting>>> fetchedRows;
    // Several selected rows may share an exchange. Its id is noted before the read, so each
    // exchange is asked for at most once per press, even if the read fails.
    QList<qint64> fetched;
    for (const UserBrokerageSetting& row : selectedExchanges) {
        if (row.exchangeId <= 0 || fetched.contains(row.exchangeId) ||
            brkHasSymbolRows(s.allSettings, row.exchangeId) || !m_symbols)
            continue;
        fetched.append(row.exchangeId);
        // The callback holds its own copies of the emitter and the ticket, so the reader can ask
        // at any time whether the result is still wanted.
        auto reading =
            m_symbols(row.exchangeId, row.exchangeName, [emit, load] { return emit.isActive() && load.isCurrent(); });
        const Result<QList<UserSettingsCatalogSymbol>> symbols = co_await reading;
        if (!stillHere())
            co_return;
        if (symbols.isFailure() || symbols.value().isEmpty())
            continue; // saved without those symbols
        const UserDetailsBrokerageSettingEntry* entry = brkEntryOfExchange(s.apiEntries, row.exchangeId);
        fetchedRows.append(
            {row.exchangeId, UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(
                                 entry ? std::optional<UserDetailsBrokerageSettingEntry>(*entry) : std::nullopt,
                                 row.exchangeId, row.exchangeName, symbols.value())});
    }

    // Every step from here works on the state current now, so values typed while the symbols
    // were read stay.
    UserBrokerageState marked = readsSymbols ? *loaded() : std::move(s);
    // Tested again on the current state: symbol rows may have arrived by another way during the
    // reads, and those are kept.
    for (const auto& [exchangeId, rows] : fetchedRows)
        if (!brkHasSymbolRows(marked.allSettings, exchangeId))
            marked.allSettings = brkMergeSymbolRows(marked.allSettings, exchangeId, rows);
    // Copy-down: every symbol of a selected exchange takes the exchange row's values.
    // Without symbols read the rows are those indexed above, in the same places.
    const QHash<QString, qsizetype> markedAt = readsSymbols ? indexOf(marked) : sAt;
    // Takes the exchange values from the current state, so a value typed during the symbol reads
    // is the one copied down. The copies also keep the source apart from the list being rewritten.
    QHash<qint64, UserBrokerageSetting> byExchange;
    for (const UserBrokerageSetting& row : selectedExchanges)
        if (const UserBrokerageSetting* now = rowIn(marked, markedAt, row.id))
            byExchange.insert(now->exchangeId, *now);
    // An exchange row with turnover 5 and lot 2 gives all its symbols 5 and 2, replacing values
    // they had of their own.
    for (UserBrokerageSetting& row : marked.allSettings)
        if (row.isSymbolRow() && byExchange.contains(row.exchangeId))
            row = brkWithValues(row, byExchange.value(row.exchangeId).turnoverWiseBrk,
                                byExchange.value(row.exchangeId).symbolWiseBrk);
    // Taken before any mark is changed, so a failed save can put the applied marks back as they
    // were.
    const BrokerageRowIdsByMode appliedBefore = marked.appliedRowIdsByViewMode;
    // The applied mode clears the other modes of the same exchanges (and their other value,
    // except on a Master's "Both" rows).
    const QString mode = marked.viewMode;
    // Collected as exchanges and not as rows, because the clearing below reaches all rows of an
    // exchange, its symbols included.
    QSet<qint64> exchangesOf;
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(marked, markedAt, id))
            exchangesOf.insert(row->exchangeId);
    if (!exchangesOf.isEmpty()) {
        const QStringList clear = mode == brkBoth()       ? QStringList{brkTurnover(), brkLot()}
                                  : mode == brkTurnover() ? QStringList{brkBoth(), brkLot()}
                                                          : QStringList{brkBoth(), brkTurnover()};
        for (const QString& other : clear) {
            QSet<QString>& applied = marked.appliedRowIdsByViewMode[other];
            for (const UserBrokerageSetting& row : std::as_const(marked.allSettings))
                if (exchangesOf.contains(row.exchangeId))
                    applied.remove(row.id);
        }
        UserBrokerageRowFacts facts(marked); // type labels only: the values change below
        // In the "both" view each side counts and nothing is zeroed. In the turnover view a row of
        // 5 and 2 becomes 5 and 0; in the lot view it becomes 0 and 2.
        if (mode != brkBoth())
            for (UserBrokerageSetting& row : marked.allSettings) {
                if (!exchangesOf.contains(row.exchangeId))
                    continue;
                if (!facts.isClient() && facts.typeLabel(row) == brkBoth())
                    continue;
                if (mode == brkTurnover())
                    row.symbolWiseBrk = 0;
                else
                    row.turnoverWiseBrk = 0;
            }
    }
    // The rows are marked as applied before the server has answered; the failure branch below
    // undoes this.
    QSet<QString>& appliedNow = marked.appliedRowIdsByViewMode[mode];
    for (const QString& id : ids)
        appliedNow.insert(id);
    marked.filteredSettings = applyFilters(marked);
    marked.isUpdating = true;
    marked.actionError.reset();
    // Emits a copy, since the user id, user type and entries are still needed for the save and the
    // read back.
    emit(marked);
    // Kept until the end as the record of what was sent. Comparing it with the later state shows
    // which values were typed while the save ran.
    const QList<UserBrokerageSetting> sentRows = marked.allSettings;

    // The save is the press's even after the symbol reads above.
    auto saving = ActingForm::sendFrom(emit.form(), [&] {
        return (*m_updateSettings)(
            UpdateBrokerageSettingsParams{marked.userId, marked.userType, marked.apiEntries, sentRows, ids, mode});
    });
    const Result<UserBrokerageUpdateOutcome> saved = co_await saving;
    // The answer is taken on a turn of the event loop of its own: a save that answers at once (a
    // repository in memory) would otherwise hold the thread for the redraw of every marked row
    // above and, with the read back, for that of every saved row below.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    // Leaving at this point does not take back the save; only the display of its outcome is
    // dropped.
    if (!stillHere())
        co_return;
    // Built on the state current now, so values typed during the save survive. The marks go back
    // to the snapshot, the ids count as not applied and the selection is cleared, while the row
    // values are not rolled back.
    if (saved.isFailure()) {
        UserBrokerageState failed = *loaded();
        failed.appliedRowIdsByViewMode = appliedBefore;
        for (const QString& id : ids)
            failed.notAppliedRowIdsByViewMode[failed.viewMode].insert(id);
        failed.selectedRowIds.clear();
        failed.isUpdating = false;
        const QString message = saved.failure().message().trimmed();
        failed.actionError = message.isEmpty() ? QStringLiteral("Failed to update brokerage settings.") : message;
        failed.filteredSettings = applyFilters(failed);
        emit(std::move(failed));
        co_return;
    }
    const bool earlier = ActingForm::answeredEarlierPress(emit.form());
    // The save's answer does not supply the new rows, so the settings are read again to show what
    // was stored.
    auto reading = (*m_getSettings)(GetUserBrokerageSettingsParams{marked.userId, false});
    const Result<UserBrokerageSettingsResult> reread = co_await reading;
    if (!stillHere())
        co_return;
    UserBrokerageState done = *loaded();
    done.isUpdating = false;
    // Stored either way: the save is done; a failed read back is its own error.
    done.actionSuccessMessage = QStringLiteral("applied");
    done.savedByEarlierPress = earlier;
    // A row refused by an earlier press loses that mark for this mode now that it is saved.
    QSet<QString>& refusedNow = done.notAppliedRowIdsByViewMode[mode];
    for (const QString& id : ids)
        refusedNow.remove(id);
    // The save succeeded, so the success message stays beside this error. The table keeps the rows
    // it has, because there are none from the server to replace them.
    if (reread.isFailure()) {
        const QString message = reread.failure().message().trimmed();
        done.actionError = message.isEmpty() ? QStringLiteral("Failed to refresh brokerage settings.") : message;
        emit(std::move(done));
        co_return;
    }
    const UserBrokerageSettingsResult& result = reread.value();
    QList<UserBrokerageSetting> rows = result.settings;
    // With an exchange open, its symbol rows are taken from the current table, given the values
    // just read back and merged into the new rows. The open detail thus keeps its symbols when the
    // list is replaced.
    if (done.selectedExchangeDetail && !done.selectedExchangeDetail->trimmed().isEmpty() &&
        done.selectedExchangeId.value_or(0) > 0) {
        const qint64 open = *done.selectedExchangeId;
        QList<UserBrokerageSetting> openSymbols;
        // A row with a blank symbol name is the exchange's own row, which the read back already
        // supplies.
        for (const UserBrokerageSetting& row : done.allSettings)
            if (row.exchangeId == open && !row.symbolName.value_or(QString()).trimmed().isEmpty())
                openSymbols.append(row);
        rows = brkMergeSymbolRows(rows, open,
                                  brkApplySavedToSymbolRows(openSymbols, brkEntryOfExchange(result.apiEntries, open)));
    }
    // The baselines are captured from the server's values before typed values are laid over them.
    // In the other order the typed values would become the baseline, and anyDirty below would not
    // see them as pending.
    captureBaselines(rows, true);
    // Values typed while the save ran stay over what the server answered, still pending.
    QHash<QString, const UserBrokerageSetting*> sentById;
    // The pointers lead into sentRows, which is const and lives to the end of the coroutine.
    for (const UserBrokerageSetting& row : sentRows)
        sentById.insert(row.id, &row);
    QStringList typedMeanwhile;
    QHash<QString, QList<qsizetype>> rowsAt; // built at the first value typed meanwhile
    for (const UserBrokerageSetting& now : done.allSettings) {
        const UserBrokerageSetting* sent = sentById.value(now.id);
        // A row sent as 5 and 0 that now holds 7 and 0 was edited during the save. A row that was
        // not part of the save has nothing to compare with and is skipped.
        if (!sent || (sent->turnoverWiseBrk == now.turnoverWiseBrk && sent->symbolWiseBrk == now.symbolWiseBrk))
            continue;
        if (rowsAt.isEmpty())
            for (qsizetype i = 0; i < rows.size(); ++i)
                rowsAt[rows.at(i).id].append(i);
        // An id may stand at several places, and each takes the typed values. The places stay
        // right because only values change in this loop.
        for (const qsizetype i : rowsAt.value(now.id)) {
            UserBrokerageSetting& row = rows[i];
            row = brkWithValues(row, now.turnoverWiseBrk, now.symbolWiseBrk);
            typedMeanwhile.append(row.id);
        }
    }
    done.allSettings = rows;
    done.apiEntries = result.apiEntries;
    done.parentBrokerageSettingsByExchangeId = result.parentBrokerageSettingsByExchangeId;
    done.tradeSettings = result.tradeSettings;
    done.appliedRowIdsByViewMode = brkSeedApplied(rows, done.isClientUserDetailsFlow(), result.apiEntries);
    // The rows edited during the save are selected, so that the next press of Apply includes them.
    done.selectedRowIds = typedMeanwhile;
    done.hasPendingEdits = anyDirty(rows);
    done.actionError.reset();
    // Comes after the new rows are in place, because the filter works from the state it is given.
    done.filteredSettings = applyFilters(done);
    emit(done.withAppliedRowsSelected());
}

} // namespace brakenvale
