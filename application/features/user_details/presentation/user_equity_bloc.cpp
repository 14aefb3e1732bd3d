/*
 * Holds the equity tab of a user: it loads the exchange rows, opens the symbol rows of one
 * exchange, tracks typed values and saves the ticked rows. Loading fills m_data, from which rows
 * and request bodies are built, and m_baselines, against which edits are measured; opening an
 * exchange adds its symbols to both. Applying sends the brokerage section and then the trade
 * settings, and makes the sent rows the new baselines. Since the reads and saves suspend, each
 * continuation first checks through tickets and the emitter that its load is still the current
 * one.
 */
#include "features/user_details/presentation/user_equity_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/user_roles.h"
#include "features/user_details/presentation/user_tab_load.h"
#include "features/user_details/presentation/user_tab_selection.h"

namespace brakenvale {

namespace {

// Removes the first occurrence wherever it stands in the text; 11 is the length of "Exception: "
// with its trailing space.
QString equityWithoutException(QString message) {
    const qsizetype at = message.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        message.remove(at, 11);
    return message;
}

// Compares the editable values and leaves out the applied mark, so marking or unmarking a row
// doesn't count as an edit.
bool equitySameValues(const UserEquityRow& a, const UserEquityRow& b) {
    return a.intradayPerCr == b.intradayPerCr && a.carryForwardPerCr == b.carryForwardPerCr &&
           a.interestPct == b.interestPct && a.interestStartDay == b.interestStartDay;
}

QString equityFetchFailure(const Failure& failure) {
    const QString message = failure.message().trimmed();
    return equityWithoutException(message.isEmpty() ? QStringLiteral("Failed to fetch trade settings symbols.")
                                                    : message);
}

} // namespace

// Registers one handler per event. The short ones copy the loaded state, change the copy and emit
// it, and do nothing while no state is loaded; the ones that wait for a request are coroutines.
UserEquityBloc::UserEquityBloc(UserEquitySymbolSettings symbols, std::shared_ptr<GetUserBrokerageSettings> getBrokerage,
                               std::shared_ptr<GetUserDetailsForEdit> getDetails,
                               std::shared_ptr<UpdateUserDetailsBrokerageSettings> updateBrokerage,
                               std::shared_ptr<UpdateUserDetailsSection> updateSection, QObject* parent)
    : Bloc(userTabLoading<UserEquityState>(), parent), m_symbols(std::move(symbols)),
      m_getBrokerage(std::move(getBrokerage)), m_getDetails(std::move(getDetails)),
      m_updateBrokerage(std::move(updateBrokerage)), m_updateSection(std::move(updateSection)), m_loads(this),
      m_details(this) {
    using E = Emitter<UserEquityState>;
    on<LoadUserEquity>([this](LoadUserEquity e, E emit) { return onLoad(std::move(e), emit); });
    on<SelectUserEquityExchange>([this](SelectUserEquityExchange e, E emit) { return onOpen(std::move(e), emit); });
    on<CloseUserEquityExchange>([this](CloseUserEquityExchange, E emit) {
        const UserEquityState* current = loaded();
        if (!current)
            return;
        // Voids the tickets of a symbol read still under way, so that a late answer doesn't fill
        // an exchange that has been closed.
        m_details.voidAll();
        UserEquityState next = *current;
        next.selectedExchange.reset();
        next.selectedExchangeId.reset();
        next.isLoadingDetail = false;
        next.symbolRows.clear();
        next.selectedRowIds.clear();
        emit(std::move(next));
    });
    on<ToggleUserEquityRow>([this](ToggleUserEquityRow e, E emit) {
        const UserEquityState* current = loaded();
        if (!current)
            return;
        UserEquityState next = *current;
        setUserTabRowTicked(next.selectedRowIds, e.rowId, e.selected);
        emit(std::move(next));
    });
    on<ToggleAllUserEquityRows>([this](ToggleAllUserEquityRows e, E emit) {
        const UserEquityState* current = loaded();
        if (!current)
            return;
        UserEquityState next = *current;
        // Replaces the ticks instead of adding to them: ticking takes exactly the ids in the
        // event, unticking clears every tick.
        next.selectedRowIds = e.selected ? userTabTicksOf(e.rowIds) : QStringList();
        emit(std::move(next));
    });
    on<UpdateUserEquityRowValue>([this](UpdateUserEquityRowValue e, E emit) { onEdit(e, emit); });
    on<ApplyUserEquitySettings>([this](ApplyUserEquitySettings e, E emit) { return onApply(std::move(e), emit); });
    // Puts whole rows back from their baselines, so the applied mark returns to the baseline's as
    // well; a row without a baseline keeps its values. It is refused during a save, whose outcome
    // is laid over the rows then on show.
    on<CancelUserEquityChanges>([this](CancelUserEquityChanges, E emit) {
        const UserEquityState* current = loaded();
        if (!current || !current->hasPendingEdits || current->isUpdating)
            return;
        UserEquityState next = *current;
        for (QList<UserEquityRow>* rows : {&next.exchangeRows, &next.symbolRows})
            for (UserEquityRow& row : *rows)
                if (const auto found = m_baselines.constFind(row.id); found != m_baselines.constEnd())
                    row = *found;
        next.hasPendingEdits = false;
        next.selectedRowIds.clear();
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
    // Changes the mark in the state only: no request is sent, and the values, the baseline and the
    // pending flag stay as they are.
    on<RemoveAppliedUserEquityRow>([this](RemoveAppliedUserEquityRow e, E emit) {
        const UserEquityState* current = loaded();
        if (!current)
            return;
        UserEquityState next = *current;
        for (QList<UserEquityRow>* rows : {&next.exchangeRows, &next.symbolRows})
            for (UserEquityRow& row : *rows)
                if (row.id == e.rowId)
                    row.applied = false;
        emit(std::move(next));
    });
    on<ClearUserEquityMessage>([this](ClearUserEquityMessage, E emit) {
        const UserEquityState* current = loaded();
        // With no message to clear nothing is emitted, which spares listeners an identical state.
        if (!current || (!current->actionError && !current->actionSuccessMessage))
            return;
        UserEquityState next = *current;
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
}

// A new load clears first, because row ids such as "ex-3" don't contain the user and would
// otherwise match another user's values. Opening an exchange adds to the map, so the exchange rows
// keep their baselines; an id captured again takes the newer row.
void UserEquityBloc::captureBaselines(const QList<UserEquityRow>& rows, bool clearFirst) {
    if (clearFirst)
        m_baselines.clear();
    for (const UserEquityRow& row : rows)
        m_baselines.insert(row.id, row);
}

// A row without a baseline counts as different here, while anyDiffers skips such rows, so they
// never set the pending flag by themselves.
bool UserEquityBloc::differsFromBaseline(const UserEquityRow& row) const {
    const auto found = m_baselines.constFind(row.id);
    return found == m_baselines.constEnd() || !equitySameValues(*found, row);
}

bool UserEquityBloc::anyDiffers(const UserEquityState& state) const {
    for (const QList<UserEquityRow>* rows : {&state.exchangeRows, &state.symbolRows})
        for (const UserEquityRow& row : *rows)
            if (m_baselines.contains(row.id) && differsFromBaseline(row))
                return true;
    return false;
}

// Reads the brokerage settings, then the user's details, and builds the exchange rows from both. A
// failed brokerage read doesn't stop the load: its message is kept and the rows are built without
// that data. The event and emitter are taken by value because the coroutine outlives the handler's
// call.
QCoro::Task<> UserEquityBloc::onLoad(LoadUserEquity event, Emitter<UserEquityState> emit) {
    const RequestTicket ticket = m_loads.begin();
    // Symbol reads begun for the previous content must not land in the new one.
    m_details.voidAll();
    emit(userTabLoading<UserEquityState>());
    auto readingBrokerage = (*m_getBrokerage)(GetUserBrokerageSettingsParams{event.userId, true});
    const Result<UserBrokerageSettingsResult> brokerage = co_await readingBrokerage;
    // Checked after every wait: if the bloc is done or a newer load has begun, this one ends
    // without touching m_data, the baselines or the state.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    auto readingDetails = (*m_getDetails)(GetUserDetailsForEditParams{event.userId, false});
    const Result<std::optional<UserDetailsForEdit>> details = co_await readingDetails;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // Collected locally and moved to m_data only after the last wait, so a load that was overtaken
    // leaves the data of the newer one alone.
    UserEquityData data;
    std::optional<QString> loadError;
    if (brokerage.isFailure()) {
        loadError = brokerage.failure().message();
    } else {
        data.parentConstraints = brokerage.value().parentBrokerageSettingsByExchangeId;
        data.catalogue = brokerage.value().tradeSettings;
        data.brokerage = brokerage.value().apiEntries;
    }
    UserEquityState next;
    next.status = LoadStatus::loaded;
    next.userId = event.userId;
    next.userType = event.userType;
    // Without the details no rows are built, but the state still becomes loaded and carries the
    // error. If both reads failed, the brokerage message is the one shown.
    if (details.isFailure()) {
        m_data = data;
        next.actionError = loadError ? loadError : std::optional<QString>(details.failure().message());
        emit(std::move(next));
        co_return;
    }
    const std::optional<UserDetailsForEdit>& user = details.value();
    if (user)
        data.trade = user->details.sections.tradeSettings;
    m_data = std::move(data);
    next.exchangeRows = UserEquityRules::exchangeRows(m_data, user ? user->details.sections.exchangeAllow
                                                                   : QList<UserDetailsExchangeAllowEntry>());
    // Must follow the building of the rows, as the baselines are copies of the rows just as they
    // are first shown.
    captureBaselines(next.exchangeRows, true);
    next.actionError = loadError;
    emit(std::move(next));
}

// Hands the steps of opening an exchange to the shared tab helper as callbacks: how the state
// looks while opening, how to read the symbols, how to word a failure, and how to add the result.
// The callbacks hold their own copy of the event, so they don't depend on this frame.
QCoro::Task<> UserEquityBloc::onOpen(SelectUserEquityExchange event, Emitter<UserEquityState> emit) {
    auto reading = openUserTabDetail<UserEquityState>(
        emit, &m_loads, &m_details, [this] { return loaded(); },
        [event](UserEquityState& opening) {
            opening.selectedExchange = event.exchangeName;
            opening.selectedExchangeId = event.exchangeId;
            opening.symbolRows.clear();
        },
        [this, event](std::function<bool()> stillWanted) {
            return m_symbols(event.exchangeId, std::move(stillWanted));
        },
        equityFetchFailure,
        [this, event](UserEquityState next, const QList<trade_settings::TradeSetting>& symbols) {
            // Kept for onApply, which then needn't read this exchange's symbols again. It also has
            // to come before the rows are built, as symbolRow is given m_data.
            m_data.symbols.insert(event.exchangeId, symbols);
            for (const trade_settings::TradeSetting& setting : symbols)
                next.symbolRows.append(
                    UserEquityRules::symbolRow(m_data, event.exchangeName, event.exchangeId, setting));
            // false keeps the exchange rows' baselines next to those of the symbols.
            captureBaselines(next.symbolRows, false);
            return next;
        });
    co_await reading;
}

// Edits the list on show: the symbol rows while an exchange is open, otherwise the exchange rows.
// The tick follows the edit: changing 100 to 120 ticks the row, and typing 100 again unticks it.
void UserEquityBloc::onEdit(const UpdateUserEquityRowValue& event, Emitter<UserEquityState> emit) {
    const UserEquityState* current = loaded();
    if (!current)
        return;
    UserEquityState next = *current;
    QList<UserEquityRow>& rows = next.selectedExchange ? next.symbolRows : next.exchangeRows;
    std::optional<UserEquityRow> edited;
    for (UserEquityRow& row : rows)
        if (row.id == event.rowId) {
            row = UserEquityRules::withField(row, event.field, event.value);
            edited = row;
        }
    setUserTabRowTicked(next.selectedRowIds, event.rowId, !edited || differsFromBaseline(*edited));
    // Looks at both lists, since an exchange row edited earlier stays pending while symbol rows
    // are on show.
    next.hasPendingEdits = anyDiffers(next);
    emit(std::move(next));
}

// Writes the bulk values into the ticked rows, validates them, reads any symbols still needed,
// then sends up to two sections and settles the baselines. A second press during a save and a
// press without ticks are ignored.
QCoro::Task<> UserEquityBloc::onApply(ApplyUserEquitySettings event, Emitter<UserEquityState> emit) {
    const UserEquityState* current = loaded();
    if (!current || current->isUpdating || current->selectedRowIds.isEmpty())
        co_return;
    // A copy, because the state behind `current` is replaced by the emits below. After the bulk
    // values are in, it is also the record of what was sent.
    UserEquityState s = *current;
    const std::pair<const char*, QString> bulk[] = {{"intraday_per_cr", event.intradayPerCr.trimmed()},
                                                    {"carry_forward_per_cr", event.carryForwardPerCr.trimmed()},
                                                    {"interest_pct_per_annum", event.interestPct.trimmed()},
                                                    {"interest_start_day", event.interestStartDay.trimmed()}};
    QList<UserEquityRow>& visible = s.selectedExchange ? s.symbolRows : s.exchangeRows;
    // A blank bulk field leaves the row's own value. With 150 for intraday and the rest blank,
    // each ticked row gets 150 and keeps its other values.
    for (UserEquityRow& row : visible)
        if (s.selectedRowIds.contains(row.id))
            for (const auto& [key, value] : bulk)
                if (!value.isEmpty())
                    row = UserEquityRules::withField(row, QString::fromLatin1(key), value);
    QList<UserEquityRow> toSave;
    for (const UserEquityRow& row : visible)
        if (s.selectedRowIds.contains(row.id))
            toSave.append(row);
    // Checked before isUpdating is set, so a refusal needs no clean-up. The emitted state already
    // contains the bulk values, and nothing has been sent.
    if (const std::optional<QString> refusal = UserEquityRules::validate(toSave)) {
        s.actionError = refusal;
        s.actionSuccessMessage.reset();
        emit(std::move(s));
        co_return;
    }
    // Emitted before the first wait: this flag is what turns away a second apply, and a cancel,
    // until the outcome arrives.
    s.isUpdating = true;
    s.actionError.reset();
    emit(s);
    const QString userId = s.userId;
    // Takes the latest load's ticket and doesn't begin a new one: saving must not void a load, but
    // a load begun during the save makes this press stale.
    const RequestTicket load = m_loads.latest();
    // Must be asked after every wait and before finish, which dereferences loaded() without a
    // check. If it fails, the press ends silently, since the state now belongs to another load or
    // user.
    const auto stillHere = [&] {
        return emit.isActive() && load.isCurrent() && loaded() && loaded()->userId == userId;
    };
    // The outcome goes onto the state current when it arrives, so values typed meanwhile stay.
    const auto finish = [&](std::optional<QString> error) {
        UserEquityState next = *loaded();
        next.isUpdating = false;
        next.actionError = std::move(error);
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    };

    // From the exchange list, the payloads are built with the symbols of each ticked exchange in
    // m_data, so the missing ones are read first, one after another. With 3 and 5 ticked and 3
    // opened earlier, only 5 is read. A failed read ends the press before anything is sent.
    if (!s.selectedExchange)
        for (const UserEquityRow& row : toSave) {
            if (m_data.symbols.contains(row.exchangeId))
                continue;
            // Captures copies, not references, so the check stays valid for however long the
            // reader keeps it.
            auto reading = m_symbols(row.exchangeId, [emit, load] { return emit.isActive() && load.isCurrent(); });
            const Result<QList<trade_settings::TradeSetting>> symbols = co_await reading;
            if (!stillHere())
                co_return;
            if (symbols.isFailure()) {
                finish(equityFetchFailure(symbols.failure()));
                co_return;
            }
            m_data.symbols.insert(row.exchangeId, symbols.value());
        }

    // The payload rules get every row of both lists, with the bulk values in place, next to the
    // ticked rows that are to be saved.
    QList<UserEquityRow> shown = s.exchangeRows;
    shown.append(s.symbolRows);
    const QList<BrokerageSettingsExchangePayload> brokerage = UserEquityRules::brokeragePayloads(m_data, shown, toSave);
    const QList<UpdateUserTradeSettingsExchangePayload> trade = UserEquityRules::tradePayloads(m_data, shown, toSave);
    if (brokerage.isEmpty() && trade.isEmpty()) {
        finish(QStringLiteral("Enter intraday and carry forward brokerage before applying."));
        co_return;
    }
    // A type that can't be placed gives nullopt and is refused like any unsupported one. This
    // stands ahead of both sends, so a refusal leaves the server unchanged.
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(s.userType);
    if (kind != u"Client" && kind != u"Master's Client" && kind != u"Master") {
        finish(QStringLiteral("Equity update is only supported for Master and Client users."));
        co_return;
    }
    // Both sections are the press's, sent after the reads above and after each other; whether each
    // answer was an earlier press's is told per section.
    const ActingForm::Weak form = emit.form();
    // Names of the sections saved so far, and of those among them whose answer belonged to an
    // earlier press. Both lists are filled in the same order, which the comparison at the end
    // relies on.
    QStringList sections;
    QStringList earlierSections;
    if (!brokerage.isEmpty()) {
        // The client's and the master's bodies carry the same keys and type texts here.
        const QJsonObject payload =
            BrokerageSettingsSectionRequest{brokerage}.toJson().value(QLatin1String("payload")).toObject();
        auto saving = ActingForm::sendFrom(form, [&] {
            return (*m_updateBrokerage)(UpdateUserDetailsBrokerageParams{userId, payload});
        });
        const Result<UserBrokerageUpdateOutcome> saved = co_await saving;
        if (!stillHere())
            co_return;
        if (saved.isFailure()) {
            finish(saved.failure().message()); // the trade settings are not sent
            co_return;
        }
        sections << QStringLiteral("brokerage");
        // Asked right after this section's own answer, before the next send on the same form.
        if (ActingForm::answeredEarlierPress(form))
            earlierSections << sections.last();
    }
    if (!trade.isEmpty()) {
        const QJsonObject payload =
            UpdateUserTradeSettingsSectionRequest{trade}.toJson().value(QLatin1String("payload")).toObject();
        auto saving = ActingForm::sendFrom(form, [&] {
            return (*m_updateSection)(UpdateUserDetailsSectionParams{
                userId, UserSectionUpdate{QStringLiteral("trade_settings"), payload, UserSectionCheck::plain}});
        });
        const Result<Unit> saved = co_await saving;
        if (!stillHere())
            co_return;
        // By now the brokerage section may already be stored. The baselines and ticks stay
        // unchanged, so the next press builds and sends both sections again.
        if (saved.isFailure()) {
            finish(saved.failure().message());
            co_return;
        }
        sections << QStringLiteral("trade settings");
        if (ActingForm::answeredEarlierPress(form))
            earlierSections << sections.last();
    }

    // Saved: the rows as sent are the new baselines; a row typed into meanwhile stays pending.
    QHash<QString, UserEquityRow> sent;
    for (const QList<UserEquityRow>* rows : {&s.exchangeRows, &s.symbolRows})
        for (const UserEquityRow& row : *rows)
            sent.insert(row.id, row);
    UserEquityState done = *loaded();
    // A ticked exchange row covers its symbol rows too: with "ex-3" ticked, each symbol row on
    // show for exchange 3 is marked as applied.
    const auto savedRow = [&s](const UserEquityRow& row) {
        return s.selectedRowIds.contains(row.id) ||
               (!row.isExchangeRow() &&
                s.selectedRowIds.contains(QStringLiteral("ex-") + QString::number(row.exchangeId)));
    };
    m_baselines.clear();
    QStringList typedMeanwhile;
    for (QList<UserEquityRow>* rows : {&done.exchangeRows, &done.symbolRows})
        for (UserEquityRow& row : *rows) {
            if (savedRow(row))
                row.applied = true;
            // If 150 was sent and 170 typed during the save, the baseline becomes 150 and the row
            // keeps 170, so it remains ticked and pending. A row that was not in the sent state,
            // such as one opened meanwhile, becomes its own baseline.
            UserEquityRow baseline = sent.value(row.id, row);
            // Gives the baseline the new mark, otherwise a later cancel would bring back the mark
            // from before the save.
            baseline.applied = row.applied;
            m_baselines.insert(row.id, baseline);
            if (!equitySameValues(baseline, row))
                typedMeanwhile.append(row.id);
        }
    done.isUpdating = false;
    done.hasPendingEdits = !typedMeanwhile.isEmpty();
    done.selectedRowIds = typedMeanwhile;
    done.actionError.reset();
    done.actionSuccessMessage = QStringLiteral("applied");
    // True only if every section sent was answered for an earlier press. If that holds for just
    // one of two, the flag stays false and earlierPressSections names that one; when the flag is
    // true, the list is left empty.
    done.savedByEarlierPress = !sections.isEmpty() && earlierSections == sections;
    done.earlierPressSections = done.savedByEarlierPress ? QStringList() : earlierSections;
    emit(std::move(done));
}

} // namespace brakenvale
