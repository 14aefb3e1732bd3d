/*
 * Applies edits from the personal-details step to the form state and asks for the reloads those
 * edits call for. A generic key and value pass through a lookup that builds the next state, while
 * server picks and trigger switches have handlers of their own. Each handler reads the state from
 * the emitter and emits a changed copy. Follow-up events are added only after that emit, so the
 * state already holds the new choice when they are requested.
 */
#include "features/users/presentation/user_form_bloc.h"

#include "features/users/presentation/user_form_bloc_internal.h"

#include <utility>

namespace brakenvale {

using namespace user_form;

namespace {

// The personal-details fields that a typed value sets as it is.
const std::pair<const char*, QString UserFormState::*> kUserFormPlainTextFields[] = {
    {"name", &UserFormState::name},
    {"username", &UserFormState::username},
    {"password", &UserFormState::password},
    {"confirmPassword", &UserFormState::confirmPassword},
    {"investorPassword", &UserFormState::investorPassword},
    {"confirmInvestorPassword", &UserFormState::confirmInvestorPassword},
    {"mobile", &UserFormState::mobile},
    {"credit", &UserFormState::credit},
    {"creditLimit", &UserFormState::creditLimit},
    {"equityCreditLimit", &UserFormState::equityCreditLimit},
    {"equityCredit", &UserFormState::equityCredit},
    {"equityLeverage", &UserFormState::equityLeverage},
    {"remark", &UserFormState::remark},
    {"allowedDevice", &UserFormState::allowedDevice},
    {"cutOff", &UserFormState::cutOff},
    {"plSharing", &UserFormState::plSharing},
    {"brokerageSharing", &UserFormState::brokerageSharing},
    {"squareOffTiming", &UserFormState::squareOffTiming},
    {"specificTime", &UserFormState::specificTime},
    {"exchangeWiseBrk", &UserFormState::exchangeWiseBrk},
    {"symbolWiseBrk", &UserFormState::symbolWiseBrk},
    {"brokerageInput", &UserFormState::brokerageInput},
    {"masterBrokeragePct", &UserFormState::masterBrokeragePct},
    {"masterLotWise", &UserFormState::masterLotWise},
    {"brokeragePct", &UserFormState::brokeragePct},
    {"brokerLotWise", &UserFormState::brokerLotWise},
    {"brokerUserId", &UserFormState::brokerUserId},
};

// The state with one typed field set; unknown keys change nothing.
UserFormState userFormWithField(const UserFormState& state, const QString& key, const QVariant& value) {
    // The table is tried first and stores the value's text in the matching member. Keys that need
    // another type or a shared target are handled one by one below, so a new plain text field
    // needs only a table row.
    for (const auto& [name, member] : kUserFormPlainTextFields) {
        if (key == QLatin1String(name))
            return state.copyWith([&](UserFormState& n) { n.*member = value.toString(); });
    }
    if (key == u"investorPasswordEnabled")
        return state.copyWith([&](UserFormState& n) { n.investorPasswordEnabled = value.toBool(); });
    // Leverage is optional: a null value clears it to no value at all, while any other value is
    // stored as its text.
    if (key == u"leverage")
        return state.copyWith([&](UserFormState& n) {
            n.leverage = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
        });
    if (key == u"selectedMaster" || key == u"selectedBroker")
        return state.copyWith([&](UserFormState& n) { n.selectedMaster = value.toString(); });
    if (key == u"selectedServer")
        return state.copyWith([&](UserFormState& n) { n.selectedServer = value.toString(); });
    if (key == u"selectedServerId")
        return state.copyWith([&](UserFormState& n) { n.selectedServerId = value.toString(); });
    return state;
}

} // namespace

void UserFormBloc::onUpdateFormField(const UpdateFormFieldEvent& event, const UserFormEmitter& emit) {
    const UserFormState before = emit.state();
    UserFormState next = userFormWithField(before, event.field, event.value);
    // An unchanged value and an unknown key both end here, because the lookup returned an equal
    // state. Without this check, typing the same text again would emit again.
    if (next == before)
        return;
    emit(std::move(next));
    // A new master bounds the client by its own limits and exchanges.
    if (event.field == u"selectedMaster" && emit.state().selectedMaster != before.selectedMaster) {
        // The comparison above uses the state from before the emit. The forced flag matters:
        // without it loadExchangeAllow returns early when exchange options are already held, and
        // the old master's options would stay.
        safeAdd(LoadParentConstraintsEvent{});
        safeAdd(LoadExchangeAllowDataEvent{true});
    }
}

void UserFormBloc::onSelectServer(const SelectCreateUserServerEvent& event, const UserFormEmitter& emit) {
    const UserFormState before = emit.state();
    // A server id that was never set compares as empty text. Choosing the same server again
    // therefore updates its name without dropping the chosen master.
    const bool changed = before.selectedServerId.value_or(QString()) != event.serverId;
    emit(before.copyWith([&](UserFormState& n) {
        n.selectedServer = event.serverName;
        n.selectedServerId = event.serverId;
        if (changed && n.userType == kMastersClient)
            n.selectedMaster = QString();
    }));
    // Only a master's client depends on the server for its list of masters, so other user types
    // skip the reload. The old choice was cleared in the emit above.
    if (changed && before.userType == kMastersClient)
        safeAdd(LoadMasterOptionsEvent{});
}

void UserFormBloc::onUpdateTriggerSetting(const UpdateTriggerSettingEvent& event, const UserFormEmitter& emit) {
    const UserFormState state = emit.state();
    // A trigger the parent has switched off cannot be switched on below it.
    if (event.value && state.parentTriggerSettingsByKey.value(event.key, true) == false)
        return;
    emit(state.copyWith([&](UserFormState& n) { n.triggerSettings.insert(event.key, event.value); }));
}

} // namespace brakenvale
