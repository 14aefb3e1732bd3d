/*
 * Carries out the exchange allow and exchange settings steps of the user wizard: loading the
 * choices, applying edits, restoring a cached draft and saving. The selection handlers build a
 * changed copy of the emitter's state and hand it to emitWithDependents, which recomputes the
 * derived fields, caches the draft and emits. The coroutines read the state again after a wait and
 * stop if the emitter is no longer active. Exchange settings depend on the allowed exchanges, so
 * where both are saved the allow section goes first. Edit details held in m_editSections wait
 * until the choices have arrived.
 */
#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {

using namespace user_form;

namespace {

using TsGetters = UserFormStateExchangeGetters;
using TsRules = UserFormExchangeAllowRules;

const QString kTradingLoadGroupsFailed = QStringLiteral("Failed to load exchange groups.");
// Serves both as the fallback for a failed load and as the error when a save is tried while the
// options are still loading.
const QString kTradingSettingsLoadFailed = QStringLiteral("Failed to Load exchange settings.");

QString tradingErrorText(const QString& message) {
    return ApiErrorMessage::userFacing(message);
}

// Whether the parent's own exchange allow limits the choices, and whose.
std::optional<QString> exchangeAllowScope(const UserFormBloc& bloc, const UserFormState& s) {
    // A Master whose parent role is blank, ADMIN or SUPER_ADMIN has no parent limit, which nullopt
    // expresses. The role is trimmed and upper-cased first, so " admin " counts too. In other
    // cases the parent's profile id is asked for.
    if (s.userType == kMaster) {
        const QString role = s.parentRole.value_or(QString()).trimmed().toUpper();
        if (role.isEmpty() || role == u"ADMIN" || role == u"SUPER_ADMIN")
            return std::nullopt;
    }
    return bloc.parentProfileUserId(s);
}

bool loadsExchangeAllow(const QString& kind) {
    return kind == kMaster || isClientKind(kind);
}

} // namespace

// ---- exchange allow ------------------------------------------------------------------------

void UserFormTradingSteps::writeCache(const UserFormState& state) {
    // The cache serves drafts of new users: edit mode, a blank draft id or an absent service means
    // no write.
    if (!m_services.writeCache || isBlank(state.draftId) || state.isEditMode)
        return;
    // An empty list of allowed exchanges isn't written, so an entry stored earlier stays as it
    // was.
    if (TsGetters::resolveAllowedExchangeItems(state).isEmpty())
        return;
    // The write is started but not awaited, so the form doesn't depend on its outcome. The named
    // variable just holds the result.
    [[maybe_unused]] auto writing = m_services.writeCache(UserFormExchangeCacheCodec::key(*state.draftId),
                                                          UserFormExchangeCacheCodec::encode(state));
}

void UserFormTradingSteps::emitWithDependents(const UserFormEmitter& emit, const UserFormState& before,
                                              UserFormState next) {
    // The dependents come first so that the cached and the emitted state agree. The cache write
    // must precede the emit, which moves next away.
    next = TsRules::withDependentData(next, before);
    writeCache(next);
    emit(std::move(next));
}

