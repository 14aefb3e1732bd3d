#pragma once

#include "features/user_wizard/presentation/user_form_services.h"
#include "features/users/domain/user_create_draft_sections.h"

namespace brakenvale {

class ServiceRegistry;

// The user form's collaborators from an engine's registry: each section save and update builds
// its request from the state it is handed. A use case the registry lacks is left out.
UserFormServices makeUserFormServices(ServiceRegistry& sl);

// What the section requests send, read from a wizard state.
PersonalDetailsSectionRequest userFormPersonalDetailsRequest(const UserFormState& s);
ClientPersonalDetailsSectionRequest userFormClientPersonalDetailsRequest(const UserFormState& s);
AdminPersonalDetailsSectionRequest userFormAdminPersonalDetailsRequest(const UserFormState& s);
ProfitLossSharingSectionRequest userFormProfitLossSharingRequest(const UserFormState& s);
AdminTriggerSettingsSectionRequest userFormTriggerSettingsRequest(const UserFormState& s);
// The payload of an edit's personal-details update, by kind (the section write wraps it).
QJsonObject userFormPersonalDetailsUpdate(const UserFormState& s);

} // namespace brakenvale
