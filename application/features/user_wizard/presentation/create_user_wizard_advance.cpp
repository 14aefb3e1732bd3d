/*
 * Decides what the wizard's primary button does, how it reads and when it can be pressed, and
 * carries a press through. `onPrimary` notes whether the next step lies on the same page, then
 * `dispatch` sends the events for the kind of action. Each new state goes to `onTransition`, which
 * schedules a second dispatch when the page continues, and then to `settlePrimaryLock`, which
 * releases the lock taken on a brokerage step. That order matters, because the follow-up flag set
 * by the first keeps the second from unlocking too early.
 */
#include "features/user_wizard/presentation/create_user_wizard_advance.h"

#include "features/user_wizard/presentation/create_user_wizard_pages.h"

#include <QTimer>

namespace brakenvale {

namespace {

// Steps count from zero, so with six steps the last is step 5.
bool advanceIsLastStep(const UserFormState& state) {
    return state.currentStep == state.totalSteps - 1;
}

std::optional<QString> advancePageTitleOf(const QStringList& titles, int step) {
    const std::optional<CreateUserWizardPage> page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(titles), step);
    return page ? std::optional<QString>(page->title) : std::nullopt;
}

} // namespace

CreateUserWizardAdvance::CreateUserWizardAdvance(CreateUserWizardAdvanceHooks hooks) : m_hooks(std::move(hooks)) {}

// A follow-up already handed to the frame hook or the timer can outlive this object; the flag
// tells it to leave before it touches a member.
CreateUserWizardAdvance::~CreateUserWizardAdvance() {
    *m_alive = false;
}

CreateUserWizardActionKind CreateUserWizardAdvance::kindOf(const UserFormState& state) {
    using Kind = CreateUserWizardActionKind;
    // Tested before the step's position, so a master's summary page submits wherever it stands
    // among the steps.
    if (state.userType == QLatin1String("Master") && currentStepTitle(state) == QLatin1String("Profile Summary"))
        return Kind::submit;
    if (!advanceIsLastStep(state))
        return Kind::next;
    if (!state.isEditMode)
        return state.usesDraftApiFlow() ? Kind::validatePreview : Kind::showSummaryDialog;
    if (state.userType == QLatin1String("Admin"))
        return Kind::saveEditTriggers;
    // On the last step of an edit, kinds other than admin still send the plain next event.
    return Kind::next;
}

QString CreateUserWizardAdvance::labelOf(const UserFormState& state, bool reviewOpen) {
    if (reviewOpen || kindOf(state) == CreateUserWizardActionKind::submit)
        return QStringLiteral("Submit");
    if (!state.isEditMode)
        return QStringLiteral("Next  \u2192");
    // An edit's last page saves everything held: its button says so from the page's first
    // section, not only once the page's last section is reached.
    const std::optional<CreateUserWizardPage> page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(state.stepTitles), state.currentStep);
    // A page counts as last when its final section is the final step. With six steps and a page
    // over steps 3 to 5, the button reads "Save" or "Update" from step 3 on.
    if (!advanceIsLastStep(state) && !(page && page->lastStepIndex >= state.totalSteps - 1))
        return QStringLiteral("Next  \u2192");
    return state.userType == QLatin1String("Admin") ? QStringLiteral("Update") : QStringLiteral("Save");
}

bool CreateUserWizardAdvance::canTap(const UserFormState& state, bool reviewOpen, bool requirementsAllow) {
    if (isNavigationBusy(state))
        return false;
    // With the review open, the step's own checks and `requirementsAllow` no longer count; only a
    // submission under way blocks the press.
    if (reviewOpen)
        return !state.isSubmitting;
    if (!canProceedToNextStep(state))
        return false;
    // A master's summary can be submitted only once the draft preview is there.
    if (kindOf(state) == CreateUserWizardActionKind::submit && !state.draftPreview)
        return false;
    return requirementsAllow;
}

// True when a press should carry on by itself: the action is a plain next, the page has a later
// step, and that step's title is one of the page's sections. Kinds that submit, validate or save
// end the run.
bool CreateUserWizardAdvance::continuesOnSamePage(const UserFormState& state) {
    if (kindOf(state) != CreateUserWizardActionKind::next)
        return false;
    const std::optional<CreateUserWizardPage> page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(state.stepTitles), state.currentStep);
    if (!page || state.currentStep >= page->lastStepIndex)
        return false;
    const int next = state.currentStep + 1;
    if (next >= state.stepTitles.size())
        return false;
    return page->sectionTitles.contains(state.stepTitles[next]);
}

// Looks for the moment validation ends, not for a finished preview as such, so later states that
// still hold the preview don't open the review again.
bool CreateUserWizardAdvance::shouldOpenInlineReview(const UserFormState& previous, const UserFormState& state) {
    return !state.isEditMode && state.userType != QLatin1String("Master") && previous.isValidatingDraft &&
           !state.isValidatingDraft && state.draftPreview.has_value() && !state.error.has_value();
}

bool CreateUserWizardAdvance::isBrokerageStep(const UserFormState& state) {
    const QString title = currentStepTitle(state);
    return title == QLatin1String("Brokerage Setting") || title == QLatin1String("Brokerage Settings");
}

