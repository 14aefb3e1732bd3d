/*
 * Turns edits of a field, the server or a trigger into new form states. The domain rules compute
 * the result from the current state, and the handlers here emit it and queue the loads it asks
 * for. Field and server edits share one path for that, while a trigger edit can only change the
 * state and starts no load.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_form_trigger_rules.h"

namespace brakenvale {

using namespace user_form;

namespace {

UserFormEvent userFormFollowUpEvent(UserFormFollowUp followUp) {
    switch (followUp) {
    case UserFormFollowUp::loadParentConstraints:
        return LoadParentConstraintsEvent{};
    case UserFormFollowUp::loadExchangeAllowDataForced:
        return LoadExchangeAllowDataEvent{true};
    case UserFormFollowUp::loadBrokerOptions:
        return LoadBrokerOptionsEvent{};
    case UserFormFollowUp::loadMasterOptions:
        break;
    }
    // Reached by loadMasterOptions through its break; keeping the return outside the switch gives
    // the function a value on each path.
    return LoadMasterOptionsEvent{};
}

} // namespace

// The edit's state first, then the loads it asks for, each as its own event.
static void applyUserFormFieldUpdate(UserFormBloc& bloc, const UserFormEmitter& emit, UserFormFieldUpdate update) {
    // An update may carry loads without a new state; nothing is emitted then, and the loads still
    // go out.
    if (update.state)
        emit(std::move(*update.state));
    for (UserFormFollowUp followUp : update.followUps)
        bloc.safeAdd(userFormFollowUpEvent(followUp));
}

void UserFormBloc::onUpdateFormField(const UpdateFormFieldEvent& event, const UserFormEmitter& emit) {
    applyUserFormFieldUpdate(
        *this, emit,
        UserFormPersonalDetails::applyFormField(emit.state(), event.field, event.value, sessionIdentifiers()));
}

void UserFormBloc::onSelectServer(const SelectCreateUserServerEvent& event, const UserFormEmitter& emit) {
    applyUserFormFieldUpdate(
        *this, emit, UserFormPersonalDetails::selectCreateUserServer(emit.state(), event.serverName, event.serverId));
}

void UserFormBloc::onUpdateTriggerSetting(const UpdateTriggerSettingEvent& event, const UserFormEmitter& emit) {
    // No value means the rules made no new state of this edit, so the form stays as it is.
    if (std::optional<UserFormState> next =
            UserFormTriggerRules::updateTriggerSetting(emit.state(), event.key, event.value))
        emit(std::move(*next));
}

} // namespace brakenvale
