// The module over librlottie (see lottie_module.h): loaded on the first animation read.
#include "core/widgets/common/lottie_module.h"

#include <QtGlobal>

#include <rlottie.h>

#include <memory>
#include <string>
#include <type_traits>

namespace brakenvale::lottie {

struct Animation {
    std::unique_ptr<rlottie::Animation> player;
};

namespace {

Animation* load(const char* json, std::size_t size, const char* key, const char* resourceFolder) {
    // The player's own cache would keep every animation read for the life of the process; the
    // view keeps what it read itself.
    auto player =
        rlottie::Animation::loadFromData(std::string(json, size), std::string(key), std::string(resourceFolder), false);
    if (!player)
        return nullptr;
    return new Animation{std::move(player)};
}

void measure(const Animation* animation, std::size_t* frames, double* frameRate, std::size_t* width,
             std::size_t* height) {
    animation->player->size(*width, *height);
    *frames = animation->player->totalFrame();
    *frameRate = animation->player->frameRate();
}

void render(Animation* animation, std::size_t frame, std::uint32_t* pixels, std::size_t width, std::size_t height,
            std::size_t bytesPerLine) {
    rlottie::Surface surface(pixels, width, height, bytesPerLine);
    animation->player->renderSync(frame, surface, true);
}

void release(Animation* animation) {
    delete animation;
}

constexpr Player kPlayer{&load, &measure, &render, &release};

} // namespace
} // namespace brakenvale::lottie

extern "C" Q_DECL_EXPORT const brakenvale::lottie::Player* brakenvale_lottie_player() {
    static_assert(std::is_same_v<decltype(&brakenvale_lottie_player), brakenvale::lottie::LottieModuleEntry>);
    return &brakenvale::lottie::kPlayer;
}
