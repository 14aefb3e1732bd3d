// The wizard's brokerage step: opening it, its trade settings and symbols, the table's apply
// and status toggles, the view mode, and its save.
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

namespace brakenvale {

using namespace user_form;

namespace {

const QString kBrkApplyOne = QStringLiteral("Please apply brokerage for at least one exchange.");
const QString kBrkNothingToSave = QStringLiteral("No brokerage values available to save.");

// Gives the amount a table cell should show. With a floor of 80, "60" becomes "80" and "100"
// stays; a blank or unset amount first takes the parent's amount when that is above 0, else the
// trade setting's text.
QString brkFloorText(const QString& current, const std::optional<QString>& trade, std::optional<qint64> parent) {
    // A parent amount of 0 or less counts as none, which leaves the trade setting alone to give
    // the floor.
    const BrokerageTradeSettingsUtil::OptNumber floor = BrkUtil::strictestMin(
        BrkUtil::minNumericValue(trade),
        parent && *parent > 0 ? std::optional<BrokerageNumber>(BrokerageNumber::ofWhole(*parent)) : std::nullopt);
    QString value = current.trimmed();
    if (value.isEmpty() || BrkUtil::isUnsetBrokerageAmount(value))
        value = parent && *parent > 0 ? QString::number(*parent) : trade.value_or(QString()).trimmed();
    const std::optional<BrokerageNumber> number = BrokerageNumber::parse(value);
    // Without a floor, or with text that is not a number, the trimmed text goes back unchanged.
    if (floor && number && *number < *floor)
        return floor->toText();
    return value;
}

// The rows of the brokerage table filled from the trade settings and the parent's floors: an
// amount below a floor is raised to it, one already typed above it stays.
UserFormState brkPrefilled(const UserFormState& state) {
    UserFormState next = state;
    for (const TradeSetting& setting : next.brokerageTradeSettings) {
        if (setting.exchange.trimmed().isEmpty())
            continue;
        BrokerageData row = next.brokerageData.value(setting.exchange);
        // Whether the row is new has to be known before it is stored below. A new row passes empty
        // text to brkFloorText and so starts from the parent's or the trade setting's amount.
        const bool fresh = !next.brokerageData.contains(setting.exchange);
        row.exchange = setting.exchange;
        // A type the row already has is kept; the trade setting's type only fills an empty one.
        if (row.brokerageType.isEmpty())
            row.brokerageType = BrkUtil::apiTypeToLabel(setting.brokerageType);
        const std::optional<qint64> parentTurnover = BrkExchanges::parentTurnoverBrokerageValue(next, setting.exchange);
        const std::optional<qint64> parentLot = BrkExchanges::parentLotBrokerageValue(next, setting.exchange);
        row.turnoverWise =
            brkFloorText(fresh ? QString() : row.turnoverWise, setting.brokerageTurnover, parentTurnover);
        row.symbolWiseBrk = brkFloorText(fresh ? QString() : row.symbolWiseBrk, setting.brokerageLot, parentLot);
        next.brokerageData.insert(setting.exchange, row);
    }
    return next;
}

} // namespace

QCoro::Task<> UserFormTradingSteps::prepareBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit) {
    // The parent's constraints are waited for before the first page is read, because brkPrefilled
    // looks up the parent's amounts in the state when that page arrives.
    if (bloc.parentProfileUserId(emit.state())) {
        co_await bloc.ensureParentConstraintsLoaded(emit); // a refusal is shown by the save
        if (!emit.isActive())
            co_return;
    }
    emit.update([&](const UserFormState& s) {
        UserFormState next = s;
        // The step has no table for these two modes, so they are turned into "Turnover Wise"
        // before the mode is normalised for this user.
        if (next.brokerageViewMode == u"Symbol Wise" || next.brokerageViewMode == u"Exchange Wise")
            next.brokerageViewMode = QStringLiteral("Turnover Wise");
        next.brokerageViewMode = BrkGetters::normalizedBrokerageViewMode(next);
        return withInitialBrokerageSelection(brkAppliedSynced(next));
    });
    // Page 1 without merging starts the list afresh, so trade settings left from an earlier visit
    // are replaced when the page arrives.
    co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
}

