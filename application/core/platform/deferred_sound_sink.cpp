/*
 * Forwards sounds to a sink made by a module that is loaded on demand. play() triggers the loading
 * through loaded(), while stop() only uses a sink that already exists.
 */
#include "core/platform/deferred_sound_sink.h"

#include "core/platform/platform_logging.h"

#include <QCoreApplication>
#include <QDir>

namespace brakenvale {

DeferredSoundSink::DeferredSoundSink(QString modulePath) : m_module(std::move(modulePath)) {}

// Members are destroyed in reverse order, so `m_sink` goes before `m_module`, which holds its
// code.
DeferredSoundSink::~DeferredSoundSink() = default;

QString DeferredSoundSink::defaultModulePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libbrakenvale_sound.so"));
}

SoundSink* DeferredSoundSink::loaded() {
    if (m_tried)
        return m_sink.get();
    // Set before the attempt, so a failure is final: later calls return the null `m_sink` without
    // loading or logging again.
    m_tried = true;
    auto entry = reinterpret_cast<SoundModuleEntry>(m_module.entry(kSoundModuleEntry));
    if (!entry) {
        qCWarning(lcSound).noquote() << "Sounds are off: the sound module could not be loaded:" << m_module.failure();
        return nullptr;
    }
    // The entry hands over ownership of the sink it makes.
    m_sink.reset(entry());
    return m_sink.get();
}

QCoro::Task<bool> DeferredSoundSink::play(SoundRequest request) {
    SoundSink* sink = loaded();
    if (!sink)
        co_return false;
    const bool played = co_await sink->play(std::move(request));
    co_return played;
}

void DeferredSoundSink::stop(quint64 playerId) {
    // Nothing plays before the module is loaded.
    if (m_sink)
        m_sink->stop(playerId);
}

#ifndef Q_OS_WIN
std::unique_ptr<SoundSink> makeInProcessSoundSink() {
    return std::make_unique<DeferredSoundSink>(DeferredSoundSink::defaultModulePath());
}
#endif

} // namespace brakenvale
