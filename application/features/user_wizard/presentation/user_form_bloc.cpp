/*
 * Wires the events of the create-user and edit-user wizard to their handlers and supplies the
 * fallback behaviour of the trading steps. The constructor picks the starting state, settles on a
 * trading handler group and then registers the handlers. Events of the trading kinds are wrapped
 * in one variant and passed to that group, while the rest go to methods of the bloc. The handlers
 * here share the emitter's state: they test it first, may wait on a service, and emit only if the
 * emitter is still active after the wait. The small helpers answer questions about the parent, the
 * edited user and the session from that state and the service callbacks.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/user_form_parent_rules.h"

namespace brakenvale {

using namespace user_form;

// ---- the trading handlers' defaults --------------------------------------------------------

QCoro::Task<> UserFormTradingHandlers::handle(UserFormBloc&, UserFormEvent, UserFormEmitter) {
    co_return;
}

// The step is held at the last index: with `totalSteps` 5, step 3 becomes 4 and step 4 stays 4.
// This needs a `totalSteps` of at least 1. The sum is made inside the update, from the state
// current at that moment.
QCoro::Task<> UserFormTradingHandlers::saveStep(UserFormBloc&, UserFormTradingStep, UserFormEmitter emit) {
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) { n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1); });
    });
    co_return;
}

// Answers true because there is nothing to write here, so leaving the step is not refused.
QCoro::Task<bool> UserFormTradingHandlers::persistExchangeSectionsBeforeLeave(UserFormBloc&, UserFormEmitter) {
    co_return true;
}

QCoro::Task<bool> UserFormTradingHandlers::saveClientBrokerSections(UserFormBloc&, UserFormEmitter) {
    co_return true;
}

QCoro::Task<> UserFormTradingHandlers::loadExchangeSettingOptions(UserFormBloc&, UserFormEmitter) {
    co_return;
}

// Hands back the copy being built unchanged, so a caller can use the result without asking which
// group is installed.
UserFormState UserFormTradingHandlers::applyEditSections(const UserFormState& state, const UserDetailsForEdit&) {
    return state;
}

// ---- construction ------------------------------------------------------------------------

namespace {

// A restored state is used when the services carry a source and that source yields one; in either
// other case the wizard starts from an empty state.
UserFormState userFormInitialState(const UserFormServices& services) {
    if (services.restoredState) {
        if (std::optional<UserFormState> restored = services.restoredState->take())
            return std::move(*restored);
    }
    return UserFormState{};
}

} // namespace

// The order matters: the base class is initialised first and reads `services` for the starting
// state, and only then is `services` moved into the member. A null `trading` is replaced by the
// default group, so `trading()` can dereference the pointer without a check.
UserFormBloc::UserFormBloc(UserFormServices services, std::shared_ptr<UserFormTradingHandlers> trading, QObject* parent)
    : UserFormBlocBase(userFormInitialState(services), parent), m_services(std::move(services)),
      m_trading(trading ? std::move(trading) : std::make_shared<UserFormTradingHandlers>()) {
    registerHandlers();
}

UserFormBloc::~UserFormBloc() = default;

// Must run before the first event is added, which is why the constructor calls it.
void UserFormBloc::registerHandlers() {
    // Frame, start, restore, catalogues.
    on<InitializeFormEvent>(
        [this](InitializeFormEvent e, UserFormEmitter emit) { return onInitializeForm(std::move(e), emit); });
    on<RestoreOfflineCreateUserDraftEvent>([this](RestoreOfflineCreateUserDraftEvent e, UserFormEmitter emit) {
        return onRestoreOfflineDraft(std::move(e), emit);
    });
    on<LoadParentConstraintsEvent>(
        [this](LoadParentConstraintsEvent, UserFormEmitter emit) { return loadParentConstraints(emit); });
    on<LoadFormDataEvent>([this](LoadFormDataEvent, UserFormEmitter emit) { return loadFormData(emit); });
    on<LoadMasterOptionsEvent>(
        [this](LoadMasterOptionsEvent, UserFormEmitter emit) { return loadMasterOptions(emit, true); });
    on<LoadAdminTriggerDefinitionsEvent>([this](LoadAdminTriggerDefinitionsEvent e, UserFormEmitter emit) {
        return onLoadTriggerDefinitions(std::move(e), emit);
    });
    on<LoadBrokerOptionsEvent>(
        [this](LoadBrokerOptionsEvent e, UserFormEmitter emit) { return onLoadBrokerOptions(e, emit); });
    // This handler returns no task, so it runs to its end with no wait at which another handler
    // could interleave.
    on<UpdateFormFieldEvent>([this](UpdateFormFieldEvent e, UserFormEmitter emit) { onUpdateFormField(e, emit); });
    on<SelectCreateUserServerEvent>(
        [this](SelectCreateUserServerEvent e, UserFormEmitter emit) { onSelectServer(e, emit); });
    on<UpdateTriggerSettingEvent>(
        [this](UpdateTriggerSettingEvent e, UserFormEmitter emit) { onUpdateTriggerSetting(e, emit); });
    on<SaveEditTriggerSettingsEvent>(
        [this](SaveEditTriggerSettingsEvent e, UserFormEmitter emit) { return onSaveEditTriggerSettings(e, emit); });

    // Navigation.
    on<NextStepEvent>([this](NextStepEvent e, UserFormEmitter emit) { return onNextStep(e, emit); });
    on<PreviousStepEvent>([this](PreviousStepEvent e, UserFormEmitter emit) { return onPreviousStep(e, emit); });
    on<UpdateStepEvent>([this](UpdateStepEvent e, UserFormEmitter emit) { onUpdateStep(e, emit); });

    // Validation, submission, errors, reset.
    on<ValidateDraftForPreviewEvent>(
        [this](ValidateDraftForPreviewEvent e, UserFormEmitter emit) { return onValidateDraft(e, emit); });
    on<SubmitFormEvent>([this](SubmitFormEvent e, UserFormEmitter emit) { return onSubmitForm(e, emit); });
    on<ResetFormEvent>([this](ResetFormEvent e, UserFormEmitter emit) { return onReset(e, emit); });
    on<ClearUserFormErrorEvent>([this](ClearUserFormErrorEvent e, UserFormEmitter emit) { onClearError(e, emit); });
    on<ShowUserFormErrorEvent>([this](ShowUserFormErrorEvent e, UserFormEmitter emit) { onShowError(e, emit); });

    // The trading-settings kinds, all to their one handler group. The handler group is held
    // by the running handler, so it outlives a wait even when the holder goes.
#define BRAKENVALE_ROUTE_USER_FORM_TRADING(E)                                                                          \
    on<E>([this](E e, UserFormEmitter emit) -> QCoro::Task<> {                                                         \
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;                                                 \
        UserFormEvent event(std::move(e));                                                                             \
        co_await handlers->handle(*this, std::move(event), std::move(emit));                                           \
    });
    // The list macro applies the route to the trading event types it names. Wrapping the concrete
    // event in `UserFormEvent` lets one virtual `handle` take them all, so a type added to the
    // list needs no registration of its own.
    BRAKENVALE_USER_FORM_TRADING_EVENTS(BRAKENVALE_ROUTE_USER_FORM_TRADING)
#undef BRAKENVALE_ROUTE_USER_FORM_TRADING
}

// ---- shared operations -------------------------------------------------------------------

void UserFormBloc::emitError(const UserFormEmitter& emit, const QString& message) const {
    const QString text = ApiErrorMessage::userFacing(message);
    emit.update([&](const UserFormState& s) { return s.copyWith([&](UserFormState& n) { n.error = text; }); });
}

// Suits code that resumes after a wait, when the holder may have been closed meanwhile; the event
// is then dropped silently.
void UserFormBloc::safeAdd(UserFormEvent event) {
    if (!isClosed())
        add(std::move(event));
}

std::optional<QString> UserFormBloc::editProfileUserId(const UserFormState& state) {
    if (!state.userData)
        return std::nullopt;
    for (const char* key : {"profile_id", "profile_user_id", "id"}) {
        // Trimming comes before the test, so a missing or blank entry falls through to the next
        // key: a "profile_id" of "  " with an "id" of " 42 " gives "42".
        const QString text = state.userData->value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool UserFormBloc::createsDraftOnInitialize(const QString& userType) {
    return isDraftKind(userType);
}

QSet<QString> UserFormBloc::sessionIdentifiers() const {
    // The callback is optional; without it the parent rules work with an empty set. The ids are
    // asked for again on every call, not kept.
    return m_services.sessionIdentifiers ? m_services.sessionIdentifiers() : QSet<QString>();
}

std::optional<QString> UserFormBloc::parentProfileUserId(const UserFormState& state) const {
    return UserFormParentRules::parentProfileUserId(state, sessionIdentifiers());
}

bool UserFormBloc::shouldLoadParentConstraints(const UserFormState& state) const {
    return UserFormParentRules::shouldLoadParentPersonalConstraints(state, sessionIdentifiers());
}

// ---- frame handlers ------------------------------------------------------------------------

void UserFormBloc::onClearError(const ClearUserFormErrorEvent&, const UserFormEmitter& emit) {
    // Clearing rests on `copy()` not carrying `error` over. Without an error nothing is emitted,
    // which spares listeners a needless change.
    if (emit.state().error)
        emit(emit.state().copy());
}

void UserFormBloc::onShowError(const ShowUserFormErrorEvent& event, const UserFormEmitter& emit) {
    emitError(emit, event.message);
}

QCoro::Task<> UserFormBloc::onReset(ResetFormEvent, UserFormEmitter emit) {
    // The draft id is copied before the wait, because the cache is cleared by that id and the
    // empty state emitted at the end no longer has it.
    const std::optional<QString> draftId = emit.state().draftId;
    if (!isBlank(draftId) && m_services.clearUserFormExchangeCache) {
        co_await m_services.clearUserFormExchangeCache(*draftId);
        if (!emit.isActive())
            co_return;
    }
    emit(UserFormState{});
}

QCoro::Task<> UserFormBloc::onSaveEditTriggerSettings(SaveEditTriggerSettingsEvent, UserFormEmitter emit) {
    if (!emit.state().isEditMode || isNavigationBusy(emit.state()))
        co_return;
    // `true` asks for the same step forward as Next once the section is written.
    co_await updateUserSection(emit, m_services.updateUserDetailsTriggerSettings, true);
}

QCoro::Task<> UserFormBloc::onLoadTriggerDefinitions(LoadAdminTriggerDefinitionsEvent event, UserFormEmitter emit) {
    // An empty list counts as not loaded, so a load that brought nothing is tried again on the
    // next request even without `force`.
    if (!event.force && !emit.state().allAdminTriggerDefinitions.isEmpty())
        co_return;
    co_await loadTriggerDefinitions(emit, event.role);
}

QCoro::Task<> UserFormBloc::onLoadBrokerOptions(LoadBrokerOptionsEvent, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // The flag is emitted below with no wait in between, so a second request that arrives during a
    // load stops here.
    if (!isClientKind(state.userType) || state.isLoadingBrokers)
        co_return;
    const QString loadFailed = QStringLiteral("Failed to load brokers. Please try again.");
    const QString parentId = parentProfileUserId(state).value_or(QString()).trimmed();
    if (parentId.isEmpty() || parentId == u"0") {
        // Without a usable parent the earlier options are dropped along with their labels, so that
        // no brokers of a previous parent stay on offer.
        emit(state.copyWith([&](UserFormState& n) {
            n.isLoadingBrokers = false;
            n.brokerOptions.clear();
            n.brokerLabelsById = TextMap();
            n.error = loadFailed;
        }));
        co_return;
    }
    emit(state.copyWith([](UserFormState& n) { n.isLoadingBrokers = true; }));
    Result<QList<UserFormBrokerOption>> brokers =
        co_await call<QList<UserFormBrokerOption>>(m_services.getBrokers, parentId);
    if (!emit.isActive())
        co_return;
    // Builds on the state current after the wait, not on `state` read before it, so input made
    // during the load is kept.
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isLoadingBrokers = false;
            // A failure ends the loading but leaves the options and labels loaded earlier in
            // place.
            if (brokers.isFailure()) {
                n.error = failureText(brokers.failure(), loadFailed);
                return;
            }
            n.brokerOptions.clear();
            n.brokerLabelsById = TextMap();
            // The first page of 50 brokers is offered.
            for (const UserFormBrokerOption& broker : brokers.value().mid(0, 50)) {
                const QString id = broker.id.trimmed();
                // Blank ids are skipped after the cut to 50, so they use up places: 60 brokers
                // with 2 blank ids among the first 50 give 48 options.
                if (id.isEmpty())
                    continue;
                n.brokerOptions.append(id);
                n.brokerLabelsById.insert(id, broker.label);
            }
        });
    });
}

} // namespace brakenvale
