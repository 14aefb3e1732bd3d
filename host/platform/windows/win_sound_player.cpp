/*
 * Plays sound files in two ways: PlaySoundW for one sound at a time, and MCI command strings for
 * sounds that may overlap. Overlapping sounds are kept apart by a unique alias, which each later
 * command for that sound must repeat.
 */
#include "host/platform/windows/win_sound_player.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace brakenvale::host::windows {
namespace {

// Atomic, so that calls on different threads cannot get the same alias; the first one is "bts1".
std::atomic<unsigned long> aliasCounter{0};

bool command(const std::wstring& text) { return mciSendStringW(text.c_str(), nullptr, 0, nullptr) == 0; }

} // namespace

bool playSingle(const std::wstring& path, bool wait) {
    // With SND_ASYNC a true result means only that playback was started, while SND_SYNC returns
    // after the sound has ended.
    const DWORD flags = SND_FILENAME | SND_NODEFAULT | (wait ? SND_SYNC : SND_ASYNC);
    return PlaySoundW(path.c_str(), nullptr, flags) != FALSE;
}

bool playOverlapping(const std::wstring& path, std::chrono::milliseconds cutAfter) {
    const std::wstring alias = L"bts" + std::to_wstring(++aliasCounter);
    std::wstring forward = path;
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    const std::wstring open = L"open \"" + forward + L"\" type ";
    // The waveaudio device is tried only if mpegvideo could not open the file.
    if (!command(open + L"mpegvideo alias " + alias) && !command(open + L"waveaudio alias " + alias))
        return false;
    if (!command(L"play " + alias)) {
        command(L"close " + alias);
        return false;
    }
    try {
        // Alias and delay are captured by value because the detached thread outlives this call.
        std::thread([alias, cutAfter] {
            std::this_thread::sleep_for(cutAfter);
            command(L"stop " + alias);
            command(L"close " + alias);
        }).detach();
    } catch (...) {
        // No stopper: cut the sound now rather than leave its device open for the process's life.
        command(L"stop " + alias);
        command(L"close " + alias);
        return false;
    }
    return true;
}

} // namespace brakenvale::host::windows
