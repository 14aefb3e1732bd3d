#pragma once

#include "features/user_wizard/presentation/user_form_events.h"
#include "features/users/domain/user_form_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// What the wizard's primary footer button does on the current step.
enum class CreateUserWizardActionKind { next, submit, validatePreview, saveEditTriggers, showSummaryDialog };

// How the primary action reaches the wizard: the holder's events, its current state, and the
// screen around it. Only `send` and `currentState` are required.
struct CreateUserWizardAdvanceHooks {
    std::function<void(UserFormEvent)> send{};
    std::function<UserFormState()> currentState{};
    // Closes any open searchable dropdown before a press acts.
    std::function<void()> closeDropdowns{};
    std::function<void()> showSummaryDialog{};
    // False once the dialog is gone: a follow-up press scheduled before then is dropped.
    std::function<bool()> isShown{};
    // Runs the callback once the current frame is drawn; a zero-time single shot when unset.
    std::function<void(std::function<void()>)> afterFrame{};
};

// The wizard's primary action: its label and whether it can be pressed (pure), the press, and
// the follow-up that carries one press through the next step of the same page. A press on a
// brokerage step locks the button until the holder settles, so a repeated press never saves
// twice; an error from the holder always ends the follow-up and unlocks the button.
class CreateUserWizardAdvance {
public:
    explicit CreateUserWizardAdvance(CreateUserWizardAdvanceHooks hooks);
    ~CreateUserWizardAdvance();
    CreateUserWizardAdvance(const CreateUserWizardAdvance&) = delete;
    CreateUserWizardAdvance& operator=(const CreateUserWizardAdvance&) = delete;

    static CreateUserWizardActionKind kindOf(const UserFormState& state);
    static QString labelOf(const UserFormState& state, bool reviewOpen);
    // `requirementsAllow`: the personal details step has its required fields complete.
    static bool canTap(const UserFormState& state, bool reviewOpen, bool requirementsAllow = true);
    static bool continuesOnSamePage(const UserFormState& state);
    static bool shouldOpenInlineReview(const UserFormState& previous, const UserFormState& state);
    static bool isBrokerageStep(const UserFormState& state);

    // The press outside the inline review; ignored while locked.
    void onPrimary(const UserFormState& state);
    void dispatch(const UserFormState& state);
    // Every new state of the holder, in this order.
    void onTransition(const UserFormState& state);
    void settlePrimaryLock(const UserFormState& previous, const UserFormState& state);
    // Drops any pending or scheduled follow-up and unlocks; before Back and before a step jump.
    void cancel();

    bool primaryLocked() const { return m_primaryLocked; }
    bool pendingSamePage() const { return m_pendingSamePage; }
    bool autoDispatching() const { return m_autoDispatching; }
    std::optional<int> originStep() const { return m_originStep; }
    // Called whenever the lock changes, so the footer redraws; cleared with the footer.
    void setOnLockChanged(std::function<void()> callback) { m_onLockChanged = std::move(callback); }

private:
    void setPrimaryLocked(bool locked);
    void send(UserFormEvent event) const;
    void runAfterFrame(std::function<void()> work) const;

    CreateUserWizardAdvanceHooks m_hooks;
    bool m_pendingSamePage = false;
    bool m_autoDispatching = false;
    std::optional<int> m_originStep;
    bool m_primaryLocked = false;
    std::function<void()> m_onLockChanged;
    // Scheduled follow-ups hold it weakly: none runs once the controller is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
