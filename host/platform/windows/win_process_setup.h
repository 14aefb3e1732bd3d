#pragma once

namespace brakenvale::host::windows {

// The Windows-only steps of the process start-up, in plain Win32.
// Sets the explicit application user model ID ("com.brakenvale.trade.windows").
bool setApplicationUserModelId(const wchar_t* id);
// Attaches to the parent's console; when there is none and a debugger is present, opens a
// console of its own and points standard output and error at it.
void attachConsole();
// The component model for this thread, as a single-threaded apartment.
bool initializeComApartment();
void uninitializeComApartment();
// Per-monitor DPI awareness for the whole process (when the manifest has not set it).
void enablePerMonitorDpiAwareness();
// Registers the program with the system's application restart (no command line, no flags).
bool registerApplicationRestart();

} // namespace brakenvale::host::windows
