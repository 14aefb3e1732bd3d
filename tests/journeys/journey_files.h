#pragma once

#include "tests/core/export/export_test_support.h"

namespace brakenvale {
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::test {

// Puts the program's exports on `exports` before it starts: the local ones write through its
// scripted save dialog into its folder, and the server's (an administrator's user-wise files)
// are fetched by the program and saved through the same dialog.
void registerScriptedExports(ServiceRegistry& registry, ScriptedTableExports& exports);

} // namespace brakenvale::test
