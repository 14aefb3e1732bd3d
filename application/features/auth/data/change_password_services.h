#pragma once

class QObject;

namespace brakenvale {

class ChangePasswordBloc;
class ServiceRegistry;

// Registers, each built on first use, the password change's repository (its data source over
// the registry's RequestLayer, kept alive as long) and the use case. Registrations already
// present are left alone.
void registerChangePasswordServices(ServiceRegistry& registry);

// A new state holder over the registered use case, for one page or dialog.
ChangePasswordBloc* makeChangePasswordBloc(ServiceRegistry& registry, QObject* parent = nullptr);

} // namespace brakenvale