QCoro::Task<> UserFormTradingSteps::loadBrokerageTradeSettingsPage(UserFormBloc& bloc, UserFormEmitter emit, int page,
                                                                   bool merge) {
    // A further page only shows its own busy flag and keeps the paging values. A fresh load resets
    // them, so that until it succeeds the form has no next page to ask for.
    emitChange(emit, [&](UserFormState& n) {
        if (merge) {
            n.isLoadingMoreBrokerageTradeSettings = true;
            return;
        }
        n.isLoadingBrokerageTradeSettings = true;
        n.isLoadingMoreBrokerageTradeSettings = false;
        n.brokerageTradeSettingsPageNumber = 0;
        n.brokerageTradeSettingsHasNextPage = false;
    });
    // The function is copied into the coroutine and so lives through the wait. When it is not set,
    // `loaded` keeps its failure without a message, and the load ends with the busy flags off and
    // no error shown.
    auto service = bloc.services().getTradeSettings;
    Result<QList<TradeSetting>> loaded = UnknownFailure(QString());
    if (service)
        loaded = co_await service(page, 100, QString());
    if (!emit.isActive())
        co_return;
    // The state is read again after the wait, so what the person changed while the page was
    // loading is kept.
    const UserFormState current = emit.state();
    UserFormState next = current.copyWith([&](UserFormState& n) {
        n.isLoadingBrokerageTradeSettings = false;
        n.isLoadingMoreBrokerageTradeSettings = false;
        // A failed page leaves the list as it is. An error appears only when the failure brings a
        // message.
        if (loaded.isFailure()) {
            const QString message = loaded.failure().message().trimmed();
            if (!message.isEmpty())
                n.error = ApiErrorMessage::userFacing(message);
            return;
        }
        QList<TradeSetting> list = merge ? n.brokerageTradeSettings : QList<TradeSetting>();
        // A setting for an exchange already in the list takes its place, others go to the end.
        // Held ids 1 and 2 with a page of 2 and 3 give 1, the new 2, and 3, so no exchange appears
        // twice.
        for (const TradeSetting& setting : loaded.value()) {
            bool replaced = false;
            for (TradeSetting& held : list) {
                if (held.exchangeId == setting.exchangeId) {
                    held = setting;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                list.append(setting);
        }
        n.brokerageTradeSettings = list;
        n.brokerageTradeSettingsPageNumber = page;
        // A full page of 100 is taken to mean that more may follow, while 99 ends the list. With
        // exactly 100 settings in total, one more page is offered, and it comes back empty.
        n.brokerageTradeSettingsHasNextPage = loaded.value().size() >= 100;
        n.brokerageViewMode = BrkGetters::normalizedBrokerageViewMode(n);
    });
    if (loaded.isOk()) {
        // The order matters: defaults and floors come first, the draft's amounts go over them, and
        // marks and ticks are worked out last from the finished rows. Prefilling after the draft
        // would run its amounts through the floors again.
        next = brkPrefilled(next);
        // Amounts a returned draft holds win over the defaults.
        next = withDraftBrokerageApplied(next);
        next = brkAppliedSynced(next);
        next = withUntouchedBrokerageApplied(next);
        next = withInitialBrokerageSelection(next);
    }
    emit(std::move(next));
}

// In edit mode the rows that show applied brokerage come ticked. Creating, every listed row
// comes ticked (and rows listed later too) until the person ticks, unticks or toggles rows; a
// selection the wizard did not make itself is never extended.
UserFormState UserFormTradingSteps::withInitialBrokerageSelection(const UserFormState& state) {
    // Edit mode takes its ticks from the applied marks and leaves both flags below untouched.
    if (state.isEditMode)
        return BrkGetters::withAppliedBrokerageExchangesSelected(state);
    if (m_brokerageTicked)
        return state;
    // The combined names come first and the visible ones stand in when there are none. With
    // neither, no flag is set, so a later call with listed rows can still tick them.
    QStringList listed = BrkGetters::combinedBrokerageExchangeNames(state);
    if (listed.isEmpty())
        listed = BrkGetters::visibleBrokerageExchangeNames(state);
    if (listed.isEmpty())
        return state;
    // Ticks that are present while m_brokerageAutoSelect is off were not made here. Setting
    // m_brokerageTicked then keeps later calls from adding rows to them.
    if (!state.selectedBrokerageExchanges.isEmpty() && !m_brokerageAutoSelect) {
        m_brokerageTicked = true;
        return state;
    }
    m_brokerageAutoSelect = true;
    UserFormState next = state;
    // An exchange already ticked under another spelling is not added a second time.
    for (const QString& name : listed)
        if (!BrkGetters::textSetHoldsMatch(next.selectedBrokerageExchanges, name))
            next.selectedBrokerageExchanges.insert(name);
    return next;
}

UserFormState UserFormTradingSteps::withUntouchedBrokerageApplied(const UserFormState& state) {
    // m_touched holds the exchanges recorded when the person toggles or applies brokerage, and the
    // rule gets it to tell those from the untouched ones.
    return BrokerageAutoApplySelection::withUntouchedBrokerageApplied(state, m_touched);
}

UserFormState UserFormTradingSteps::withBrokerageViewMode(const UserFormState& state, const QString& requested) {
    const QStringList allowed = state.selectedBrokerageExchange ? BrkGetters::effectiveBrokerageViewModes(state)
                                                                : BrkGetters::allowedBrokerageViewModes(state);
    // A mode that is not allowed gives way to the first allowed one: with only "Lot Wise" allowed,
    // a request for "Turnover Wise" ends in "Lot Wise". An empty list sets no limit, and the
    // request is taken as it is.
    const QString mode = !allowed.isEmpty() && !allowed.contains(requested) ? allowed.first() : requested;
    // The mode is set before the rows are filled and the untouched ones applied, as both steps
    // work on the state that already carries it.
    UserFormState next = brkPrefilled(state.copyWith([&](UserFormState& n) { n.brokerageViewMode = mode; }));
    next = withUntouchedBrokerageApplied(next);
    if (next.isEditMode) {
        next = BrkGetters::withAppliedBrokerageExchangesSelected(next);
        if (const std::optional<QString> open = next.selectedBrokerageExchange) {
            // Adds the applied symbols of the open exchange to the ticks and unticks none. For a
            // client a mark under a view mode is needed; for others the flat mark is enough.
            for (const TradeSetting& symbol : BrkGetters::currentBrokerageTradeSymbols(next)) {
                const QString key = BrkUtil::symbolKey(symbol);
                if (BrkGetters::appliedBrokerageViewModeForSymbol(next, *open, key) ||
                    (!BrkGetters::isClientBrokerageFlow(next) &&
                     next.appliedBrokerageSymbols.value(*open).contains(key)))
                    next.selectedBrokerageSymbols.insert(key);
            }
        }
    }
    return next;
}

void UserFormTradingSteps::onToggleBrokerageStatus(const UserFormEmitter& emit,
                                                   const ToggleBrokerageStatusEvent& event) {
    // A blank symbol toggles the exchange itself, otherwise only the named symbol changes.
    const UserFormState state = emit.state();
    const QString exchange = event.exchange;
    const bool client = BrkGetters::isClientBrokerageFlow(state);
    const QString symbol = event.symbol.trimmed();
    if (!symbol.isEmpty()) {
        // A symbol's mark: taken away when applied, else applied under the current mode.
        const bool applied = state.appliedBrokerageSymbols.value(exchange).contains(symbol);
        // The exchange is recorded as touched whichever way the symbol goes, since both taking a
        // mark away and setting one are choices the automatic apply has to know of.
        m_touched.mark(exchange);
        if (applied) {
            // The amounts go for the current view mode, then the flat mark is removed. The set is
            // stored back even when it is empty, and saveBrokerageStep then skips this exchange
            // when it copies amounts down to symbols.
            emit(BrokerageApplyRules::clearBrokerageValuesForExchangeOnMode(state, exchange, state.brokerageViewMode,
                                                                            symbol)
                     .copyWith([&](UserFormState& n) {
                         TextSet symbols = n.appliedBrokerageSymbols.value(exchange);
                         symbols.remove(symbol);
                         n.appliedBrokerageSymbols.insert(exchange, symbols);
                     }));
        } else {
            TextSetMap targets;
            targets.insert(exchange, TextSet{symbol});
            emit(BrokerageApplyRules::withAppliedBrokerageForMode(state, m_touched, {exchange}, state.brokerageViewMode,
                                                                  targets));
        }
        return;
    }
    std::optional<QString> masterMode =
        client ? std::nullopt : BrkGetters::masterAppliedBrokerageModeForExchange(state, exchange);
    // A Master's exchange is applied under one mode. If that is "Lot Wise" while "Turnover Wise"
    // is shown, it does not count as applied here, so the toggle goes on to apply the shown mode
    // instead of removing the other.
    const bool applied = masterMode ? *masterMode == state.brokerageViewMode
                                    : BrkGetters::isAppliedBrokerageExchangeForCurrentView(state, exchange);
    if (applied) {
        m_touched.mark(exchange);
        // The removal uses the mode the mark is held under, which for a client can differ from the
        // one shown. The current view mode is only the fallback.
        const QString mode =
            client ? BrkGetters::appliedBrokerageViewModeForExchange(state, exchange).value_or(state.brokerageViewMode)
                   : masterMode.value_or(state.brokerageViewMode);
        emit(BrokerageApplyRules::removeAppliedBrokerageForExchange(state, exchange, mode));
        return;
    }
    // An exchange that does not support the shown mode is left alone, with no error.
    if (!BrkGetters::brokerageSupportsCurrentMode(state, exchange))
        return;
    emit(BrokerageApplyRules::withAppliedBrokerageForMode(state, m_touched, {exchange}, state.brokerageViewMode));
}

QCoro::Task<> UserFormTradingSteps::loadBrokerageSymbols(UserFormBloc&, UserFormEmitter emit, QString exchange) {
    const UserFormState state = emit.state();
    // Without a known id of 1 or more, or without the service, nothing is read and the busy flag
    // is not raised.
    const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, exchange);
    if (!id || *id < 1 || !m_services.getAllTradeSettingsSymbols)
        co_return;
    // Numbers the requests so that only the newest may write its result. If A is asked for as 1
    // and B as 2, the answer for A finds 1 unequal to 2 and is dropped; the busy flag is then left
    // for B to clear.
    const quint64 load = ++m_symbolLoad;
    emitChange(emit, [](UserFormState& n) { n.isLoadingBrokerageSymbols = true; });
    // The symbols go on page by page only while the wizard is open and this exchange is still the
    // last one asked for.
    auto reading = m_services.getAllTradeSettingsSymbols(
        int(*id), [this, emit, load] { return emit.isActive() && load == m_symbolLoad; });
    Result<QList<TradeSetting>> symbols = co_await reading;
    if (!emit.isActive() || load != m_symbolLoad)
        co_return;
    if (symbols.isFailure()) {
        const QString message = failureText(symbols.failure(), kSomethingWentWrong);
        emitFailed(emit, &UserFormState::isLoadingBrokerageSymbols, message);
        co_return;
    }
    // Applied to the state current now, since `state` was read before the wait and may be out of
    // date.
    emit.update([&](const UserFormState& s) {
        return withLoadedSymbols(s, exchange, symbols.value()).copyWith([](UserFormState& n) {
            n.isLoadingBrokerageSymbols = false;
        });
    });
}

UserFormState UserFormTradingSteps::withLoadedSymbols(const UserFormState& state, const QString& exchange,
                                                      const QList<TradeSetting>& symbols) {
    QList<BrokerageSymbolOption> options;
    options.reserve(symbols.size());
    // The options keep the order of the symbols and use the same key that withBrokerageViewMode
    // puts into the ticked symbols, so ticks and options can be matched.
    for (const TradeSetting& symbol : symbols)
        options.append({BrkUtil::symbolKey(symbol), BrkUtil::symbolLabel(symbol)});
    return state.copyWith([&](UserFormState& n) {
        n.brokerageTradeSymbolSettings.insert(exchange, symbols);
        n.brokerageSymbolOptions.insert(exchange, options);
    });
}

void UserFormTradingSteps::onApplyBrokerageTable(const UserFormEmitter& emit, const ApplyBrokerageTableEvent& event) {
    const UserFormState state = emit.state();
    const QString mode = event.viewMode.trimmed().isEmpty() ? state.brokerageViewMode : event.viewMode;
    // Symbols are the target only when an exchange is open and at least one of its symbols is
    // ticked. Otherwise the ticked exchanges are, even while an exchange is open.
    const bool onSymbols = state.selectedBrokerageExchange && !state.selectedBrokerageSymbols.isEmpty();
    const QStringList exchanges =
        onSymbols ? QStringList{*state.selectedBrokerageExchange} : state.selectedBrokerageExchanges.values();
    if (exchanges.isEmpty())
        return;
    // The two tests exclude each other's mode, so "Both" turns both on: "Lot Wise" gives turnover
    // false and lot true, "Both" gives true and true.
    const bool turnover = mode != u"Lot Wise";
    const bool lot = mode != u"Turnover Wise";
    UserFormState typed = state.copyWith([&](UserFormState& n) {
        for (const QString& exchange : exchanges) {
            if (onSymbols) {
                TextMap turnovers = n.symbolBrokerageData.value(exchange);
                TextMap lots = n.symbolLotBrokerageData.value(exchange);
                // A blank input leaves the amount a symbol already has, so one of the two can be
                // changed without retyping the other.
                for (const QString& key : n.selectedBrokerageSymbols) {
                    if (turnover && !event.turnover.trimmed().isEmpty())
                        turnovers.insert(key, event.turnover.trimmed());
                    if (lot && !event.lot.trimmed().isEmpty())
                        lots.insert(key, event.lot.trimmed());
                }
                n.symbolBrokerageData.insert(exchange, turnovers);
                n.symbolLotBrokerageData.insert(exchange, lots);
                continue;
            }
            BrokerageData row = n.brokerageData.value(exchange);
            row.exchange = exchange;
            // An amount below the exchange's floor is raised to it.
            if (turnover && !event.turnover.trimmed().isEmpty()) {
                // With a floor of 50, "30" is stored as "50" and "70" as typed. Text that does not
                // parse as a number is also stored as typed.
                const auto floor = BrokerageFloorRules::effectiveTurnoverMinForExchange(n, exchange);
                const auto typedNumber = BrokerageNumber::parse(event.turnover);
                row.turnoverWise =
                    floor && typedNumber && *typedNumber < *floor ? floor->toText() : event.turnover.trimmed();
            }
            if (lot && !event.lot.trimmed().isEmpty()) {
                const auto floor = BrokerageFloorRules::effectiveLotMinForExchange(n, exchange);
                const auto typedNumber = BrokerageNumber::parse(event.lot);
                row.symbolWiseBrk =
                    floor && typedNumber && *typedNumber < *floor ? floor->toText() : event.lot.trimmed();
            }
            n.brokerageData.insert(exchange, row);
        }
    });
    // Stays without a value when whole exchanges are applied; with ticked symbols it names exactly
    // those, under the open exchange.
    std::optional<TextSetMap> targets;
    if (onSymbols) {
        TextSetMap map;
        map.insert(*state.selectedBrokerageExchange, state.selectedBrokerageSymbols);
        targets = map;
    }
    // The rule works on `typed`, which already carries the new amounts. With `state` it would
    // apply the old ones and the input would be lost.
    emit(BrokerageApplyRules::withAppliedBrokerageForMode(typed, m_touched, exchanges, mode, targets));
}

QCoro::Task<> UserFormTradingSteps::saveBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormServices& services = bloc.services();
    UserFormState state = emit.state();
    // In edit mode the parent's constraints must be there before the floors are checked. A refusal
    // stops the save here, while prepareBrokerageStep lets it pass. The state is read again
    // because the wait may have changed it.
    if (state.isEditMode && bloc.parentProfileUserId(state)) {
        const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
        if (!emit.isActive())
            co_return;
        if (refused) {
            bloc.emitError(emit, *refused);
            co_return;
        }
        state = emit.state();
    }
    // Only equity exchanges: their brokerage is written with the equity step.
    if (!UserFormBrokerageRequests::hasAllowedNonEquityExchange(state) &&
        !UserFormBrokerageRequests::allowedEquityExchanges(state).isEmpty()) {
        // Moves on without a write. Steps count from 0, so min holds the last one at totalSteps -
        // 1.
        emit(state.copyWith([](UserFormState& n) { n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1); }));
        co_return;
    }
    // The checks run one after another and stop at the first problem, so a single error is shown
    // and nothing has been written yet.
    if (const std::optional<QString> missing = BrokerageFloorRules::missingBrokerageForAllowedExchangesError(state)) {
        bloc.emitError(emit, *missing);
        co_return;
    }
    if (UserFormBrokerageRequests::appliedExchangeIds(state).isEmpty()) {
        bloc.emitError(emit, kBrkApplyOne);
        co_return;
    }
    if (const std::optional<QString> low = BrokerageFloorRules::brokerageBelowMinErrorForApplied(state)) {
        bloc.emitError(emit, *low);
        co_return;
    }
    if (!state.isEditMode) {
        // Emitted only when it differs, so a state with nothing to coerce does not cause an extra
        // update.
        const UserFormState coerced = BrokerageApplyRules::coerceAppliedUnsetBrokerage(state);
        if (!(coerced == state))
            emit(coerced);
        // Checked before the busy flag goes up, so this way out has no flag to take down.
        if (isBlank(coerced.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        if (!BrkGetters::isClientBrokerageFlow(coerced)) {
            // A Master's applied exchanges carry their amounts down to every symbol; a symbol
            // read that fails stops the save rather than send part of an exchange.
            emitChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
            // The flat set and the sets per mode are joined, because an exchange may be marked
            // under a mode without being in the flat set. Each name is taken once.
            QStringList names = coerced.appliedBrokerageExchanges.values();
            coerced.appliedBrokerageExchangesByViewMode.forEach([&](const QString&, const TextSet& set) {
                for (const QString& name : set)
                    if (!names.contains(name))
                        names.append(name);
            });
            for (const QString& name : names) {
                // Read anew for each exchange, because earlier rounds emit loaded symbols and
                // copied amounts and a wait may lie in between.
                const UserFormState now = emit.state();
                // A name with an empty set is one whose symbol marks have all been taken away, so
                // its amounts are not copied down. A name with no entry at all is still handled.
                if (now.appliedBrokerageSymbols.contains(name) && now.appliedBrokerageSymbols.value(name).isEmpty())
                    continue;
                // An exchange unticked on the allow step has nothing saved.
                if (!BrkGetters::matchesAllowedExchangeName(now, name))
                    continue;
                // Symbols are read only when none are loaded for this exchange. If there is no id
                // or no service, or the read finds no symbols, the exchange is passed over and the
                // save goes on.
                if (BrokerageApplyRules::loadedBrokerageSymbolIds(now, name).isEmpty()) {
                    const std::optional<qint64> id = BrkExchanges::exchangeIdForName(now, name);
                    if (!id || !m_services.getAllTradeSettingsSymbols)
                        continue;
                    // Read page by page only while the wizard that saves is open.
                    auto reading = m_services.getAllTradeSettingsSymbols(int(*id), [emit] { return emit.isActive(); });
                    Result<QList<TradeSetting>> symbols = co_await reading;
                    if (!emit.isActive())
                        co_return;
                    if (symbols.isFailure()) {
                        const QString message = failureText(symbols.failure(), kSomethingWentWrong);
                        emitFailed(emit, &UserFormState::isSavingSection, message);
                        co_return;
                    }
                    if (symbols.value().isEmpty())
                        continue;
                    emitChange(emit,
                               [&](UserFormState& n) { n.brokerageTradeSymbolSettings.insert(name, symbols.value()); });
                }
                // Starts from the state as it is now, so symbols stored just above are included.
                // The floors come after the copy, since an amount that suits the exchange may lie
                // below the floor of one of its symbols.
                UserFormState copied =
                    BrokerageApplyRules::copyAppliedExchangeOntoLoadedSymbols(emit.state(), {name}, false);
                copied = BrokerageApplyRules::withSymbolAmountsAtLeastTheirFloors(copied, name);
                emit(copied);
            }
            // Reached when all exchanges are done; the failed read above takes the flag down
            // through emitFailed instead.
            emitChange(emit, [](UserFormState& n) { n.isSavingSection = false; });
        }
    }
    // The floors are checked a second time because coercing and copying may have changed amounts
    // since the first check.
    state = emit.state();
    if (const std::optional<QString> low = BrokerageFloorRules::brokerageBelowMinErrorForApplied(state)) {
        bloc.emitError(emit, *low);
        co_return;
    }
    // Builds the request to see whether an exchange is left in it, so that an empty one ends in a
    // message and not in a write.
    if (UserFormBrokerageRequests::brokerage(state).exchanges.isEmpty()) {
        bloc.emitError(emit, kBrkNothingToSave);
        co_return;
    }
    // A Master's details have their own update function, and the other kinds share the general
    // one. The draft function passed to writeSection is the same for both.
    const UserFormServices::UserSectionUpdate& update = state.userType == kMaster
                                                            ? services.updateUserDetailsMasterBrokerageSettings
                                                            : services.updateUserDetailsBrokerageSettings;
    const bool saved =
        co_await writeSection(bloc, emit, services.saveUserCreateDraftBrokerageSettings, update, true, true);
    // The ticks are cleared only after a successful write and while the form is open, so a failed
    // save keeps the selection for another try.
    if (saved && emit.isActive())
        emitChange(emit, [](UserFormState& n) {
            n.selectedBrokerageExchanges.clear();
            n.selectedBrokerageSymbols.clear();
        });
}

} // namespace brakenvale
