/*
 * Builds the state the user form opens with, for a new user, for an edit of an existing one, and
 * for a create restored from stored input. Each start first emits a complete state and then awaits
 * the loads that fill it in, stopping once the emitter is no longer active. Kinds named by
 * createsDraftOnInitialize also need a draft, whose id the validation and the submission send. A
 * restore lays the stored input over the state twice, before and after the loads, so that what the
 * loads bring does not displace what was entered.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/rental_quota_rules.h"

namespace brakenvale {

using namespace user_form;

namespace {

// Sent with the role when a draft is created. The step the state then keeps is the one named in
// the answer, not this constant.
const QString kUserFormFirstDraftStep = QStringLiteral("personal_details");

// Blank text counts as absent, so a caller's fallback applies to it too: "  " gives nullopt, while
// " 42 " gives "42".
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (isBlank(text))
        return std::nullopt;
    return text->trimmed();
}

// An absent key gives an empty string, the same as an empty value. Callers that must tell the two
// apart check contains() first.
QString userDataText(const QVariantMap& data, const char* key) {
    return data.value(QLatin1String(key)).toString();
}

// Starts from a default UserFormState, so nothing of the state shown before carries over. Masters
// and client kinds get login defaults; for other kinds those fields stay empty.
UserFormState createStartState(const InitializeFormEvent& e) {
    const bool master = e.userType == kMaster;
    const bool loginDefaults = master || isClientKind(e.userType);
    UserFormState s;
    s.userType = e.userType;
    s.stepTitles = UserFormState::getStepTitles(e.userType);
    s.totalSteps = UserFormState::getTotalSteps(e.userType);
    // The amounts are held as text, like the rest of the input. A master starts with 10000000, a
    // client kind with 100000, and other kinds with an empty field.
    s.credit = master ? QStringLiteral("10000000") : isClientKind(e.userType) ? QStringLiteral("100000") : QString();
    s.leverage = loginDefaults ? std::optional<QString>(QStringLiteral("1:1")) : std::nullopt;
    s.creditLimit = master ? QStringLiteral("100000") : QString();
    s.allowedDevice = loginDefaults ? QStringLiteral("1") : QString();
    s.plSharing = master ? QStringLiteral("0") : QString();
    s.brokerageSharing = master ? QStringLiteral("0") : QString();
    // A master's client opened under a parent whose role is master gets no parentUserId here. In
    // the other cases the event's parent is taken as it is, which may also be none.
    s.parentUserId = (e.userType == kMastersClient && roleKind(e.parentRole) == UserRoleKind::master) ? std::nullopt
                                                                                                      : e.parentUserId;
    // The fallback reads the event's parent rather than s.parentUserId, so the id dropped just
    // above for a master's client still serves as the acting profile. A blank actor id counts as
    // none.
    s.sessionActorProfileId =
        trimmedOrNone(e.sessionActorProfileId) ? trimmedOrNone(e.sessionActorProfileId) : e.parentUserId;
    s.parentRole = e.parentRole;
    s.rentalQuota = RentalQuotaRules::loadingForm(e.parentRole);
    // The submission turns rental on only for a quota form with isCreate set, so this must follow
    // loadingForm, which replaces the whole quota form.
    s.rentalQuota.isCreate = loginDefaults;
    // Without an explicit choice the session's server is preselected. sessionServerId is kept
    // separately, so a later change of selection does not lose it.
    s.selectedServerId = e.selectedServerId ? e.selectedServerId : e.sessionServerId;
    s.sessionServerId = e.sessionServerId;
    s.serverIdByName = e.serverIdByName.value_or(TextMap());
    s.selectedServer = e.selectedServer;
    s.serverOptions = e.serverOptions.value_or(QStringList());
    return s;
}

// Works on a copy of the current state, so fields not assigned here keep their present values. The
// caller must have checked that e.userData is set, as it is dereferenced without a test.
UserFormState editStartState(const UserFormState& current, const InitializeFormEvent& e) {
    const QVariantMap& data = *e.userData;
    QString kind = e.userType.trimmed();
    // The kind comes from the event, then from "userType" in the data, then from "displayType".
    // The choice between the last two rests on the key being there: an empty "userType" still wins
    // over a filled "displayType".
    if (kind.isEmpty())
        kind = data.contains(u"userType"_qs) ? userDataText(data, "userType") : userDataText(data, "displayType");
    // Normalized before use, because the step titles and the client test below both depend on the
    // kind.
    kind = UserEditSectionUtil::normalizeUserType(kind);
    return current.copyWith([&](UserFormState& n) {
        n.isEditMode = true;
        n.userData = data;
        n.currentStep = 0;
        n.userType = kind;
        // No sections are known yet, so the titles are worked out from the kind with an empty
        // section list. totalSteps is taken from the resulting list to keep the two in agreement.
        n.stepTitles = UserEditSectionUtil::stepTitlesForSections(kind, {});
        n.totalSteps = int(n.stepTitles.size());
        n.name = userDataText(data, "name").toUpper();
        n.username = userDataText(data, "username").toUpper();
        n.mobile = userDataText(data, "mobile");
        n.credit = userDataText(data, "credit");
        n.creditLimit = userDataText(data, "creditLimit");
        n.equityCreditLimit = userDataText(data, "equityCreditLimit");
        n.remark = userDataText(data, "remark");
        n.allowedDevice = userDataText(data, "allowedDevice");
        n.cutOff = userDataText(data, "cutOff");
        n.plSharing = userDataText(data, "plSharing");
        n.brokerageSharing = userDataText(data, "brokerageSharing");
        // Without the key the current leverage stays, whereas the plain fields above become empty
        // when their key is absent.
        if (data.contains(u"leverage"_qs))
            n.leverage = userDataText(data, "leverage");
        // A "masterId" in the data wins, even an empty one. Otherwise a client kind takes the
        // event's parent, or the data's "parentUserId", which gives empty text rather than nullopt
        // when that key is absent. Other kinds have no selected master, and one left from the
        // earlier state is cleared.
        if (data.contains(u"masterId"_qs))
            n.selectedMaster = userDataText(data, "masterId");
        else if (isClientKind(kind))
            n.selectedMaster =
                e.parentUserId ? e.parentUserId : std::optional<QString>(userDataText(data, "parentUserId"));
        else
            n.selectedMaster.reset();
        // The event's parent goes before the one in the data. With neither, the field is set to
        // nullopt, so a parent from the earlier state does not linger.
        n.parentUserId = e.parentUserId ? e.parentUserId
                         : data.contains(u"parentUserId"_qs)
                             ? std::optional<QString>(userDataText(data, "parentUserId"))
                             : std::nullopt;
        n.parentRole = e.parentRole;
        // Starts from an empty quota form so that no mode, switch or quota of an earlier form
        // survives; only the parent role is known at this point.
        n.rentalQuota = RentalQuotaForm{};
        n.rentalQuota.parentRole = e.parentRole;
        n.triggerSettings = UserFormState::defaultTriggerSettings();
        n.brokerageData = UserFormState::defaultBrokerageData();
    });
}

} // namespace

// Asks for a new draft and stores its id and step. False means either that the call failed or that
// the emitter went inactive while waiting, so a caller that goes on must check isActive() itself.
// With reportFailure false the failure text is left out of the state and telling the user falls to
// the caller.
QCoro::Task<bool> UserFormBloc::createDraft(UserFormEmitter emit, const QString& userType, bool reportFailure) {
    emit.update([](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isDraftLoading = true; }); });
    const QString role = UserRoles::apiRoleFor(userType);
    Result<UserCreateDraft> draft =
        co_await call<UserCreateDraft>(m_services.createUserCreateDraft, role, kUserFormFirstDraftStep);
    // The form may have closed during the call. The answer is then dropped and the state is left
    // untouched.
    if (!emit.isActive())
        co_return false;
    if (draft.isFailure()) {
        const QString text = failureText(draft.failure(), kStartFailed);
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) {
                n.isDraftLoading = false;
                if (reportFailure)
                    n.error = text;
            });
        });
        co_return false;
    }
    // Applied to the state as it is now, not to a copy from before the call, so changes made while
    // waiting are kept.
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isDraftLoading = false;
            n.draftId = draft.value().id;
            n.currentDraftStep = draft.value().currentStep;
        });
    });
    co_return true;
}

// Queues the load of the exchanges the parent allows. A client kind needs a known master first,
// either selected or given as the parent; other kinds ask at once.
void UserFormBloc::requestParentExchangeAllow() {
    const UserFormState& s = state();
    if (isClientKind(s.userType)) {
        const QString parent = s.parentUserId.value_or(QString()).trimmed();
        // A parent id of "0" counts as no parent. With role master and id " 0 ", trimming gives
        // "0", so underMaster is false and the load waits for a selected master.
        const bool underMaster = roleKind(s.parentRole) == UserRoleKind::master && !parent.isEmpty() && parent != u"0";
        if (isBlank(s.selectedMaster) && !underMaster)
            return; // follows once a master is chosen
    }
    safeAdd(LoadExchangeAllowDataEvent{false});
}

// Runs the edit start or the create start. The loads are awaited one after another, and isActive()
// is checked between them because the form can close during any wait.
QCoro::Task<> UserFormBloc::onInitializeForm(InitializeFormEvent event, UserFormEmitter emit) {
    if (event.isEditMode && event.userData) {
        // The data handed over fills the form at once; the details load then works on a state
        // already in edit mode.
        emit(editStartState(emit.state(), event));
        co_await loadEditUserDetails(emit);
        co_return;
    }
    // Emitted before the draft is requested, since createDraft and the loads update whatever state
    // is current.
    emit(createStartState(event));
    const QString kind = event.userType;
    if (createsDraftOnInitialize(kind)) {
        // A failed draft ends the start here, with the error already in the state and none of the
        // loads below begun.
        const bool created = co_await createDraft(emit, kind, true);
        if (!created)
            co_return;
    }
    co_await loadLeverageOptions(emit);
    if (!emit.isActive())
        co_return;
    // Master options: the form-data load below brings them when they are due now.
    if (kind == kMaster) {
        // The local shared_ptr keeps the handlers alive while this coroutine is suspended in one
        // of their methods, even if m_trading is replaced meanwhile.
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;
        co_await handlers->loadExchangeSettingOptions(*this, emit);
        if (!emit.isActive())
            co_return;
        const QString role = UserRoles::apiRoleFor(kMaster);
        co_await loadTriggerDefinitions(emit, role);
        if (!emit.isActive())
            co_return;
    }
    co_await loadFormData(emit);
    if (!emit.isActive())
        co_return;
    co_await loadRentalQuota(emit);
    if (!emit.isActive())
        co_return;
    // Comes last, as it reads the parent, role and selected master from the state that the loads
    // leave behind.
    requestParentExchangeAllow();
}

// Reopens a create from its stored state. Stored edits are ignored. The outcome of the draft
// request is judged by the draftId in the state, not by createDraft's return value.
QCoro::Task<> UserFormBloc::onRestoreOfflineDraft(RestoreOfflineCreateUserDraftEvent event, UserFormEmitter emit) {
    const UserFormState stored = std::move(event.draftState);
    if (stored.isEditMode)
        co_return;
    // The stored state serves as its own base, so the form shows the entries before any load
    // answers, and the flags of work that was in progress are reset.
    emit(withOfflineUserInput(stored, stored));
    // Fresh catalogues under the stored input.
    co_await loadLeverageOptions(emit);
    if (!emit.isActive())
        co_return;
    if (stored.userType == kMaster) {
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;
        co_await handlers->loadExchangeSettingOptions(*this, emit);
        if (!emit.isActive())
            co_return;
    }
    // Trigger definitions are loaded for each draft kind here, under the role of the stored kind.
    if (isDraftKind(stored.userType)) {
        const QString role = UserRoles::apiRoleFor(stored.userType);
        co_await loadTriggerDefinitions(emit, role);
        if (!emit.isActive())
            co_return;
    }
    co_await loadFormData(emit);
    if (!emit.isActive())
        co_return;
    // A stored draft id is used again; a new draft is requested only when there is none, so a
    // restore does not leave a second draft behind.
    if (isBlank(emit.state().draftId) && createsDraftOnInitialize(stored.userType)) {
        // A restore that cannot re-create its draft says so: without one, no step can be saved.
        co_await createDraft(emit, stored.userType, false);
        if (!emit.isActive())
            co_return;
    }
    // Taken before the stored input is laid on again, and kept for the message at the end.
    const bool draftMissing = isBlank(emit.state().draftId) && createsDraftOnInitialize(stored.userType);
    // The loads may have changed fields the user had filled in, so the input goes on once more. A
    // draft id created just above survives when the stored state has none, because an absent
    // stored id is not copied.
    emit.update([&](const UserFormState& s) { return withOfflineUserInput(s, stored); });
    if (!emit.isActive())
        co_return;
    co_await loadRentalQuota(emit);
    // Told last, on the finished state, because createDraft was asked not to report the failure
    // itself.
    if (draftMissing && emit.isActive())
        emitError(emit, kStartFailed);
}

// Lays the stored input over base by four rules: most fields are copied as they are, the two
// shares may be tidied, optionals are copied when set, and catalogues when not empty. A field not
// named here keeps base's value, so new form input that a load can overwrite has to be added.
UserFormState UserFormBloc::withOfflineUserInput(const UserFormState& base, const UserFormState& stored) {
    return base.copyWith(
        [&](UserFormState& n) {
            n.userType = stored.userType;
            n.currentStep = stored.currentStep;
            n.totalSteps = stored.totalSteps;
            n.stepTitles = stored.stepTitles;
            n.name = stored.name;
            n.username = stored.username;
            n.password = stored.password;
            n.confirmPassword = stored.confirmPassword;
            n.investorPasswordEnabled = stored.investorPasswordEnabled;
            // Investor passwords are restored only while their switch is on; otherwise both fields
            // are emptied, so a hidden entry does not come back.
            n.investorPassword = stored.investorPasswordEnabled ? stored.investorPassword : QString();
            n.confirmInvestorPassword = stored.investorPasswordEnabled ? stored.confirmInvestorPassword : QString();
            n.mobile = stored.mobile;
            n.credit = stored.credit;
            n.creditLimit = stored.creditLimit;
            n.remark = stored.remark;
            n.allowedDevice = stored.allowedDevice;
            n.cutOff = stored.cutOff;
            n.selectedExchanges = stored.selectedExchanges;
            n.exchangeGroups = stored.exchangeGroups;
            n.upperPlSharePct = stored.upperPlSharePct;
            n.upperBrokerageSharePct = stored.upperBrokerageSharePct;
            n.allowSquareOff = stored.allowSquareOff;
            n.squareOffTiming = stored.squareOffTiming;
            n.marketOpenTimeRestriction = stored.marketOpenTimeRestriction;
            n.specificTime = stored.specificTime;
            n.selectedTradeLimits = stored.selectedTradeLimits;
            n.brokerageViewMode = stored.brokerageViewMode;
            n.exchangeWiseBrk = stored.exchangeWiseBrk;
            n.symbolWiseBrk = stored.symbolWiseBrk;
            n.selectedBrokerageExchanges = stored.selectedBrokerageExchanges;
            n.selectedExchangeSettingRows = stored.selectedExchangeSettingRows;
            n.brokerageInput = stored.brokerageInput;
            n.symbolBrokerageData = stored.symbolBrokerageData;
            n.symbolLotBrokerageData = stored.symbolLotBrokerageData;
            n.selectedBrokerageSymbols = stored.selectedBrokerageSymbols;
            n.appliedBrokerageExchanges = stored.appliedBrokerageExchanges;
            n.appliedBrokerageSymbols = stored.appliedBrokerageSymbols;
            n.appliedBrokerageExchangesByViewMode = stored.appliedBrokerageExchangesByViewMode;
            n.appliedBrokerageSymbolsByViewMode = stored.appliedBrokerageSymbolsByViewMode;
            n.spreadSettingFiles = stored.spreadSettingFiles;
            n.importedSpreadExchanges = stored.importedSpreadExchanges;
            n.spreadSettingSymbols = stored.spreadSettingSymbols;
            n.importingSpreadExchange = stored.importingSpreadExchange;
            n.spreadImportSuccessMessage = stored.spreadImportSuccessMessage;
            n.masterBrokeragePct = stored.masterBrokeragePct;
            n.masterLotWise = stored.masterLotWise;
            n.brokeragePct = stored.brokeragePct;
            n.brokerLotWise = stored.brokerLotWise;
            n.brokerUserId = stored.brokerUserId;
            n.selectedBrokerFeeExchange = stored.selectedBrokerFeeExchange;
            n.selectedBrokerFeeExchanges = stored.selectedBrokerFeeExchanges;
            n.selectedBrokerFeeSymbols = stored.selectedBrokerFeeSymbols;
            n.brokerFeeExchangeData = stored.brokerFeeExchangeData;
            n.brokerFeeSymbolData = stored.brokerFeeSymbolData;
            n.appliedBrokerFeeExchanges = stored.appliedBrokerFeeExchanges;
            n.appliedBrokerFeeSymbols = stored.appliedBrokerFeeSymbols;
            n.brokerFeeViewModeByExchange = stored.brokerFeeViewModeByExchange;

            const bool creatingMaster = !stored.isEditMode && stored.userType == kMaster;
            // For a master being created, blank shares become "0", the value a new master starts
            // with, and others are trimmed: "" gives "0" and " 25 " gives "25". Other kinds keep
            // the stored text unchanged.
            const auto share = [&](const QString& text) {
                const QString trimmed = text.trimmed();
                return creatingMaster && trimmed.isEmpty() ? QStringLiteral("0") : creatingMaster ? trimmed : text;
            };
            n.plSharing = share(stored.plSharing);
            n.brokerageSharing = share(stored.brokerageSharing);
            // This field and parentUserId are copied even when the stored value is absent, and the
            // matching clear flags are passed to copyWith in that case, so base's value does not
            // stay.
            n.selectedBrokerageExchange = stored.selectedBrokerageExchange;
            n.parentUserId = stored.parentUserId;

            // Copies an optional only when the stored one is set, so an absent value leaves what
            // base has, such as a newly created draft id.
            const auto present = [](auto& into, const auto& from) {
                if (from)
                    into = from;
            };
            present(n.leverage, stored.leverage);
            present(n.selectedExchangeSetting, stored.selectedExchangeSetting);
            present(n.draftId, stored.draftId);
            present(n.currentDraftStep, stored.currentDraftStep);
            present(n.sessionActorProfileId, stored.sessionActorProfileId);
            present(n.parentRole, stored.parentRole);
            present(n.selectedServerId, stored.selectedServerId);
            present(n.sessionServerId, stored.sessionServerId);
            present(n.maxTradeSettingsLeverage, stored.maxTradeSettingsLeverage);
            present(n.selectedMaster, stored.selectedMaster);
            present(n.selectedServer, stored.selectedServer);

            // An empty stored catalogue says nothing and must not wipe one that was just loaded; a
            // filled one replaces base's.
            const auto filled = [](auto& into, const auto& from) {
                if (!from.isEmpty())
                    into = from;
            };
            filled(n.triggerSettings, stored.triggerSettings);
            filled(n.brokerageData, stored.brokerageData);
            filled(n.brokerageSymbolOptions, stored.brokerageSymbolOptions);
            filled(n.exchangeSettingTableData, stored.exchangeSettingTableData);
            filled(n.exchangeSettingOptions, stored.exchangeSettingOptions);
            filled(n.serverIdByName, stored.serverIdByName);
            filled(n.leverageOptions, stored.leverageOptions);
            filled(n.masterOptions, stored.masterOptions);
            filled(n.masterLabelsById, stored.masterLabelsById);
            filled(n.serverOptions, stored.serverOptions);
            filled(n.exchangeAllowItems, stored.exchangeAllowItems);
            filled(n.confirmedAllowedExchanges, stored.confirmedAllowedExchanges);
            filled(n.allAdminTriggerDefinitions, stored.allAdminTriggerDefinitions);
            filled(n.adminTriggerDefinitions, stored.adminTriggerDefinitions);
            filled(n.brokerOptions, stored.brokerOptions);
            filled(n.brokerLabelsById, stored.brokerLabelsById);

            // The input may have been stored in the middle of a request that no longer runs. Left
            // set, these flags would make onSubmitForm or onValidateDraft return at once.
            n.isSuccess = false;
            n.isSubmitting = false;
            n.isDraftLoading = false;
            n.isSavingSection = false;
            n.isValidatingDraft = false;
            n.importingSpreadExchange = stored.importingSpreadExchange;
        },
        (stored.selectedBrokerageExchange ? UserFormClear::none : UserFormClear::selectedBrokerageExchange) |
            (stored.parentUserId ? UserFormClear::none : UserFormClear::parentUserId));
}

} // namespace brakenvale