void CreateUserWizardAdvance::onPrimary(const UserFormState& state) {
    if (m_primaryLocked)
        return;
    // Each accepted press starts afresh; what an earlier press left pending must not steer this
    // one.
    m_pendingSamePage = false;
    m_autoDispatching = false;
    m_originStep.reset();
    if (continuesOnSamePage(state)) {
        m_pendingSamePage = true;
        m_originStep = state.currentStep;
    }
    // Locked before the events go out, so a state that arrives while they are being sent already
    // finds the lock in place.
    if (isBrokerageStep(state))
        setPrimaryLocked(true);
    dispatch(state);
}

void CreateUserWizardAdvance::dispatch(const UserFormState& state) {
    if (m_hooks.closeDropdowns)
        m_hooks.closeDropdowns();
    switch (kindOf(state)) {
    case CreateUserWizardActionKind::next:
        // The old error is cleared first, because `onTransition` takes an error in the state as
        // the end of the follow-up.
        send(ClearUserFormErrorEvent{});
        send(NextStepEvent{});
        break;
    case CreateUserWizardActionKind::submit:
        send(SubmitFormEvent{});
        break;
    case CreateUserWizardActionKind::validatePreview:
        send(ClearUserFormErrorEvent{});
        send(ValidateDraftForPreviewEvent{});
        break;
    case CreateUserWizardActionKind::saveEditTriggers:
        send(ClearUserFormErrorEvent{});
        send(SaveEditTriggerSettingsEvent{});
        break;
    case CreateUserWizardActionKind::showSummaryDialog:
        if (m_hooks.showSummaryDialog)
            m_hooks.showSummaryDialog();
        break;
    }
}

// Waits for the step that a press asked for. After a press on step 3, states that are busy or
// still at step 3 change nothing; an idle state at step 4 on the same page schedules one more
// dispatch, and one on another page ends the run.
void CreateUserWizardAdvance::onTransition(const UserFormState& state) {
    if (!m_pendingSamePage || !m_originStep)
        return;
    if (state.error) {
        cancel();
        return;
    }
    if (isNavigationBusy(state) || *m_originStep >= state.currentStep)
        return;
    const std::optional<QString> originPage = advancePageTitleOf(state.stepTitles, *m_originStep);
    const std::optional<QString> newPage = advancePageTitleOf(state.stepTitles, state.currentStep);
    if (!originPage || !newPage || *originPage != *newPage) {
        cancel();
        return;
    }
    const int reached = state.currentStep;
    // The pending flag is cleared before scheduling, so further states at this step don't schedule
    // a second follow-up.
    m_originStep = reached;
    m_pendingSamePage = false;
    m_autoDispatching = true;
    std::weak_ptr<bool> alive = m_alive;
    runAfterFrame([this, alive, reached] {
        const std::shared_ptr<bool> still = alive.lock();
        if (!still || !*still)
            return;
        m_autoDispatching = false;
        if (m_hooks.isShown && !m_hooks.isShown()) {
            setPrimaryLocked(false);
            return;
        }
        // Read anew, since the wizard may have moved or failed between scheduling and this call.
        // Only the step that was reached, without an error, is acted on.
        const UserFormState current = m_hooks.currentState ? m_hooks.currentState() : UserFormState{};
        if (current.currentStep == reached && !current.error) {
            // A page of three steps or more: the step reached leads on again as the first did.
            if (continuesOnSamePage(current)) {
                m_pendingSamePage = true;
                m_originStep = reached;
            }
            // Goes straight to `dispatch`: `onPrimary` would return at once while the brokerage
            // lock is held.
            dispatch(current);
        } else {
            setPrimaryLocked(false);
        }
    });
}

// Releases the lock on an error, or when the holder goes from busy to idle, even if the step stays
// the same. Without a busy phase it is released once the step has changed to one that is not a
// brokerage step.
void CreateUserWizardAdvance::settlePrimaryLock(const UserFormState& previous, const UserFormState& state) {
    if (!m_primaryLocked)
        return;
    if (state.error) {
        m_autoDispatching = false;
        setPrimaryLocked(false);
        return;
    }
    // A scheduled follow-up still belongs to the same press, so the button stays locked until it
    // has run.
    if (m_autoDispatching)
        return;
    if (isNavigationBusy(previous) && !isNavigationBusy(state)) {
        setPrimaryLocked(false);
        return;
    }
    if (isNavigationBusy(state) || state.currentStep == previous.currentStep || isBrokerageStep(state))
        return;
    setPrimaryLocked(false);
}

void CreateUserWizardAdvance::cancel() {
    m_pendingSamePage = false;
    m_autoDispatching = false;
    m_originStep.reset();
    setPrimaryLocked(false);
}

// The callback runs only on a real change, so repeated calls such as those from `cancel` cause no
// extra redraws.
void CreateUserWizardAdvance::setPrimaryLocked(bool locked) {
    if (m_primaryLocked == locked)
        return;
    m_primaryLocked = locked;
    if (m_onLockChanged)
        m_onLockChanged();
}

void CreateUserWizardAdvance::send(UserFormEvent event) const {
    if (m_hooks.send)
        m_hooks.send(std::move(event));
}

void CreateUserWizardAdvance::runAfterFrame(std::function<void()> work) const {
    if (m_hooks.afterFrame) {
        m_hooks.afterFrame(std::move(work));
        return;
    }
    // The timer has no context object to cancel it, so the work has to check for itself that the
    // controller is still there.
    QTimer::singleShot(0, [work = std::move(work)] { work(); });
}

} // namespace brakenvale
