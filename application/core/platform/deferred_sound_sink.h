#pragma once

#include "core/platform/sound_sink.h"
#include "core/utils/deferred_module.h"

#include <QString>

#include <memory>

namespace brakenvale {

// The sound module's entry: makes the sound sink over Qt Multimedia (owned by the caller).
inline constexpr char kSoundModuleEntry[] = "brakenvale_create_sound_sink";
using SoundModuleEntry = SoundSink* (*)();

// The program's sound sink on Linux (the host's, and the in-process fallback of the trade sounds).
// Qt Multimedia and the audio and codec libraries below it live in a module of their own beside
// the executable, loaded on the first sound: the program starts without them. Without the module every sound completes
// with false, as on a machine without an audio output; the reason is logged once.
class DeferredSoundSink final : public SoundSink {
public:
    explicit DeferredSoundSink(QString modulePath);
    ~DeferredSoundSink() override;

    QCoro::Task<bool> play(SoundRequest request) override;
    void stop(quint64 playerId) override;

    // Whether the module is loaded: from the first sound on, when it could be.
    bool hasModule() const { return m_sink != nullptr; }

    // The module beside the running executable.
    static QString defaultModulePath();

private:
    SoundSink* loaded();

    DeferredModule m_module;
    bool m_tried = false;
    // The module stays loaded for the rest of the process: sounds in flight run its code.
    std::unique_ptr<SoundSink> m_sink;
};

// The in-process sound sink of this platform: on Linux a DeferredSoundSink over the module beside
// the executable; on Windows the QtSoundSink itself (defined in core_platform_sound, which links
// Qt Multimedia: whoever calls this there links that library).
std::unique_ptr<SoundSink> makeInProcessSoundSink();

} // namespace brakenvale
