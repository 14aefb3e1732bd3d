/*
 * Margin rows are held at two levels: exchangeMargins for the exchanges, and margins for the table
 * on view, which is either those same rows or the symbols of one opened exchange; filteredMargins
 * is derived from margins by the view mode. Rows read from the server are recorded as baselines by
 * row id, and edits, undo and the pending flag are measured against them. Edits stay in the state
 * until a save sends them, after which the rows are read back and values typed meanwhile are laid
 * over them. Tickets from m_loads and m_details let a resumed coroutine notice that its load or
 * open is outdated and drop the answer.
 */
#include "features/user_details/presentation/user_trade_margin_bloc.h"

#include <QSet>

#include "core/network/acting_form.h"
#include "core/utils/user_roles.h"
#include "features/user_details/presentation/user_tab_load.h"
#include "features/user_details/presentation/user_tab_selection.h"

namespace brakenvale {

namespace {

using MarginLabels = trade_settings::TradeMarginTypeLabels;

const QString& tradeMarginSavedText() {
    static const QString text = QStringLiteral("Trade margin updated successfully.");
    return text;
}

// A list without the id is left as it is, so callers can apply this without checking where the row
// lives.
void replaceTradeMarginRow(QList<UserTradeMargin>& rows, const UserTradeMargin& row) {
    for (UserTradeMargin& r : rows)
        if (r.id == row.id)
            r = row;
}

// Only the four margin values are compared, exactly; other differences between the rows do not
// count. The save uses this to find rows edited after they were sent.
bool sameTradeMarginValues(const UserTradeMargin& a, const UserTradeMargin& b) {
    return a.intradayMarginPercentage == b.intradayMarginPercentage &&
           a.intradayMarginAmount == b.intradayMarginAmount &&
           a.carryForwardMarginPercentage == b.carryForwardMarginPercentage &&
           a.carryForwardMarginAmount == b.carryForwardMarginAmount;
}

} // namespace

bool UserTradeMarginState::isClientUserDetailsFlow() const {
    // The kind may be empty, which equals neither text, so an unrecognised user type takes the
    // other flow. The answer decides both the view modes offered and the rule applyFilters uses.
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(userType);
    return kind == u"Client" || kind == u"Master's Client";
}

QStringList UserTradeMarginState::availableViewModes() const {
    if (isClientUserDetailsFlow())
        return {MarginLabels::percentageWise(), MarginLabels::amountWise()};
    const QStringList all{MarginLabels::percentageWise(), MarginLabels::amountWise(), MarginLabels::both()};
    QStringList offered;
    // A mode is offered once at least one exchange row matches it; the break keeps it from being
    // added once per matching row, and the order of the full list is kept.
    for (const QString& mode : all)
        for (const UserTradeMargin& row : exchangeMargins)
            if (TradeMarginSettingsUtil::matchesViewModeFromOperations(row.allowedMarginTypeLabel, row.marginTypeLabel,
                                                                       mode)) {
                offered.append(mode);
                break;
            }
    // With no rows, or none that match, the full list is offered, so the result is never empty.
    // onLoad relies on that when it takes the first mode.
    return offered.isEmpty() ? all : offered;
}

bool UserTradeMarginState::isRowApplied(const UserTradeMargin& row) const {
    return TradeMarginSettingsUtil::isClientAppliedOnView(row.appliedMarginTypeLabel, row.isApplied,
                                                          row.marginTypeLabel, marginViewMode);
}

QList<UserTradeMargin> UserTradeMarginBloc::applyFilters(const QList<UserTradeMargin>& rows, const QString& mode,
                                                         bool clientFlow) {
    QList<UserTradeMargin> out;
    for (const UserTradeMargin& row : rows) {
        // The two rules take their arguments in different orders: the client rule has the row's
        // margin type first and the allowed type last, the other has the allowed type first and
        // the mode last. All are labels, so a mix-up would still compile.
        const bool matches = clientFlow
                                 ? TradeMarginSettingsUtil::matchesViewModeForClientFlow(row.marginTypeLabel, mode,
                                                                                         row.allowedMarginTypeLabel)
                                 : TradeMarginSettingsUtil::matchesViewModeFromOperations(row.allowedMarginTypeLabel,
                                                                                          row.marginTypeLabel, mode);
        if (matches)
            out.append(row);
    }
    return out;
}

UserTradeMarginBloc::UserTradeMarginBloc(std::shared_ptr<GetUserTradeMargin> getMargins,
                                         std::shared_ptr<GetUserTradeMarginMetadata> getMetadata,
                                         std::shared_ptr<UpdateUserTradeMargin> updateMargins, QObject* parent)
    : Bloc(UserTradeMarginState{}, parent), m_getMargins(std::move(getMargins)), m_getMetadata(std::move(getMetadata)),
      m_updateMargins(std::move(updateMargins)), m_loads(this), m_details(this) {
    using E = Emitter<UserTradeMarginState>;
    on<LoadUserTradeMargin>([this](LoadUserTradeMargin e, E emit) { return onLoad(std::move(e), emit); });
    on<OpenUserTradeMarginExchangeDetail>(
        [this](OpenUserTradeMarginExchangeDetail e, E emit) { return onOpen(std::move(e), emit); });
    on<UpdateUserTradeMargins>([this](UpdateUserTradeMargins e, E emit) { return onSave(std::move(e), emit); });
    on<UpdateUserTradeMarginRowValue>([this](UpdateUserTradeMarginRowValue e, E emit) { onEdit(e, emit); });
    on<CancelUserTradeMarginChanges>([this](CancelUserTradeMarginChanges, E emit) { onUndoAll(emit); });
    on<CloseUserTradeMarginExchangeDetail>([this](CloseUserTradeMarginExchangeDetail, E emit) {
        if (!loaded())
            return;
        // An open still waiting for its symbols must be voided, or its answer would put symbol
        // rows into the exchange table after the user went back.
        m_details.voidAll();
        changeLoaded(emit, [](UserTradeMarginState& l) {
            l.isInExchangeDetail = false;
            l.detailExchangeId.reset();
            l.detailExchangeName.clear();
            l.isLoadingDetail = false;
            // Opening an exchange clears only margins, so the exchange rows are still at hand and
            // going back needs no read.
            l.margins = l.exchangeMargins;
            l.filteredMargins = applyFilters(l.margins, l.marginViewMode, l.isClientUserDetailsFlow());
            l.selectedRowIds.clear();
            l.errorMessage.reset();
            l.successMessage.reset();
        });
    });
    on<ToggleUserTradeMarginViewMode>([this](ToggleUserTradeMarginViewMode e, E emit) {
        const UserTradeMarginState* current = loaded();
        // A mode that is not offered for these rows is ignored, which keeps marginViewMode within
        // availableViewModes().
        if (!current || !current->availableViewModes().contains(e.viewMode))
            return;
        // Changing the mode also leaves an open exchange, so a running open is voided here as on
        // closing.
        m_details.voidAll();
        changeLoaded(emit, [&e](UserTradeMarginState& l) {
            l.marginViewMode = e.viewMode;
            l.margins = l.exchangeMargins;
            l.filteredMargins = applyFilters(l.exchangeMargins, e.viewMode, l.isClientUserDetailsFlow());
            l.isInExchangeDetail = false;
            l.detailExchangeId.reset();
            l.detailExchangeName.clear();
            l.isLoadingDetail = false;
            l.selectedRowIds.clear();
        });
    });
    on<ToggleUserTradeMarginRowSelection>([this](ToggleUserTradeMarginRowSelection e, E emit) {
        changeLoaded(emit,
                     [&e](UserTradeMarginState& l) { setUserTabRowTicked(l.selectedRowIds, e.rowId, e.selected); });
    });
    on<ToggleAllUserTradeMarginRows>([this](ToggleAllUserTradeMarginRows e, E emit) {
        changeLoaded(emit, [&e](UserTradeMarginState& l) {
            // Ticking all replaces the selection with the given ids rather than adding to it;
            // unticking clears every tick, whichever ids the event carries.
            l.selectedRowIds = e.selected ? userTabTicksOf(e.rowIds) : QStringList();
        });
    });
    on<ClearUserTradeMarginActionMessage>([this](ClearUserTradeMarginActionMessage, E emit) {
        const UserTradeMarginState* current = loaded();
        // With no message on view there is nothing to clear, so no state is emitted.
        if (!current || (!current->errorMessage && !current->successMessage))
            return;
        changeLoaded(emit, [](UserTradeMarginState& l) {
            l.errorMessage.reset();
            l.successMessage.reset();
        });
    });
}

// Exchange rows are captured with clearFirst, which also discards symbol baselines; symbol rows
// are then added without it, so both levels can be compared at once. An id captured again takes
// the newer values.
void UserTradeMarginBloc::captureBaselines(const QList<UserTradeMargin>& rows, bool clearFirst) {
    if (clearFirst)
        m_baselines.clear();
    for (const UserTradeMargin& row : rows)
        m_baselines.insert(row.id, Baseline{row.intradayMarginPercentage, row.intradayMarginAmount,
                                            row.carryForwardMarginPercentage, row.carryForwardMarginAmount});
}

bool UserTradeMarginBloc::isDirty(const UserTradeMargin& row) const {
    const auto found = m_baselines.constFind(row.id);
    // A row with no recorded baseline counts as changed, since nothing shows that its values are
    // the stored ones.
    if (found == m_baselines.constEnd())
        return true;
    return row.intradayMarginPercentage != found->intradayPct || row.intradayMarginAmount != found->intradayAmt ||
           row.carryForwardMarginPercentage != found->cfPct || row.carryForwardMarginAmount != found->cfAmt;
}

bool UserTradeMarginBloc::anyDirty(const QList<UserTradeMargin>& rows) const {
    return std::any_of(rows.cbegin(), rows.cend(), [this](const UserTradeMargin& row) { return isDirty(row); });
}

UserTradeMargin UserTradeMarginBloc::restored(const UserTradeMargin& row) const {
    const auto found = m_baselines.constFind(row.id);
    // Without a baseline there is nothing to go back to, so the row is returned as it is.
    if (found == m_baselines.constEnd())
        return row;
    return row.withValues(std::nullopt, found->intradayPct, found->intradayAmt, found->cfPct, found->cfAmt);
}

QCoro::Task<> UserTradeMarginBloc::onLoad(LoadUserTradeMargin event, Emitter<UserTradeMarginState> emit) {
    // The ticket is taken and opens are voided before the first wait, so an older load or a
    // running open finds itself outdated when it resumes.
    const RequestTicket ticket = m_loads.begin();
    m_details.voidAll();
    emit(userTabLoading<UserTradeMarginState>());
    auto readingMetadata = (*m_getMetadata)(event.userId);
    const Result<UserTradeMarginMetadata> metadata = co_await readingMetadata;
    // Checked after each wait: a newer load may have started during either read, and the older one
    // must neither emit nor touch the baselines.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // The 0 in place of an exchange id asks for the exchange rows; opening an exchange passes its
    // own id instead.
    auto readingRows = (*m_getMargins)(GetUserTradeMarginParams{event.userId, 0});
    const Result<QList<UserTradeMargin>> rows = co_await readingRows;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // Only the rows decide whether the load fails. If just the metadata read failed, the tab still
    // loads, with the metadata left at its default.
    if (rows.isFailure()) {
        UserTradeMarginState failed;
        failed.status = LoadStatus::failure;
        failed.errorMessage = rows.failure().message();
        emit(std::move(failed));
        co_return;
    }
    // Clearing first removes the baselines of the previous user and of any exchange opened before.
    captureBaselines(rows.value(), true);
    UserTradeMarginState next;
    next.status = LoadStatus::loaded;
    next.userId = event.userId;
    next.userType = event.userType;
    next.exchangeMargins = rows.value();
    next.margins = rows.value();
    if (metadata.isOk())
        next.metadata = metadata.value();
    // The modes depend on userType and exchangeMargins, so both have to be set by now.
    const QStringList modes = next.availableViewModes();
    // Percentage-wise is preferred when offered; otherwise the first mode is taken, so amount-wise
    // and both give amount-wise.
    next.marginViewMode =
        modes.contains(MarginLabels::percentageWise()) ? MarginLabels::percentageWise() : modes.first();
    next.filteredMargins = applyFilters(next.margins, next.marginViewMode, next.isClientUserDetailsFlow());
    emit(std::move(next));
}

QCoro::Task<> UserTradeMarginBloc::onOpen(OpenUserTradeMarginExchangeDetail event, Emitter<UserTradeMarginState> emit) {
    const UserTradeMarginState* current = loaded();
    if (!current)
        co_return;
    // Copied before the state changes, because current points into the state that is about to be
    // replaced.
    const QString userId = current->userId;
    // latest() only observes the load generation, so opening does not outdate a load, while
    // begin() on m_details outdates an earlier open.
    const RequestTicket load = m_loads.latest();
    const RequestTicket ticket = m_details.begin();
    changeLoaded(emit, [&event](UserTradeMarginState& l) {
        l.isInExchangeDetail = true;
        l.detailExchangeId = event.exchangeId;
        l.detailExchangeName = event.exchangeName;
        l.isLoadingDetail = true;
        // Emptied at once so that the previous rows do not appear under the new exchange's name
        // while its symbols load.
        l.margins.clear();
        l.filteredMargins.clear();
        l.selectedRowIds.clear();
        l.errorMessage.reset();
        l.successMessage.reset();
    });
    // The symbols go on page by page only while this open is still the tab's.
    auto reading = m_getMargins->read(GetUserTradeMarginParams{userId, event.exchangeId}, [emit, ticket, load] {
        return emit.isActive() && ticket.isCurrent() && load.isCurrent();
    });
    const Result<QList<UserTradeMargin>> rows = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent() || !load.isCurrent() || !loaded())
        co_return;
    // The baselines are added to the existing ones: the exchange rows are still in the state and
    // still need theirs for undo and for the pending flag.
    if (rows.isOk())
        captureBaselines(rows.value(), false);
    changeLoaded(emit, [&rows](UserTradeMarginState& l) {
        l.isLoadingDetail = false;
        if (rows.isOk()) {
            l.margins = rows.value();
            l.filteredMargins = applyFilters(l.margins, l.marginViewMode, l.isClientUserDetailsFlow());
        } else {
            // After a failed read the tab stays in the exchange with an empty table and the error;
            // closing it brings the exchange rows back.
            l.errorMessage = rows.failure().message();
        }
    });
}

