#pragma once

#include <chrono>
#include <string>

namespace brakenvale::host::windows {

// Trade sounds through the Windows multimedia library.
// Plays a file with the system's short-sound playback (WAV only), never the default sound;
// asynchronous unless `wait`. A new sound stops the one still playing.
bool playSingle(const std::wstring& path, bool wait);
// Opens the file on a device of its own (alias "bts" + a process-wide counter), plays it and
// closes it `cutAfter` later from a short-lived detached thread; false when it did not start.
bool playOverlapping(const std::wstring& path, std::chrono::milliseconds cutAfter);

} // namespace brakenvale::host::windows
