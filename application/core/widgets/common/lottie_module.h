#pragma once

#include <cstddef>
#include <cstdint>

namespace brakenvale::lottie {

// The vector animation player (librlottie) lives in a module of its own beside the executable,
// loaded when the first animation is read (after the sign-in page's first frame): the program
// starts without it. This is what the animation view and the module share.
inline constexpr char kLottieModuleName[] = "brakenvale_lottie";
inline constexpr char kLottieModuleEntry[] = "brakenvale_lottie_player";

// An animation the module has read; only the module looks inside.
struct Animation;

// The player's calls. An animation is used by one thread at a time.
struct Player {
    // The animation in `size` bytes of JSON, its images looked up under `resourceFolder`; null
    // when the player does not understand it. `key` names it in the player's own cache.
    Animation* (*load)(const char* json, std::size_t size, const char* key, const char* resourceFolder);
    void (*measure)(const Animation* animation, std::size_t* frames, double* frameRate, std::size_t* width,
                    std::size_t* height);
    // Draws frame `frame` scaled into the premultiplied ARGB32 pixels (`bytesPerLine` a row).
    void (*render)(Animation* animation, std::size_t frame, std::uint32_t* pixels, std::size_t width,
                   std::size_t height, std::size_t bytesPerLine);
    void (*release)(Animation* animation);
};

// The module's one export: its calls, which live as long as the process.
using LottieModuleEntry = const Player* (*)();

} // namespace brakenvale::lottie
