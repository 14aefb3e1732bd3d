#pragma once

#include "core/state/bloc.h"
#include "features/user_wizard/presentation/user_form_events.h"
#include "features/user_wizard/presentation/user_form_services.h"

#include <array>
#include <memory>
#include <optional>

namespace brakenvale {

class UserFormBloc;

namespace user_form_detail {
template <class Variant>
struct BlocOver;
template <class... Events>
struct BlocOver<std::variant<Events...>> {
    using type = Bloc<UserFormState, Events...>;
};
} // namespace user_form_detail

using UserFormBlocBase = user_form_detail::BlocOver<UserFormEvent>::type;
using UserFormEmitter = Emitter<UserFormState>;

// The wizard steps whose sections the trading-settings handlers write.
enum class UserFormTradingStep {
    exchangeAllow,
    exchangeSettings,
    highLowTradeLimit,
    brokerage,
    equity,
    spread,
    brokerFees,
};

// The handler group of the exchange allow, exchange settings, trade limit, brokerage, equity,
// spread and broker-fee steps. The holder routes their events and step saves here. A handler
// that waits checks `emit.isActive()` after every wait before it touches `bloc` again.
// The defaults change nothing, except that Next on such a step moves one step on.
class UserFormTradingHandlers {
public:
    virtual ~UserFormTradingHandlers() = default;
    virtual QCoro::Task<> handle(UserFormBloc& bloc, UserFormEvent event, UserFormEmitter emit);
    // Next on the step: saves (creating) or updates (editing) its section, then advances.
    virtual QCoro::Task<> saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit);
    // Back from a Master's exchange steps while creating: true when both sections are written.
    virtual QCoro::Task<bool> persistExchangeSectionsBeforeLeave(UserFormBloc& bloc, UserFormEmitter emit);
    // Before a client's validation: the client broker-fee sections; true when saved.
    virtual QCoro::Task<bool> saveClientBrokerSections(UserFormBloc& bloc, UserFormEmitter emit);
    // At start and restore of a Master: the exchange-setting options.
    virtual QCoro::Task<> loadExchangeSettingOptions(UserFormBloc& bloc, UserFormEmitter emit);
    // Edit load: the user's trading sections applied to the copy being built.
    virtual UserFormState applyEditSections(const UserFormState& state, const UserDetailsForEdit& details);
};

// The state holder of one create-user or edit-user wizard. A new one per wizard; its owner
// closes it when the wizard is done. Handlers run concurrently and interleave at their waits,
// each reading the state current after a wait; once closed, nothing more is emitted.
class UserFormBloc : public UserFormBlocBase {
    Q_OBJECT
public:
    explicit UserFormBloc(UserFormServices services, std::shared_ptr<UserFormTradingHandlers> trading = nullptr,
                          QObject* parent = nullptr);
    ~UserFormBloc() override;

    const UserFormServices& services() const { return m_services; }

    // Shared operations the handler groups use.
    // The current state with `error` set to the display form of `message`.
    void emitError(const UserFormEmitter& emit, const QString& message) const;
    // Null when a save may rely on the parent's limits, else the message that refuses it.
    QCoro::Task<std::optional<QString>> ensureParentConstraintsLoaded(UserFormEmitter emit);
    // Adds an event while the holder is open.
    void safeAdd(UserFormEvent event);

    // An edit saves whole or not at all: each step's sections are checked on its Next and held,
    // and written together, in the order of their steps, once the last step is checked. The
    // write of one section of the current step's Next: held before the last step; on the last
    // step, written after everything held. A refusal says which steps were saved and which not.
    QCoro::Task<Result<Unit>> writeEditSection(UserFormEmitter emit, QString userId,
                                               UserFormServices::UserSectionUpdate update);
    // The same for any write of the step (the rental seats ahead of a main master's details).
    using EditWrite = std::function<QCoro::Task<Result<Unit>>(UserFormEmitter)>;
    QCoro::Task<Result<Unit>> writeEditStep(UserFormEmitter emit, EditWrite write);
    // Writes what is held; none when all of it went, else the message for the person, which
    // counts `pendingStep` (the last step, when it writes too) among the steps not saved.
    QCoro::Task<std::optional<QString>> writeHeldEditSections(UserFormEmitter emit,
                                                              std::optional<int> pendingStep = std::nullopt);
    bool holdsEditSections() const { return !m_heldEdit.isEmpty(); }
    // Whether this edit has stored anything of the user yet (a step's section, the rental seats,
    // an imported spread file), a write that a later refusal stopped short included.
    bool editWroteSomething() const { return m_editWrote; }
    void noteEditWrite() { m_editWrote = true; }