QCoro::Task<> UserFormTradingSteps::loadExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit, bool force) {
    const UserFormState start = emit.state();
    // force skips the check for choices already present, but not the one for a load in progress,
    // so two loads can't overlap.
    if (!loadsExchangeAllow(start.userType) || start.isLoadingExchangeGroups ||
        (!start.exchangeAllowItems.isEmpty() && !force))
        co_return;
    const std::optional<QString> profile = exchangeAllowScope(bloc, start);
    emitChange(emit, [](UserFormState& n) { n.isLoadingExchangeGroups = true; });
    // An empty profile id stands for "no parent limit". The same profile decides
    // parentExchangeAllowLoaded further down.
    Result<QList<ExchangeAllowItem>> options =
        co_await call<QList<ExchangeAllowItem>>(bloc.services().getExchangeAllowOptions, profile.value_or(QString()));
    if (!emit.isActive())
        co_return;
    // Read again because the user may have changed the form during the wait; building on start
    // would undo those changes.
    const UserFormState before = emit.state();
    if (options.isFailure()) {
        const QString message = failureText(options.failure(), kTradingLoadGroupsFailed);
        // Apart from the flag and the message the state stays as it was. After a failed first load
        // the list of choices is still empty, so a later call tries again.
        emit(before.copyWith([&](UserFormState& n) {
            n.isLoadingExchangeGroups = false;
            n.error = message;
        }));
        co_return;
    }
    UserFormState next = before.copyWith([&](UserFormState& n) {
        n.isLoadingExchangeGroups = false;
        n.exchangeAllowItems = options.value();
        n.parentExchangeAllowLoaded = profile.has_value();
        // Exchanges that lost their groups leave the selection.
        for (const ExchangeAllowItem& item : n.exchangeAllowItems) {
            if (!ExchangeNameRules::isBinaryExchangeAllowItem(item) && item.groups.isEmpty() &&
                n.selectedExchanges.contains(item.exchangeId)) {
                // The groups go with the exchange, and the confirmed list is emptied so that
                // withDependentData derives it from the reduced selection.
                n.selectedExchanges.remove(item.exchangeId);
                n.exchangeGroups.remove(item.exchangeId);
                n.confirmedAllowedExchanges.clear();
            }
        }
    });
    const std::optional<InitialExchangeAllowSelection> first = InitialExchangeAllowSelection::forUnselectedCreate(
        next.selectedExchanges, next.isEditMode, next.exchangeAllowItems, isClientKind(next.userType));
    if (first) {
        // A first selection replaces selection and groups together; the confirmed list must be
        // cleared or it would still describe the previous ones.
        next.selectedExchanges = first->selectedExchanges;
        next.exchangeGroups = first->groups;
        next.confirmedAllowedExchanges.clear();
    }
    if (m_editSections && next.isEditMode) {
        // Copied before the reset, which destroys the held value. Resetting makes the details
        // apply once, so a forced reload later won't overwrite the user's edits with them.
        const UserDetailsForEdit sections = *m_editSections;
        m_editSections.reset();
        next = applyEditSections(next, sections);
    }
    // Comes after the first selection and the edit sections, since both can change what the
    // dependents are derived from.
    next = TsRules::withDependentData(next, before);
    // Rows are preselected for a first selection alone, and if none are left after the dependents
    // have been worked out; existing picks are kept.
    if (first && next.selectedExchangeSettingRows.isEmpty())
        next.selectedExchangeSettingRows = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(next);
    writeCache(next);
    emit(std::move(next));
}

void UserFormTradingSteps::onToggleAllExchanges(const UserFormEmitter& emit, bool selected) {
    const UserFormState before = emit.state();
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // Both directions start from an empty selection, so switching all off ends right after the
        // clearing, and switching all on drops entries that aren't among the choices.
        n.selectedExchanges.clear();
        n.exchangeGroups = {};
        n.confirmedAllowedExchanges.clear();
        if (!selected)
            return;
        // With no choices loaded, the ids of the setting options stand in as text: option 4 is
        // selected as "4". No groups are set, because none are known yet.
        if (n.exchangeAllowItems.isEmpty()) {
            for (const ExchangeSettingOption& option : n.exchangeSettingOptions)
                n.selectedExchanges.insert(QString::number(option.id));
            return;
        }
        for (const ExchangeAllowItem& item : n.exchangeAllowItems) {
            // Choices that can't be picked singly are left out of "all" as well.
            if (!ExchangeNameRules::isExchangeAllowItemSelectable(item))
                continue;
            n.selectedExchanges.insert(item.exchangeId);
            const QStringList defaults = TsRules::defaultGroupsFor(n.userType, item);
            if (!defaults.isEmpty())
                n.exchangeGroups.insert(item.exchangeId, defaults);
        }
    }));
}

void UserFormTradingSteps::onUpdateExchangeSelection(const UserFormEmitter& emit,
                                                     const UpdateExchangeSelectionEvent& event) {
    const UserFormState before = emit.state();
    const ExchangeAllowItem option = TsRules::optionFor(before, event.exchangeId);
    const bool binary = ExchangeNameRules::isBinaryExchangeAllowItem(option);
    // A non-binary exchange without groups can't be switched on, and that includes the placeholder
    // for unknown text. Switching off still goes through, so a stale entry can be removed.
    if (event.selected && !binary && option.groups.isEmpty())
        return;
    const QString id = TsRules::canonicalId(before, event.exchangeId);
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // Removes all spellings of the exchange, whichever way the event names it. If the set
        // holds the name and the event brings the id, an insert alone would leave two entries for
        // one exchange.
        TextSet kept;
        for (const QString& entry : n.selectedExchanges) {
            const QString key = entry.trimmed();
            const bool designates =
                !key.isEmpty() && (key == option.exchangeId.trimmed() || key == option.exchangeName.trimmed() ||
                                   ExchangeNameRules::exchangeNamesMatch(key, option.exchangeName));
            if (!designates)
                kept.insert(entry);
        }
        n.selectedExchanges = kept;
        // Groups may lie under any of these keys. Leaving one behind would let the old choice
        // reappear through selectedGroupsFor.
        for (const QString& alias :
             {event.exchangeId.trimmed(), option.exchangeId.trimmed(), option.exchangeName.trimmed()})
            if (!alias.isEmpty())
                n.exchangeGroups.remove(alias);
        if (event.selected) {
            n.selectedExchanges.insert(id);
            // Allowing an exchange again gives it its default groups.
            const QStringList defaults = TsRules::defaultGroupsFor(n.userType, option);
            if (!binary && !defaults.isEmpty())
                n.exchangeGroups.insert(id, defaults);
        }
        // An old confirmed list would outrank the new selection, so it is emptied and derived
        // again by withDependentData.
        n.confirmedAllowedExchanges.clear();
    }));
}

