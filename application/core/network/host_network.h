#pragma once

#include "core/errors/result.h"
#include "core/network/network_wire.h"

#include <QList>
#include <QString>

namespace brakenvale {

// The machine's network interfaces and the reading of address texts, through the network
// module (loaded by the first call, which must come after the first frame).

// The address `text` spells; not valid when it spells none, and when the network module cannot
// be loaded (the caller then treats the text as no address).
wire::HostAddress readHostAddress(const QString& text);
// The same through the module's functions given (null: the module did not load).
wire::HostAddress readHostAddress(const QString& text, const wire::Functions* module);

// Every interface of this machine in the platform's order; the module's reason when the network
// module cannot be loaded.
Result<QList<wire::HostInterface>> listHostInterfaces();
Result<QList<wire::HostInterface>> listHostInterfaces(const wire::Functions* module);

} // namespace brakenvale