    // The id of the user being edited: the first non-blank "profile_id", "profile_user_id", "id".
    static std::optional<QString> editProfileUserId(const UserFormState& state);
    // The signed-in user's stored ids, as the services give them.
    QSet<QString> sessionIdentifiers() const;
    // The parent whose limits bound the new user; none when blank or "0".
    std::optional<QString> parentProfileUserId(const UserFormState& state) const;
    bool shouldLoadParentConstraints(const UserFormState& state) const;
    static bool createsDraftOnInitialize(const QString& userType);
    // The stored input laid over `base`: what a restore keeps of a stored wizard.
    static UserFormState withOfflineUserInput(const UserFormState& base, const UserFormState& stored);

    // The loaders of the start, the restore and the edit load.
    QCoro::Task<> loadLeverageOptions(UserFormEmitter emit);
    QCoro::Task<> loadMasterOptions(UserFormEmitter emit, bool force);
    QCoro::Task<> loadFormData(UserFormEmitter emit);
    QCoro::Task<> loadParentConstraints(UserFormEmitter emit);
    QCoro::Task<> loadTriggerDefinitions(UserFormEmitter emit, QString role);
    QCoro::Task<> loadRentalQuota(UserFormEmitter emit);
    // An administrator's edit of a main master: its rental seats written back, then the form
    // rebuilt from the server's quota. Null when written or nothing is to be written, else the
    // message that stops the personal details' update.
    QCoro::Task<std::optional<QString>> saveAdminRentalQuota(UserFormEmitter emit);
    // The rental form for `state` from the quotas it needs read; none once closed.
    QCoro::Task<std::optional<RentalQuotaForm>> readRentalQuotaForm(UserFormEmitter emit, UserFormState state,
                                                                    std::optional<QString> editedParentRole);

    // The Next dispatch: rows of (test, action), walked top-down; the first row whose test
    // holds runs its action.
    struct NextRow {
        const char* name;
        bool (*test)(const UserFormState&);
        QCoro::Task<> (UserFormBloc::*action)(UserFormEmitter);
    };
    static const std::array<NextRow, 21>& nextStepTable();

private:
    void registerHandlers();
    UserFormTradingHandlers& trading() const { return *m_trading; }

    // Frame.
    void onClearError(const ClearUserFormErrorEvent&, const UserFormEmitter& emit);
    void onShowError(const ShowUserFormErrorEvent& event, const UserFormEmitter& emit);
    QCoro::Task<> onReset(ResetFormEvent, UserFormEmitter emit);
    void onUpdateFormField(const UpdateFormFieldEvent& event, const UserFormEmitter& emit);
    void onSelectServer(const SelectCreateUserServerEvent& event, const UserFormEmitter& emit);
    void onUpdateTriggerSetting(const UpdateTriggerSettingEvent& event, const UserFormEmitter& emit);
    QCoro::Task<> onSaveEditTriggerSettings(SaveEditTriggerSettingsEvent, UserFormEmitter emit);
    QCoro::Task<> onLoadTriggerDefinitions(LoadAdminTriggerDefinitionsEvent event, UserFormEmitter emit);
    QCoro::Task<> onLoadBrokerOptions(LoadBrokerOptionsEvent, UserFormEmitter emit);

    // Start and restore.
    QCoro::Task<> onInitializeForm(InitializeFormEvent event, UserFormEmitter emit);
    QCoro::Task<> onRestoreOfflineDraft(RestoreOfflineCreateUserDraftEvent event, UserFormEmitter emit);
    QCoro::Task<bool> createDraft(UserFormEmitter emit, const QString& userType, bool reportFailure);
    void requestParentExchangeAllow();