void UserFormTradingSteps::onUpdateExchangeGroup(const UserFormEmitter& emit, const UpdateExchangeGroupEvent& event) {
    const UserFormState before = emit.state();
    const ExchangeAllowItem option = TsRules::optionFor(before, event.exchangeId);
    // Groups of an exchange that isn't selected are ignored; they would be dropped with the next
    // rebuild of the group map anyway.
    if (!TsRules::isSelected(before, option))
        return;
    QStringList chosen = event.groups;
    if (isClientKind(before.userType)) {
        // A newly picked group replaces the one held before.
        if (chosen.size() > 1) {
            // With "A" held and {"A", "B"} picked, "B" is new and becomes the single group. If
            // nothing is new, the last one picked is taken.
            const QStringList held = TsRules::selectedGroupsFor(before, option);
            QStringList fresh;
            for (const QString& name : chosen)
                if (!held.contains(name))
                    fresh.append(name);
            chosen = QStringList{fresh.isEmpty() ? chosen.last() : fresh.last()};
        }
    } else {
        // A Master's default groups can't be taken away.
        for (const ExchangeAllowGroupOption& group : option.groups) {
            const QString name = group.name.trimmed();
            // With default group "Base" and a choice of {"X"}, the result is {"Base", "X"}.
            // Default groups without a name are skipped, as there is no text to store.
            if (group.isDefault && !name.isEmpty() && !chosen.contains(name))
                chosen.prepend(name);
        }
    }
    const QString id = TsRules::canonicalId(before, event.exchangeId);
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // Clears the other keys because selectedGroupsFor falls back from id to name: after the
        // last group is removed, a leftover alias would bring the old groups back.
        for (const QString& alias :
             {event.exchangeId.trimmed(), option.exchangeId.trimmed(), option.exchangeName.trimmed()})
            if (!alias.isEmpty() && alias != id)
                n.exchangeGroups.remove(alias);
        // No empty list is stored. Removing the key lets withDependentData see the exchange as
        // having no groups and fill in its defaults.
        if (chosen.isEmpty())
            n.exchangeGroups.remove(id);
        else
            n.exchangeGroups.insert(id, chosen);
    }));
}

void UserFormTradingSteps::onRestoreAllowedExchanges(const UserFormEmitter& emit) {
    const UserFormState state = emit.state();
    // One allowed exchange with a name is enough to stop the restore, so the cache doesn't
    // overwrite a form that already has usable data.
    for (const ExchangeAllowItem& item : TsGetters::resolveAllowedExchangeItems(state))
        if (!item.exchangeName.trimmed().isEmpty())
            return;
    if (isBlank(state.draftId) || !m_services.readCache)
        return;
    const std::optional<UserFormAllowedExchangeSnapshot> snapshot =
        UserFormExchangeCacheCodec::decode(m_services.readCache(UserFormExchangeCacheCodec::key(*state.draftId)));
    // Decoded text without items is of no use here: the names come from the items, and the ids
    // alone wouldn't supply them.
    if (!snapshot || snapshot->allowedItems.isEmpty())
        return;
    emitWithDependents(emit, state, state.copyWith([&](UserFormState& n) {
        // The three fields belong together. A filled confirmed list is kept by withDependentData,
        // so the restored exchanges have names and groups even before the choices are loaded.
        n.selectedExchanges = snapshot->selectedExchangeIds;
        n.exchangeGroups = snapshot->exchangeGroups;
        n.confirmedAllowedExchanges = snapshot->allowedItems;
    }));
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit,
                                                             bool requireSelection) {
    const UserFormState state = emit.state();
    // Passing the state as its own predecessor tells the trade-limit step that the allowed
    // exchanges haven't changed; the rest is merely normalised.
    const UserFormState normalised = TsRules::withDependentData(state, state);
    // Emits just when normalising changed something, which spares listeners an identical state.
    if (!(normalised == state))
        emit(normalised);
    // Leaving the step saves without this check, so an incomplete selection doesn't hold the user
    // back.
    if (requireSelection) {
        if (const std::optional<QString> problem = TsRules::validate(normalised)) {
            bloc.emitError(emit, *problem);
            co_return false;
        }
    }
    const UserFormServices& s = bloc.services();
    // The last argument keeps writeSection from advancing the wizard. saveExchangeAllowStep moves
    // on itself, because the list of steps may change first.
    const bool saved =
        co_await writeSection(bloc, emit, s.saveUserCreateDraftExchangeAllow, s.updateUserDetailsExchangeAllow, false);
    // The cache is renewed after a successful save, from the state as it stands after the write.
    if (saved && emit.isActive())
        writeCache(emit.state());
    co_return saved;
}