void UserTradeMarginBloc::onEdit(const UpdateUserTradeMarginRowValue& event, Emitter<UserTradeMarginState> emit) {
    const UserTradeMarginState* current = loaded();
    if (!current)
        return;
    const auto findIn = [&event](const QList<UserTradeMargin>& rows) -> const UserTradeMargin* {
        for (const UserTradeMargin& row : rows)
            if (row.id == event.rowId)
                return &row;
        return nullptr;
    };
    // The table on view is searched first, then the exchange rows; an unknown id ends the edit
    // without a new state. The pointer leads into the current state, so it is used only before the
    // emit.
    const UserTradeMargin* found = findIn(current->margins);
    if (!found)
        found = findIn(current->exchangeMargins);
    if (!found)
        return;
    const UserTradeMargin edited =
        found->withValues(std::nullopt, event.intradayMarginPercentage, event.intradayMarginAmount,
                          event.carryForwardMarginPercentage, event.carryForwardMarginAmount);
    // Measured against the baseline, not the previous value: with a baseline of 20, typing 25
    // ticks the row and typing 20 again unticks it.
    const bool dirty = isDirty(edited);
    UserTradeMarginState next = *current;
    replaceTradeMarginRow(next.margins, edited);
    // Outside an open exchange both lists hold the same rows and must stay equal; inside one,
    // margins holds symbol rows and the exchange rows are left alone.
    if (!next.isInExchangeDetail)
        replaceTradeMarginRow(next.exchangeMargins, edited);
    setUserTabRowTicked(next.selectedRowIds, edited.id, dirty);
    // Both lists are checked, so an unsaved exchange row still counts as pending while an
    // exchange's symbols are on view.
    next.hasPendingEdits = anyDirty(next.margins) || anyDirty(next.exchangeMargins);
    next.filteredMargins = applyFilters(next.margins, next.marginViewMode, next.isClientUserDetailsFlow());
    emit(std::move(next));
}

