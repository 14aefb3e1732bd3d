#pragma once

namespace brakenvale::host::windows {

// Loads "WinSparkle.dll" by name and hands it the program's details; the library stays
// loaded. False, with nothing set, when the library or its entry point is missing.
bool loadWinSparkle(const wchar_t* company, const wchar_t* application, const wchar_t* version);

} // namespace brakenvale::host::windows
