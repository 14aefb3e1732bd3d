/*
 * Reads the process's package names by asking the system twice, first for the length and then for
 * the text.
 */
#include "host/platform/windows/win_package_identity.h"

#include <windows.h>

#include <appmodel.h>

namespace brakenvale::host::windows {
namespace {

template <class Read>
std::wstring readName(Read read) {
    UINT32 length = 0;
    // Without a buffer, a packaged process gets ERROR_INSUFFICIENT_BUFFER and the length; other
    // answers, such as having no package, become an empty name.
    if (read(&length, nullptr) != ERROR_INSUFFICIENT_BUFFER || length == 0)
        return {};
    std::wstring name(length, L'\0');
    if (read(&length, name.data()) != ERROR_SUCCESS)
        return {};
    // The length counts the terminating null: a reported 6 leaves a name of 5 characters.
    while (!name.empty() && name.back() == L'\0')
        name.pop_back();
    return name;
}

} // namespace

std::wstring currentPackageFamilyName() {
    return readName([](UINT32* length, PWSTR buffer) { return GetCurrentPackageFamilyName(length, buffer); });
}

std::wstring currentPackageFullName() {
    return readName([](UINT32* length, PWSTR buffer) { return GetCurrentPackageFullName(length, buffer); });
}

} // namespace brakenvale::host::windows
