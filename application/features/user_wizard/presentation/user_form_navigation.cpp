/*
 * Decides what Next, Previous and a direct jump do in the wizard, and sends its sections to the
 * server. Next walks a table of tests in order and runs the action of the first row that matches.
 * When a user is created, saveDraftSection sends a section to the server draft at once. When one
 * is edited, writeEditStep holds the writes in m_heldEdit until the last step and then sends them
 * one by one, the last step's own at the end. A refusal leaves the unwritten ones held, so a later
 * Next goes on from there.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_form_edit_checks.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_form_sharing_rules.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <tuple>

namespace brakenvale {

using namespace user_form;

namespace {

const QString kUserFormProfileSummary = QStringLiteral("Profile Summary");

// The kinds are passed by address, so the list holds pointers and no copies of the strings.
bool kindIn(const UserFormState& s, std::initializer_list<const QString*> kinds) {
    for (const QString* kind : kinds) {
        if (s.userType == *kind)
            return true;
    }
    return false;
}
// Steps are recognised by their exact title. A title changed elsewhere but not in these tests
// makes its row fail, and Next falls through to a later one, in the end to a plain advance that
// writes nothing.
bool titleIs(const UserFormState& s, const char* title) {
    return currentStepTitle(s) == QLatin1String(title);
}
bool isBrokerageTitle(const UserFormState& s) {
    return titleIs(s, "Brokerage Setting") || titleIs(s, "Brokerage Settings");
}
// Step indexes start at 0, so with 5 steps the last one is index 4.
bool isLastStep(const UserFormState& s) {
    return s.currentStep == s.totalSteps - 1;
}

// Rows 1 to 4: edit updates that come before the last-step row. A Master's Client edits its
// personal details, exchange allow, trade limits and triggers with the client requests.
bool nextEditsBrokerFees(const UserFormState& s) {
    return s.isEditMode && kindIn(s, {&kClient, &kMastersClient}) && titleIs(s, "Broker Settings");
}
bool nextEditsEquity(const UserFormState& s) {
    return s.isEditMode && titleIs(s, "Equity Setting") && kindIn(s, {&kMaster, &kClient, &kMastersClient});
}
bool nextEditsSpread(const UserFormState& s) {
    return s.isEditMode && s.userType == kMaster && titleIs(s, "Spread Setting");
}
bool nextEditsTriggers(const UserFormState& s) {
    return s.isEditMode && kindIn(s, {&kClient, &kMastersClient, &kMaster, &kAdmin}) && isTriggerStep(s);
}
// Rows 6 to 11: edit updates of the other steps.
bool nextEditsPersonalDetails(const UserFormState& s) {
    // The personal details are known by being step 0, not by a title.
    return s.isEditMode && kindIn(s, {&kClient, &kMastersClient, &kMaster, &kAdmin}) && s.currentStep == 0;
}
bool nextEditsProfitLossSharing(const UserFormState& s) {
    return s.isEditMode && s.userType == kMaster && titleIs(s, "Profit & Loss Sharing Details");
}
bool nextEditsExchangeAllow(const UserFormState& s) {
    return s.isEditMode && kindIn(s, {&kClient, &kMastersClient, &kMaster}) && titleIs(s, "Exchange Allow");
}
bool nextEditsExchangeSettings(const UserFormState& s) {
    return s.isEditMode && s.userType == kMaster && titleIs(s, "Exchange Setting");
}
bool nextEditsHighLowTradeLimit(const UserFormState& s) {
    return s.isEditMode && kindIn(s, {&kClient, &kMastersClient, &kMaster}) &&
           titleIs(s, "High Low Between Trade Limit");
}
bool nextEditsBrokerage(const UserFormState& s) {
    return s.isEditMode && isBrokerageTitle(s) && kindIn(s, {&kClient, &kMaster, &kMastersClient});
}
// Row 5: on the last step nothing is left to do, except for an edit whose last step is one
// that the update rows 6 to 11 write: it is written, then the edit is done.
bool nextStaysOnLastStep(const UserFormState& s) {
    if (!isLastStep(s))
        return false;
    // This repeats the tests of rows 6 to 11. A new edit row placed below row 5 has to be added
    // here too, or its section is not written when its step is the last.
    return !(nextEditsPersonalDetails(s) || nextEditsProfitLossSharing(s) || nextEditsExchangeAllow(s) ||
             nextEditsExchangeSettings(s) || nextEditsHighLowTradeLimit(s) || nextEditsBrokerage(s));
}
// Rows 12 to 19: saves into the server draft.
bool nextSavesPersonalDetails(const UserFormState& s) {
    return !s.isEditMode && isDraftKind(s.userType) && s.currentStep == 0;
}
bool nextSavesTriggers(const UserFormState& s) {
    return !s.isEditMode && isDraftKind(s.userType) && isTriggerStep(s);
}
bool nextSavesProfitLossSharing(const UserFormState& s) {
    return !s.isEditMode && s.userType == kMaster && titleIs(s, "Profit & Loss Sharing Details");
}
bool nextSavesExchangeAllow(const UserFormState& s) {
    // Unlike its edit counterpart, this test does not look at the user kind: create mode and the
    // title decide.
    return !s.isEditMode && titleIs(s, "Exchange Allow");
}
bool nextSavesExchangeSettings(const UserFormState& s) {
    return !s.isEditMode && s.userType == kMaster && titleIs(s, "Exchange Setting");
}
bool nextSavesHighLowTradeLimit(const UserFormState& s) {
    return !s.isEditMode && titleIs(s, "High Low Between Trade Limit");
}
bool nextSavesBrokerage(const UserFormState& s) {
    return !s.isEditMode && isBrokerageTitle(s) && kindIn(s, {&kMaster, &kClient, &kMastersClient});
}
bool nextSavesEquity(const UserFormState& s) {
    return !s.isEditMode && titleIs(s, "Equity Setting") && kindIn(s, {&kMaster, &kClient, &kMastersClient});
}
// Row 20: a Master's draft is validated on the step before its "Profile Summary".
bool nextValidatesBeforeSummary(const UserFormState& s) {
    if (!s.usesDraftApiFlow() || s.userType != kMaster)
        return false;
    const int summary = int(s.stepTitles.indexOf(kUserFormProfileSummary));
    // indexOf gives -1 when there is no summary, and a summary at 0 has no step before it; the
    // first test rules out both. With the summary at index 6 the row matches on step 5.
    return summary > 0 && summary == s.currentStep + 1;
}
// Matches any state, so the walk through the table always ends at a row with an action.
bool nextOtherwise(const UserFormState&) {
    return true;
}

} // namespace

// The order of the rows is part of the logic, because the first match wins: an edit whose last
// step shows the triggers matches row 4 and is written before row 5 could end the press. Tests
// further down rely on the earlier ones having failed. A new row also needs the count 21 raised,
// here and in the declaration.
const std::array<UserFormBloc::NextRow, 21>& UserFormBloc::nextStepTable() {
    static const std::array<NextRow, 21> table = {{
        {"edit broker fees", &nextEditsBrokerFees, &UserFormBloc::updateClientBrokerFees},
        {"edit equity", &nextEditsEquity, &UserFormBloc::updateEquity},
        {"edit spread", &nextEditsSpread, &UserFormBloc::updateSpread},
        {"edit triggers", &nextEditsTriggers, &UserFormBloc::updateTriggers},
        {"last step", &nextStaysOnLastStep, &UserFormBloc::stayOnLastStep},
        {"edit personal details", &nextEditsPersonalDetails, &UserFormBloc::updatePersonalDetails},
        {"edit profit and loss sharing", &nextEditsProfitLossSharing, &UserFormBloc::updateProfitLossSharing},
        {"edit exchange allow", &nextEditsExchangeAllow, &UserFormBloc::updateExchangeAllow},
        {"edit exchange settings", &nextEditsExchangeSettings, &UserFormBloc::updateExchangeSettings},
        {"edit high low trade limit", &nextEditsHighLowTradeLimit, &UserFormBloc::updateHighLowTradeLimit},
        {"edit brokerage", &nextEditsBrokerage, &UserFormBloc::updateBrokerage},
        {"save personal details", &nextSavesPersonalDetails, &UserFormBloc::savePersonalDetails},
        {"save triggers", &nextSavesTriggers, &UserFormBloc::saveTriggers},
        {"save profit and loss sharing", &nextSavesProfitLossSharing, &UserFormBloc::saveProfitLossSharing},
        {"save exchange allow", &nextSavesExchangeAllow, &UserFormBloc::saveExchangeAllow},
        {"save exchange settings", &nextSavesExchangeSettings, &UserFormBloc::saveExchangeSettings},
        {"save high low trade limit", &nextSavesHighLowTradeLimit, &UserFormBloc::saveHighLowTradeLimit},
        {"save brokerage", &nextSavesBrokerage, &UserFormBloc::saveBrokerage},
        {"save equity", &nextSavesEquity, &UserFormBloc::saveEquity},
        {"validate before summary", &nextValidatesBeforeSummary, &UserFormBloc::validateBeforeSummary},
        {"advance", &nextOtherwise, &UserFormBloc::advance},
    }};
    return table;
}

// Runs exactly one action per press. In edit mode the sections held earlier for this step are
// dropped first; without that, going back to step 2 and pressing Next again would queue its
// section twice and send it twice.
QCoro::Task<> UserFormBloc::onNextStep(NextStepEvent, UserFormEmitter emit) {
    // A second Next while a save runs would save twice and skip a step.
    if (isNavigationBusy(emit.state()))
        co_return;
    if (emit.state().error)
        emit(emit.state().copy());
    const UserFormState state = emit.state();
    // This Next checks and holds the step's sections anew.
    if (state.isEditMode)
        m_heldEdit.removeIf([&](const HeldEditSection& held) { return held.step == state.currentStep; });
    for (const NextRow& row : nextStepTable()) {
        if (row.test(state)) {
            co_await (this->*row.action)(emit);
            co_return;
        }
    }
}

// Goes back one step, or to the step the event names. A Master being created has its exchange
// sections written before it leaves them; other steps are left without a write.
QCoro::Task<> UserFormBloc::onPreviousStep(PreviousStepEvent event, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (isNavigationBusy(state))
        co_return;
    const int target = event.toStep.value_or(state.currentStep - 1);
    // Only a step behind the current one is accepted: from step 3 the default target is 2, while
    // from step 0 it is -1 and nothing happens.
    if (target < 0 || target >= state.currentStep)
        co_return;
    const bool persists = !state.isEditMode && state.userType == kMaster &&
                          (titleIs(state, "Exchange Allow") || titleIs(state, "Exchange Setting"));
    if (persists) {
        // This copy of the shared pointer keeps the handlers alive while the coroutine waits, even
        // if the member lets go of them.
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;
        const bool written = co_await handlers->persistExchangeSectionsBeforeLeave(*this, emit);
        // When the sections were not written, the user stays on the step.
        if (!emit.isActive() || !written)
            co_return;
    }
    emit.update([&](const UserFormState& s) {
        // The step may have changed during the wait, so the target is compared with the current
        // state once more; otherwise Previous could move the form forward.
        if (target >= s.currentStep)
            return s;
        return s.copyWith([&](UserFormState& n) { n.currentStep = target; });
    });
}

// Jumps in either direction to a valid index. Nothing is validated, written or held on the way,
// unlike with Next.
void UserFormBloc::onUpdateStep(const UpdateStepEvent& event, const UserFormEmitter& emit) {
    const UserFormState state = emit.state();
    if (isNavigationBusy(state) || event.stepIndex < 0 || event.stepIndex >= state.totalSteps)
        return;
    emit(state.copyWith([&](UserFormState& n) { n.currentStep = event.stepIndex; }));
}

// ---- section writes ----------------------------------------------------------------------

namespace {

// After a successful write: one step on, or, on an edit's last step, done.
void afterUserFormWrite(UserFormState& n) {
    // With 5 steps, index 3 moves on to 4. At index 4 an edit is marked as done, while a creation
    // stays at 4 through the min and is not marked.
    if (n.isEditMode && isLastStep(n))
        n.isSuccess = true;
    else
        n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
}

} // namespace

// Sends one section of a user being created. The result is true only when the server took it;
// false covers a lacking draft id, a refusal because of the parent limits, a failed call and an
// inactive emitter. With advance false the step stays where it is after a successful save.
QCoro::Task<bool> UserFormBloc::saveDraftSection(UserFormEmitter emit, const UserFormServices::DraftSectionSave& save,
                                                 bool advance) {
    // The parameter is a reference and the coroutine waits before it uses the service, so it keeps
    // its own copy: the caller's object may be gone by then.
    UserFormServices::DraftSectionSave service = save;
    // The section is saved from the form pressed in, after the parent's limits are read.
    const ActingForm::Weak form = emit.form();
    const std::optional<QString> draftId = emit.state().draftId;
    if (isBlank(draftId)) {
        emitError(emit, kDraftNotReady);
        co_return false;
    }
    const std::optional<QString> refused = co_await ensureParentConstraintsLoaded(emit);
    if (!emit.isActive())
        co_return false;
    if (refused) {
        emitError(emit, *refused);
        co_return false;
    }
    emit.update([](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isSavingSection = true; }); });
    // Taken after the wait for the parent limits, so the request carries what the form holds now
    // and not what it held at the press.
    const UserFormState state = emit.state();
    auto saving = ActingForm::sendFrom(form, [&] { return call<UserCreateDraft>(service, *draftId, state); });
    Result<UserCreateDraft> draft = co_await saving;
    if (!emit.isActive())
        co_return false;
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isSavingSection = false;
            // On failure the step and the draft step stay as they were, so the same section can be
            // sent again.
            if (draft.isFailure()) {
                n.error = failureText(draft.failure(), kSomethingWentWrong);
                return;
            }
            // The draft id stays the one the save was made for.
            n.currentDraftStep = draft.value().currentStep;
            // The parent's shares above the new user, as the server worked them out.
            if (draft.value().sectionPayload(u"personal_details"_qs))
                std::tie(n.upperPlSharePct, n.upperBrokerageSharePct) =
                    UserFormSharingRules::upperSharePercentsFromDraft(draft.value());
            if (advance)
                afterUserFormWrite(n);
        });
    });
    co_return draft.isOk();
}

// The edit counterpart of saveDraftSection. Before the last step a success only means that the
// write is held: the form moves on, and a refusal by the server can first show on the last step.
QCoro::Task<bool> UserFormBloc::updateUserSection(UserFormEmitter emit,
                                                  const UserFormServices::UserSectionUpdate& update, bool advance) {
    UserFormServices::UserSectionUpdate service = update;
    const std::optional<QString> userId = editProfileUserId(emit.state());
    if (!userId) {
        emitError(emit, kDraftNotReady);
        co_return false;
    }
    emit.update([](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isSavingSection = true; }); });
    Result<Unit> written = co_await writeEditSection(emit, *userId, service);
    if (!emit.isActive())
        co_return false;
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isSavingSection = false;
            if (written.isFailure())
                n.error = failureText(written.failure(), kSomethingWentWrong);
            else if (advance)
                afterUserFormWrite(n);
        });
    });
    co_return written.isOk();
}

QCoro::Task<Result<Unit>> UserFormBloc::writeEditSection(UserFormEmitter emit, QString userId,
                                                         UserFormServices::UserSectionUpdate update) {
    // The user id and the service are captured by value, since the write may run long after this
    // call has ended. The form state is read only when the write runs, so changes made after the
    // step was left are sent too.
    EditWrite write = [userId, update](UserFormEmitter e) { return call<Unit>(update, userId, e.state()); };
    co_return co_await writeEditStep(std::move(emit), std::move(write));
}

// Holds the write when more steps follow, otherwise sends the held ones and then this one. A held
// write returns the same success as a sent one, so callers can't tell them apart by the result.
QCoro::Task<Result<Unit>> UserFormBloc::writeEditStep(UserFormEmitter emit, EditWrite write) {
    const UserFormState state = emit.state();
    if (!isLastStep(state)) {
        // One step can add more than one write. The first step of a main master edited by an
        // administrator holds its rental seats and then its personal details, and they are sent in
        // that order.
        m_heldEdit.append({state.currentStep, std::move(write)});
        co_return Unit{};
    }
    // The held sections and this one go in one by one: what is known to be refused stops them
    // all before the first is written.
    if (const std::optional<QString> refused = UserFormEditChecks::refusalBeforeWriting(state))
        co_return ValidationFailure(*refused);
    // QPointer becomes null when the bloc is destroyed during a wait. After each wait it has to be
    // tested before a member is touched.
    QPointer<UserFormBloc> self(this);
    // The last section is written from the form pressed in, after the held ones.
    const ActingForm::Weak form = emit.form();
    // A held section that was refused ends the run here, so the last step's own write is not sent
    // after it.
    if (const std::optional<QString> refused = co_await writeHeldEditSections(emit, state.currentStep))
        co_return ServerFailure(*refused);
    if (!self || !emit.isActive())
        co_return UnknownFailure(QString());
    const int step = state.currentStep;
    auto writing = ActingForm::sendFrom(form, [&] { return write(emit); });
    Result<Unit> written = co_await writing;
    if (!self || !emit.isActive())
        co_return written;
    // The text names the steps saved so far, because the held sections written before this one
    // stay written.
    if (written.isFailure())
        co_return ServerFailure(
            editRefusal(failureText(written.failure(), kSomethingWentWrong), m_savedEditSteps, {step}));
    noteEditWrite();
    if (!m_savedEditSteps.contains(step))
        m_savedEditSteps.append(step);
    co_return written;
}

// Turns the optional text of saveAdminRentalQuota into a Result, so that the seats can be held and
// sent like any other edit write.
QCoro::Task<Result<Unit>> UserFormBloc::writeRentalSeats(UserFormEmitter emit) {
    const std::optional<QString> refused = co_await saveAdminRentalQuota(emit);
    if (refused)
        co_return ServerFailure(ApiErrorMessage::userFacing(*refused, kSomethingWentWrong));
    co_return Unit{};
}

// Sends the held writes from the front of the list and returns nullopt once it is empty, or the
// text of the first refusal. The pending step is the one whose own write would follow; it is
// passed so that a refusal can name it as not saved.
QCoro::Task<std::optional<QString>> UserFormBloc::writeHeldEditSections(UserFormEmitter emit,
                                                                        std::optional<int> pendingStep) {
    QPointer<UserFormBloc> self(this);
    // Every held section is written from the form pressed in, each after the one before.
    const ActingForm::Weak form = emit.form();
    const std::optional<QString> userId = editProfileUserId(emit.state());
    // These three describe a single run and start anew. m_savedEditSteps is not cleared, because
    // what an earlier run wrote is still saved.
    m_editRunWrites = 0;
    m_earlierEditSteps.clear();
    m_newEditSteps.clear();
    while (!m_heldEdit.isEmpty()) {
        if (!userId)
            co_return kDraftNotReady;
        // A copy and not a reference: the entry is taken off the list further down, while its step
        // is still needed after that.
        const HeldEditSection held = m_heldEdit.first();
        auto writing = ActingForm::sendFrom(form, [&] { return held.write(emit); });
        Result<Unit> written = co_await writing;
        // An empty text is still a value, so the caller stops instead of taking the held sections
        // for written.
        if (!self || !emit.isActive())
            co_return QString();
        if (written.isFailure()) {
            QList<int> unsaved;
            // The refused section is still at the front of the list, so its step is named along
            // with those waiting behind it. A step with two held sections is named once.
            for (const HeldEditSection& left : m_heldEdit)
                if (!unsaved.contains(left.step))
                    unsaved.append(left.step);
            if (pendingStep && !unsaved.contains(*pendingStep))
                unsaved.append(*pendingStep);
            co_return editRefusal(failureText(written.failure(), kSomethingWentWrong), m_savedEditSteps, unsaved);
        }
        // Taken off only after the server accepted it. A refusal therefore leaves this section and
        // the later ones for the next try, and those already written are not sent again.
        m_heldEdit.removeFirst();
        noteEditWrite();
        ++m_editRunWrites;
        QList<int>& told = ActingForm::answeredEarlierPress(form) ? m_earlierEditSteps : m_newEditSteps;
        if (!told.contains(held.step))
            told.append(held.step);
        // A step is saved once none of its sections waits any more.
        const bool stepDone = std::none_of(m_heldEdit.begin(), m_heldEdit.end(),
                                           [&](const HeldEditSection& left) { return left.step == held.step; });
        // When step 0 holds both seats and personal details, the seats alone don't make it saved:
        // the second entry still carries step 0, so it is added only after that one is written.
        if (stepDone && !m_savedEditSteps.contains(held.step))
            m_savedEditSteps.append(held.step);
    }
    co_return std::nullopt;
}

// Joins the server's words with the titles of the saved and unsaved steps. The words "Name taken"
// with Exchange Allow saved and Equity Setting refused give "Name taken. Saved: Exchange Allow.
// Not saved: Equity Setting."
QString UserFormBloc::editRefusal(const QString& serverWords, const QList<int>& savedSteps,
                                  const QList<int>& unsavedSteps) const {
    const QStringList& titles = state().stepTitles;
    const auto names = [&](const QList<int>& steps) {
        QStringList out;
        // An index without a title is left out, and a title shared by two steps is named once.
        for (const int step : steps)
            if (step >= 0 && step < titles.size() && !out.contains(titles.at(step)))
                out.append(titles.at(step));
        return out.join(QStringLiteral(", "));
    };
    QString text = serverWords.trimmed();
    const QString saved = names(savedSteps);
    const QString unsaved = names(unsavedSteps);
    // One step refused, nothing written before it: the server's words say it all.
    if (saved.isEmpty() && unsavedSteps.size() <= 1)
        return text.isEmpty() ? kSomethingWentWrong : text;
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    text += saved.isEmpty() ? QStringLiteral(" Nothing was saved.") : QStringLiteral(" Saved: %1.").arg(saved);
    if (!unsaved.isEmpty())
        text += QStringLiteral(" Not saved: %1.").arg(unsaved);
    // Without any words from the server the text begins with a space, which the trim removes.
    return text.trimmed();
}

// ---- the actions of the Next rows --------------------------------------------------------

#define BRAKENVALE_USER_FORM_TRADING_ACTION(member, step)                                                              \
    QCoro::Task<> UserFormBloc::member(UserFormEmitter emit) {                                                         \
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;                                                 \
        co_await handlers->saveStep(*this, UserFormTradingStep::step, std::move(emit));                                \
    }
// Each use defines one action that passes its step to saveStep, with a local shared pointer that
// keeps the handlers alive during the wait. The update and save actions of a section pass the same
// step value, so that value alone does not tell an edit from a creation.
BRAKENVALE_USER_FORM_TRADING_ACTION(updateClientBrokerFees, brokerFees)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateEquity, equity)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateSpread, spread)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateExchangeAllow, exchangeAllow)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateExchangeSettings, exchangeSettings)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateHighLowTradeLimit, highLowTradeLimit)
BRAKENVALE_USER_FORM_TRADING_ACTION(updateBrokerage, brokerage)
BRAKENVALE_USER_FORM_TRADING_ACTION(saveExchangeAllow, exchangeAllow)
BRAKENVALE_USER_FORM_TRADING_ACTION(saveExchangeSettings, exchangeSettings)
BRAKENVALE_USER_FORM_TRADING_ACTION(saveHighLowTradeLimit, highLowTradeLimit)
BRAKENVALE_USER_FORM_TRADING_ACTION(saveBrokerage, brokerage)
BRAKENVALE_USER_FORM_TRADING_ACTION(saveEquity, equity)
#undef BRAKENVALE_USER_FORM_TRADING_ACTION

QCoro::Task<> UserFormBloc::updateTriggers(UserFormEmitter emit) {
    co_await updateUserSection(emit, m_services.updateUserDetailsTriggerSettings, true);
}

// Row 5 needs an action, because onNextStep calls the matched one without testing it. Doing
// nothing ends the press; with no such row an edit would fall through to the ones below.
QCoro::Task<> UserFormBloc::stayOnLastStep(UserFormEmitter) {
    co_return;
}

// The order is fixed by what each part needs: the rental form and the parent limits must be there
// before the validation, and nothing is held or sent until that has passed. For a main master the
// seats then go ahead of the personal details.
QCoro::Task<> UserFormBloc::updatePersonalDetails(UserFormEmitter emit) {
    // The rental form decides what a Master's update carries: it is read first when still loading.
    if (emit.state().rentalQuota.loading) {
        co_await loadRentalQuota(emit);
        if (!emit.isActive())
            co_return;
    }
    if (!editProfileUserId(emit.state())) {
        emitError(emit, kDraftNotReady);
        co_return;
    }
    const std::optional<QString> refused = co_await ensureParentConstraintsLoaded(emit);
    if (!emit.isActive())
        co_return;
    // A refusal from the parent limits takes the place of the validation, so the user sees one
    // problem at a time.
    const std::optional<QString> problem =
        refused ? refused : UserFormPersonalDetails::validate(emit.state(), false, sessionIdentifiers());
    if (problem) {
        emitError(emit, *problem);
        co_return;
    }
    const QString kind = emit.state().userType;
    if (kind == kMaster) {
        // An administrator's edit of a main master writes its rental seats first; when they are
        // refused the personal details are not sent. Seats the form cannot send stop the step.
        const UserFormState& now = emit.state();
        if (now.rentalQuota.mode == RentalQuotaMode::adminMainMaster) {
            // Built here only to check it, although the write builds it again. On an earlier step
            // the write is merely held, and without this check a wrong entry would show up steps
            // later.
            const RentalQuotaRules::AdminUpdate seats = RentalQuotaRules::adminUpdateRequest(now.rentalQuota);
            if (!seats.request) {
                emitError(emit,
                          ApiErrorMessage::userFacing(seats.error.value_or(kSomethingWentWrong), kSomethingWentWrong));
                co_return;
            }
        }
        emit.update(
            [](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isSavingSection = true; }); });
        // Goes through writeEditStep before the personal details do, which gives the seats the
        // earlier place in the queue as well as on a last step that sends at once.
        const Result<Unit> seats =
            co_await writeEditStep(emit, [this](UserFormEmitter e) { return writeRentalSeats(std::move(e)); });
        if (!emit.isActive())
            co_return;
        if (seats.isFailure()) {
            // The flag was raised above and updateUserSection is not reached on this path, so the
            // failure has to end the saving here.
            emitFailed(emit, &UserFormState::isSavingSection, failureText(seats.failure(), kSomethingWentWrong));
            co_return;
        }
    }
    // Kinds other than Master and Admin share the third service. The reference points into
    // m_services, and updateUserSection copies it before it waits.
    const UserFormServices::UserSectionUpdate& update =
        kind == kMaster  ? m_services.updateUserDetailsMasterPersonalDetails
        : kind == kAdmin ? m_services.updateUserDetailsAdminPersonalDetails
                         : m_services.updateUserDetailsPersonalDetails;
    co_await updateUserSection(emit, update, true);
}

QCoro::Task<> UserFormBloc::updateProfitLossSharing(UserFormEmitter emit) {
    // Checked when the step is left, not when its write is sent, so wrong shares keep the user on
    // the step that shows them.
    if (const std::optional<QString> problem = UserFormSharingRules::validate(emit.state())) {
        emitError(emit, *problem);
        co_return;
    }
    co_await updateUserSection(emit, m_services.updateUserDetailsMasterProfitLossSharing, true);
}

// The create counterpart of updatePersonalDetails. It has no separate write for rental seats: the
// one request goes to the draft, by the service that fits the user kind.
QCoro::Task<> UserFormBloc::savePersonalDetails(UserFormEmitter emit) {
    const QString kind = emit.state().userType;
    const UserFormServices::DraftSectionSave& save = kind == kMaster ? m_services.saveUserCreateDraftPersonalDetails
                                                     : kind == kAdmin
                                                         ? m_services.saveAdminUserCreateDraftPersonalDetails
                                                         : m_services.saveClientUserCreateDraftPersonalDetails;
    // The rental form decides what the request carries: it is read first when still loading.
    if (emit.state().rentalQuota.loading) {
        co_await loadRentalQuota(emit);
        if (!emit.isActive())
            co_return;
    }
    // saveDraftSection asks for the limits too, but the validation below needs them earlier. Once
    // they are loaded, the second call returns without another read.
    const std::optional<QString> refused = co_await ensureParentConstraintsLoaded(emit);
    if (!emit.isActive())
        co_return;
    const std::optional<QString> problem =
        refused ? refused : UserFormPersonalDetails::validate(emit.state(), false, sessionIdentifiers());
    if (problem) {
        emitError(emit, *problem);
        co_return;
    }
    // An administrator's triggers follow its personal details.
    const bool saved = co_await saveDraftSection(emit, save, true);
    // Queued as an event and only after a successful save, so a refused save starts no load.
    if (saved && kind == kAdmin)
        safeAdd(LoadAdminTriggerDefinitionsEvent{UserRoles::apiRoleFor(kAdmin), false});
}

QCoro::Task<> UserFormBloc::saveTriggers(UserFormEmitter emit) {
    co_await saveDraftSection(emit, m_services.saveAdminUserCreateDraftTriggerSettings, true);
}

QCoro::Task<> UserFormBloc::saveProfitLossSharing(UserFormEmitter emit) {
    // Blank shares are sent as "0", and the form shows what was sent.
    if (std::optional<UserFormState> committed = UserFormSharingRules::commitCreateDefaults(emit.state()))
        emit(std::move(*committed));
    // Runs on the state after the defaults were put in, so a share left blank is judged as the "0"
    // that will be sent.
    if (const std::optional<QString> problem = UserFormSharingRules::validate(emit.state())) {
        emitError(emit, *problem);
        co_return;
    }
    co_await saveDraftSection(emit, m_services.saveUserCreateDraftProfitLossSharing, true);
}

QCoro::Task<> UserFormBloc::validateBeforeSummary(UserFormEmitter emit) {
    // A local of this coroutine, so the event lives until the awaited validation has ended.
    const ValidateDraftForPreviewEvent validate;
    co_await onValidateDraft(validate, emit);
}

// The plain step forward for steps that no earlier row claims. It writes nothing and, unlike
// afterUserFormWrite, does not mark an edit as done; on the last index the min keeps the step in
// range.
QCoro::Task<> UserFormBloc::advance(UserFormEmitter emit) {
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) { n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1); });
    });
    co_return;
}

} // namespace brakenvale