QCoro::Task<> UserFormTradingSteps::saveExchangeAllowStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const bool saved = co_await persistExchangeAllow(bloc, emit, true);
    if (!saved || !emit.isActive())
        co_return;
    const UserFormState state = emit.state();
    // A binary-only selection has no trading steps: straight to the triggers.
    if (!state.isEditMode && TsRules::isBinaryOnlySelection(state)) {
        // Applies to new users alone; an edit with a binary-only selection continues below, where
        // the step list is left as it is.
        emit(state.withBinaryOnlyStepsAtTriggerSettings());
        co_return;
    }
    // The brokerage and equity steps follow the markets of the allowed exchanges.
    emit(TsRules::withBrokerageAndEquityStepsSynced(state).copyWith([](UserFormState& n) {
        // Works on the synced list, whose length may differ from before. With 5 steps and index 4,
        // an edit is reported as a success, while a create stays at min(5, 4) = 4.
        if (n.isEditMode && n.currentStep == n.totalSteps - 1)
            n.isSuccess = true;
        else
            n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
    }));
}

// ---- exchange settings ---------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::loadExchangeSettingOptions(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState start = emit.state();
    // Loads for a Master and once: present options or a running load end the call, while a failed
    // load leaves the list empty and can be repeated.
    if (start.userType != kMaster || !start.exchangeSettingOptions.isEmpty() || start.isLoadingExchangeSettingOptions)
        co_return;
    emitChange(emit, [](UserFormState& n) { n.isLoadingExchangeSettingOptions = true; });
    auto service = bloc.services().exchangeSettings;
    // Starts out as a failure, so an absent service takes the same path as a failed request and
    // the loading flag is still cleared.
    Result<QList<ExchangeSettingOption>> options = UnknownFailure(QString());
    if (service)
        options = co_await service();
    if (!emit.isActive())
        co_return;
    emitChange(emit, [&](UserFormState& n) {
        n.isLoadingExchangeSettingOptions = false;
        if (options.isFailure()) {
            n.setLoadProblem(UserFormLoad::exchangeSettingOptions,
                             failureText(options.failure(), kTradingSettingsLoadFailed));
            return;
        }
        n.setLoadProblem(UserFormLoad::exchangeSettingOptions, std::nullopt);
        n.exchangeSettingOptions = options.value();
        // A named copy: the keys are a member of the table, which a temporary would take along.
        const TextMapMap defaults = UserFormState::defaultExchangeSettingTableData();
        // Missing rows are added as empty maps, first for the default names and then for the
        // loaded options. Existing rows aren't touched, so values already entered survive the
        // load.
        for (const QString& name : defaults.keys())
            if (!n.exchangeSettingTableData.contains(name))
                n.exchangeSettingTableData.insert(name, TextMap{});
        for (const ExchangeSettingOption& option : n.exchangeSettingOptions)
            if (!n.exchangeSettingTableData.contains(option.name))
                n.exchangeSettingTableData.insert(option.name, TextMap{});
        // Runs once the rows exist, so that the allowed exchanges get their default values on top
        // of the completed table.
        n.exchangeSettingTableData = ExchangeSettingDefaults::applyForAllowedExchanges(
            TsGetters::nonBinaryAllowedExchangeNames(n), n.exchangeSettingTableData);
    });
}