void UserTradeMarginBloc::onUndoAll(Emitter<UserTradeMarginState> emit) {
    const UserTradeMarginState* current = loaded();
    if (!current)
        return;
    UserTradeMarginState next = *current;
    // Both lists are restored, since edits to exchange rows can lie behind an open exchange where
    // the user does not see them.
    for (UserTradeMargin& row : next.margins)
        row = restored(row);
    for (UserTradeMargin& row : next.exchangeMargins)
        row = restored(row);
    next.filteredMargins = applyFilters(next.margins, next.marginViewMode, next.isClientUserDetailsFlow());
    next.selectedRowIds.clear();
    next.hasPendingEdits = false;
    next.errorMessage.reset();
    next.successMessage.reset();
    emit(std::move(next));
}

QCoro::Task<> UserTradeMarginBloc::onSave(UpdateUserTradeMargins event, Emitter<UserTradeMarginState> emit) {
    const UserTradeMarginState* current = loaded();
    // The rows marked for saving are those ticked in the state; the event's ids only have to be
    // non-empty. A running save or an empty selection ends this without a message.
    if (!current || event.rowIds.isEmpty() || current->isUpdating || current->selectedRowIds.isEmpty())
        co_return;
    UserTradeMarginState next = *current;
    const bool inDetail = next.isInExchangeDetail;
    const bool combined = next.usesCombinedMarginList();
    const bool anyBulk = event.intradayMarginPercentage || event.intradayMarginAmount ||
                         event.carryForwardMarginPercentage || event.carryForwardMarginAmount;
    // Bulk values are optional. Without them the ticked rows go out with the values typed into
    // them one by one.
    if (anyBulk) {
        const QSet<QString> selected(next.selectedRowIds.cbegin(), next.selectedRowIds.cend());
        const auto bulk = [&event, &selected](QList<UserTradeMargin>& rows) {
            std::optional<double> pct, amt, cfPct, cfAmt;
            // The view mode picks which bulk values count: percentage-wise takes the two
            // percentages, amount-wise the two amounts, both takes all four. A value entered for
            // the other kind is left out.
            if (event.viewMode == MarginLabels::percentageWise() || event.viewMode == MarginLabels::both()) {
                pct = event.intradayMarginPercentage;
                cfPct = event.carryForwardMarginPercentage;
            }
            if (event.viewMode == MarginLabels::amountWise() || event.viewMode == MarginLabels::both()) {
                amt = event.intradayMarginAmount;
                cfAmt = event.carryForwardMarginAmount;
            }
            for (UserTradeMargin& row : rows)
                if (selected.contains(row.id))
                    row = row.withValues(std::nullopt, pct, amt, cfPct, cfAmt);
        };
        bulk(next.margins);
        if (!inDetail)
            bulk(next.exchangeMargins);
    }
    const QStringList ids = next.selectedRowIds;
    const auto mark = [&](const QList<UserTradeMargin>& rows) {
        return UserTradeMarginUpdateMapper::applyFormUpdates(combined, std::nullopt, std::nullopt, event.viewMode, rows,
                                                             ids);
    };
    // Marking runs with or without bulk values, and after them, so it works on rows that already
    // carry what was entered. The filtered list is rebuilt from the marked rows.
    next.margins = mark(next.margins);
    next.filteredMargins = applyFilters(next.margins, next.marginViewMode, next.isClientUserDetailsFlow());
    if (!inDetail)
        next.exchangeMargins = mark(next.exchangeMargins);
    // This flag makes a further save return early until the answer is in.
    next.isUpdating = true;
    next.errorMessage.reset();
    next.successMessage.reset();

    // Every row the tab holds, each id once: an open exchange's symbol rows beside the exchanges.
    QList<UserTradeMargin> payloadRows = next.exchangeMargins;
    // A row in margins replaces an exchange row of the same id. Outside an open exchange the ids
    // coincide and nothing is added; with 3 exchanges and 40 symbols of different ids, 43 rows
    // result. The list is also kept as a record of what was sent, for finding later edits.
    for (const UserTradeMargin& row : next.margins) {
        const auto same = std::find_if(payloadRows.begin(), payloadRows.end(),
                                       [&row](const UserTradeMargin& r) { return r.id == row.id; });
        if (same != payloadRows.end())
            *same = row;
        else
            payloadRows.append(row);
    }
    // Taken before next is moved into the emit, after which its contents can no longer be relied
    // on.
    const QString userId = next.userId;
    const std::optional<qint64> detailId = inDetail ? next.detailExchangeId : std::nullopt;
    emit(std::move(next));

    // Only the load is guarded, not the open exchange: a user who closes it or opens another
    // during the save still gets the outcome, while a reload drops it.
    const RequestTicket load = m_loads.latest();
    auto saving = (*m_updateMargins)(UpdateUserTradeMarginParams{userId, payloadRows, ids, event.viewMode,
                                                                 event.intradayMarginAmount,
                                                                 event.intradayMarginPercentage, combined});
    const Result<Unit> saved = co_await saving;
    if (!emit.isActive() || !load.isCurrent() || !loaded())
        co_return;
    if (saved.isFailure()) {
        const QString message = saved.failure().message().trimmed();
        // Only the flag and the message change, so the entered values and the ticks remain for
        // another try. A blank message is replaced by a general one.
        changeLoaded(emit, [&message](UserTradeMarginState& l) {
            l.isUpdating = false;
            l.errorMessage = message.isEmpty() ? QStringLiteral("Failed to update trade margin settings.") : message;
        });
        co_return;
    }

    // Saved again after an outcome not known, the answer is the earlier press's save.
    const QString told =
        ActingForm::toldOfAnswer(emit.form(), tradeMarginSavedText(), QStringLiteral("updated this trade margin"));
    // Stored: read the rows back. A failed read keeps the rows as they are and says so beside
    // the success, so the operator knows the table may not show what the server holds.
    std::optional<Result<QList<UserTradeMargin>>> symbols;
    // Symbols are read back only when the save was made inside an exchange; otherwise the optional
    // stays empty, which the next step treats differently from a failed read.
    if (detailId) {
        // Read back page by page only while the tab and this save's load are still there.
        auto readingSymbols = m_getMargins->read(GetUserTradeMarginParams{userId, *detailId},
                                                 [emit, load] { return emit.isActive() && load.isCurrent(); });
        symbols = co_await readingSymbols;
        if (!emit.isActive() || !load.isCurrent() || !loaded())
            co_return;
    }
    std::optional<Result<QList<UserTradeMargin>>> exchanges;
    // If the symbols could not be read, the exchanges are not tried and both lists keep their
    // present rows. Outside an exchange symbols is empty, so this read always runs.
    if (!symbols || symbols->isOk()) {
        auto readingExchanges = (*m_getMargins)(GetUserTradeMarginParams{userId, 0});
        exchanges = co_await readingExchanges;
        if (!emit.isActive() || !load.isCurrent() || !loaded())
            co_return;
    }
    const bool exchangesRead = exchanges && exchanges->isOk();
    const bool symbolsRead = symbols && symbols->isOk();
    // The exchanges must be captured first because that clears everything; in the other order the
    // symbol baselines just recorded would be lost.
    if (exchangesRead)
        captureBaselines(exchanges->value(), true);
    if (symbolsRead)
        captureBaselines(symbols->value(), false);
    std::optional<QString> refreshFailure;
    // At most one failure can be present, as the exchanges are read only when the symbols did not
    // fail.
    if (symbols && symbols->isFailure())
        refreshFailure = symbols->failure().message();
    else if (exchanges && exchanges->isFailure())
        refreshFailure = exchanges->failure().message();
    // The symbol rows belong to the exchange the save was made in: a user who left it meanwhile
    // sees the exchange rows only.
    const bool stillInThatExchange = detailId && loaded()->isInExchangeDetail && loaded()->detailExchangeId == detailId;
    changeLoaded(emit, [&](UserTradeMarginState& l) {
        // A value typed while the save ran stays over what was read back, still to be saved.
        QHash<QString, UserTradeMargin> typed;
        // margins comes second so that, for an id in both lists, the value on view is the one
        // kept.
        for (const QList<UserTradeMargin>* rows : {&l.exchangeMargins, &l.margins})
            for (const UserTradeMargin& row : *rows) {
                // The comparison is with what was sent, because the baselines may already hold the
                // values read back. If 20 was sent and the row now says 25, 25 is kept; if it
                // still says 20, the server's value is taken. A row that was not sent is not
                // treated as typed.
                const auto sent = std::find_if(payloadRows.cbegin(), payloadRows.cend(),
                                               [&row](const UserTradeMargin& r) { return r.id == row.id; });
                if (sent != payloadRows.cend() && !sameTradeMarginValues(*sent, row))
                    typed.insert(row.id, row);
            }
        const auto keepTyped = [&typed](QList<UserTradeMargin>& rows) {
            for (UserTradeMargin& row : rows)
                if (const auto found = typed.constFind(row.id); found != typed.constEnd())
                    row = row.withValues(std::nullopt, found->intradayMarginPercentage, found->intradayMarginAmount,
                                         found->carryForwardMarginPercentage, found->carryForwardMarginAmount);
        };
        if (exchangesRead) {
            l.exchangeMargins = exchanges->value();
            keepTyped(l.exchangeMargins);
            // On the exchange table both lists must hold the same rows, so margins takes the copy
            // that already has the typed values laid over it.
            if (!l.isInExchangeDetail)
                l.margins = l.exchangeMargins;
        }
        // A user who has moved to another exchange keeps that exchange's rows; these symbols would
        // be the wrong ones.
        if (symbolsRead && stillInThatExchange) {
            l.margins = symbols->value();
            keepTyped(l.margins);
        }
        l.filteredMargins = applyFilters(l.margins, l.marginViewMode, l.isClientUserDetailsFlow());
        l.isUpdating = false;
        l.successMessage = told;
        l.errorMessage = refreshFailure;
        // Saved rows lose their ticks; only those typed during the save stay ticked, ready for the
        // next one. A hash returns its keys in no fixed order, so they are sorted to give the same
        // list each time.
        l.selectedRowIds = typed.keys();
        std::sort(l.selectedRowIds.begin(), l.selectedRowIds.end());
        // Worked out last, from the final rows and the new baselines, so values typed during the
        // save still count as pending.
        l.hasPendingEdits = anyDirty(l.margins) || anyDirty(l.exchangeMargins);
    });
}

} // namespace brakenvale