    // Navigation.
    QCoro::Task<> onNextStep(NextStepEvent, UserFormEmitter emit);
    QCoro::Task<> onPreviousStep(PreviousStepEvent, UserFormEmitter emit);
    void onUpdateStep(const UpdateStepEvent& event, const UserFormEmitter& emit);

    // Next actions.
    QCoro::Task<> updateClientBrokerFees(UserFormEmitter emit);
    QCoro::Task<> updateEquity(UserFormEmitter emit);
    QCoro::Task<> updateSpread(UserFormEmitter emit);
    QCoro::Task<> updateTriggers(UserFormEmitter emit);
    QCoro::Task<> stayOnLastStep(UserFormEmitter emit);
    QCoro::Task<> updatePersonalDetails(UserFormEmitter emit);
    QCoro::Task<> updateProfitLossSharing(UserFormEmitter emit);
    QCoro::Task<> updateExchangeAllow(UserFormEmitter emit);
    QCoro::Task<> updateExchangeSettings(UserFormEmitter emit);
    QCoro::Task<> updateHighLowTradeLimit(UserFormEmitter emit);
    QCoro::Task<> updateBrokerage(UserFormEmitter emit);
    QCoro::Task<> savePersonalDetails(UserFormEmitter emit);
    QCoro::Task<> saveTriggers(UserFormEmitter emit);
    QCoro::Task<> saveProfitLossSharing(UserFormEmitter emit);
    QCoro::Task<> saveExchangeAllow(UserFormEmitter emit);
    QCoro::Task<> saveExchangeSettings(UserFormEmitter emit);
    QCoro::Task<> saveHighLowTradeLimit(UserFormEmitter emit);
    QCoro::Task<> saveBrokerage(UserFormEmitter emit);
    QCoro::Task<> saveEquity(UserFormEmitter emit);
    QCoro::Task<> validateBeforeSummary(UserFormEmitter emit);
    QCoro::Task<> advance(UserFormEmitter emit);

    // Section writes shared by the actions; true when written. `advance` moves one step on
    // afterwards (an edit on its last step reports success instead).
    QCoro::Task<bool> saveDraftSection(UserFormEmitter emit, const UserFormServices::DraftSectionSave& save,
                                       bool advance);
    QCoro::Task<bool> updateUserSection(UserFormEmitter emit, const UserFormServices::UserSectionUpdate& update,
                                        bool advance);

    // Validation and submission.
    QCoro::Task<> onValidateDraft(ValidateDraftForPreviewEvent, UserFormEmitter emit);
    QCoro::Task<> onSubmitForm(SubmitFormEvent, UserFormEmitter emit);
    // Null when nothing had to be done or it was done, else the message.
    QCoro::Task<std::optional<QString>> enableCreatedMainMasterRental(UserFormEmitter emit, QString profileId);

    // Edit load.
    QCoro::Task<> loadEditUserDetails(UserFormEmitter emit);

    // What a step's refusal names: the titles of the steps saved and of those not saved.
    QString editRefusal(const QString& serverWords, const QList<int>& savedSteps, const QList<int>& unsavedSteps) const;

    UserFormServices m_services;
    std::shared_ptr<UserFormTradingHandlers> m_trading;
    struct HeldEditSection {
        int step = 0;
        EditWrite write{};
    };
    // The rental seats of an administrator's main master, written; the refusal as a failure.
    QCoro::Task<Result<Unit>> writeRentalSeats(UserFormEmitter emit);
    // The sections of an edit's steps left by Next, in the order they were checked.
    QList<HeldEditSection> m_heldEdit;
    // The steps an edit has written so far, for what a later refusal says.
    QList<int> m_savedEditSteps;
    // The latest run of the held writes: how many went, and the steps whose every write was
    // answered for an earlier press (`m_newEditSteps`: those with a write answered as new).
    int m_editRunWrites = 0;
    QList<int> m_earlierEditSteps;
    QList<int> m_newEditSteps;
    bool m_editWrote = false;
    // The last parent-limits and master-list loads; a reply of an earlier one is dropped.
    quint64 m_parentLimitsLoad = 0;
    quint64 m_masterListLoad = 0;
};

} // namespace brakenvale
