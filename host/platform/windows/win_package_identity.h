#pragma once

#include <string>

namespace brakenvale::host::windows {

// The running process's package family and full name; empty when it has no package identity.
std::wstring currentPackageFamilyName();
std::wstring currentPackageFullName();

} // namespace brakenvale::host::windows