void UserFormTradingSteps::onBulkApplyExchangeSettings(const UserFormEmitter& emit,
                                                       const BulkApplyExchangeTableSettingsEvent& event) {
    const UserFormState state = emit.state();
    // Of the picked rows, those chosen by selectedRowsWithParentSettings are the targets. Without
    // one the event has no effect and shows no message.
    const TextSet targets = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(state);
    if (targets.isEmpty())
        return;
    const QString profit = event.profitSquareOff.trimmed();
    const QString time = event.timeRestriction.trimmed();
    // One blank field is fine and leaves that column alone; with both blank there is nothing to
    // apply.
    if (profit.isEmpty() && time.isEmpty())
        return;
    const auto fail = [&](const QString& message) {
        // Copies the state read at the start and sets just the error, so a refused bulk change
        // leaves the table as it was.
        emit(state.copyWith([&](UserFormState& n) { n.error = tradingErrorText(message); }));
    };
    if (!profit.isEmpty() && !UserFormExchangeSettingsRules::isValidMinutes(profit))
        return fail(QStringLiteral("Profit square off must be between 0 and 60 minutes."));
    if (!time.isEmpty() && !UserFormExchangeSettingsRules::isValidMinutes(time))
        return fail(QStringLiteral("Time restriction must be between 0 and 60 minutes."));
    // Blank fields go in as nullopt, so the plan can tell "leave this column" from a value to
    // check. It decides which of the targets take the values.
    const ExchangeBulkApplyPlan plan = ParentExchangeSettingsUtil::planBulkApply(
        targets, profit.isEmpty() ? std::nullopt : std::optional<QString>(profit), state,
        time.isEmpty() ? std::nullopt : std::optional<QString>(time));
    if (plan.rows.isEmpty())
        return fail(plan.message.value_or(QStringLiteral("No selected exchange can take this value.")));
    emit(state.copyWith([&](UserFormState& n) {
        for (const QString& name : plan.rows) {
            // Starts from the stored row, so a column that wasn't filled in keeps its previous
            // value.
            TextMap row = n.exchangeSettingTableData.value(name);
            if (!profit.isEmpty())
                row.insert(QStringLiteral("profitSquareOff"), profit);
            if (!time.isEmpty())
                row.insert(QStringLiteral("timeRestriction"), time);
            n.exchangeSettingTableData.insert(name, row);
        }
        // A plan can have both rows and a message: the rows it allows are changed and the message
        // is shown along with them.
        if (plan.message)
            n.error = tradingErrorText(*plan.message);
    }));
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeSettings(UserFormBloc& bloc, UserFormEmitter emit, bool advance,
                                                                bool requireValid) {
    // The parent's limits must be there first, because validation compares the entered values with
    // them. A refusal is shown as an error and ends the save.
    const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
    if (!emit.isActive())
        co_return false;
    if (refused) {
        bloc.emitError(emit, *refused);
        co_return false;
    }
    // Read after the wait, so that the checks below see the limits just loaded.
    const UserFormState state = emit.state();
    if (!state.isEditMode && isBlank(state.draftId)) {
        bloc.emitError(emit, kDraftNotReady);
        co_return false;
    }
    // While the options load, the table may still lack rows and defaults, so a save is refused
    // instead of writing a partial table.
    if (state.isLoadingExchangeSettingOptions) {
        bloc.emitError(emit, kTradingSettingsLoadFailed);
        co_return false;
    }
    if (requireValid) {
        if (const std::optional<QString> problem = UserFormExchangeSettingsRules::validate(state)) {
            bloc.emitError(emit, *problem);
            co_return false;
        }
    } else if (UserFormExchangeSettingsRules::request(state).exchanges.isEmpty()) {
        // Having nothing to send counts as success; otherwise leaving the step would fail for a
        // selection without exchange settings.
        co_return true;
    }
    const UserFormServices& s = bloc.services();
    co_return co_await writeSection(bloc, emit, s.saveUserCreateDraftExchangeSettings,
                                    s.updateUserDetailsMasterExchangeSettings, advance);
}

QCoro::Task<> UserFormTradingSteps::saveExchangeSettingsStep(UserFormBloc& bloc, UserFormEmitter emit) {
    // In edit mode the allow section isn't written here. For a new user a failed allow write ends
    // the save, so settings aren't sent for exchanges that weren't stored.
    if (!emit.state().isEditMode) {
        // The settings follow the allowed exchanges: those are written first.
        const bool allowed = co_await persistExchangeAllow(bloc, emit, true);
        if (!allowed || !emit.isActive())
            co_return;
    }
    // Validates and lets writeSection move to the next step, unlike the save on leaving.
    co_await persistExchangeSettings(bloc, emit, true, true);
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeSectionsBeforeLeave(UserFormBloc& bloc, UserFormEmitter emit) {
    // On leaving, neither section is validated and the step doesn't advance. The order stays the
    // same: the settings are written once the allow section has been saved, and the result tells
    // the caller whether both went through.
    const bool allowed = co_await persistExchangeAllow(bloc, emit, false);
    if (!allowed || !emit.isActive())
        co_return false;
    co_return co_await persistExchangeSettings(bloc, emit, false, false);
}

} // namespace brakenvale
