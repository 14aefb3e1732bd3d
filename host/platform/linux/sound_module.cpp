// The sound module: Qt Multimedia's sound sink, loaded by the program on its first sound.
#include "core/platform/deferred_sound_sink.h"
#include "core/platform/qt_sound_sink.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT brakenvale::SoundSink* brakenvale_create_sound_sink() {
    static_assert(std::is_same_v<decltype(&brakenvale_create_sound_sink), brakenvale::SoundModuleEntry>);
    return new brakenvale::QtSoundSink();
}
