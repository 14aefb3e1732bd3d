#include "core/ws_service/ws_frame_decoder.h"

#include "core/ws_service/ws_logging.h"
#include "core/ws_service/ws_service.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>

namespace brakenvale {

namespace {

// A frame the client cannot read: neither JSON nor a heartbeat word.
bool isUnreadable(const WsFrame& frame) {
    return frame.isText() && !isPingOrPong(frame.text);
}

// The start of a frame's text, for a log line.
QString excerptOf(QStringView text) {
    constexpr qsizetype kShown = 120;
    return text.size() <= kShown ? text.toString() : text.first(kShown).toString() + QStringLiteral("…");
}

} // namespace

void WsFrameBatchPool::giveBack(WsFrameBatch frames) {
    if (frames.capacity() > kMaxFrames)
        return;
    const QMutexLocker lock(&m_lock);
    if (m_spare.size() < kSpareBatches)
        m_spare.append(std::move(frames));
}

WsFrameBatch WsFrameBatchPool::take(qsizetype count) {
    WsFrameBatch frames;
    {
        const QMutexLocker lock(&m_lock);
        if (!m_spare.isEmpty())
            frames = m_spare.takeFirst();
    }
    // Still shared: written into, it would copy itself whole. A new batch costs no more, and
    // the other holder's frames stay as they are.
    if (!frames.isDetached())
        return WsFrameBatch(count);
    if (frames.size() > count)
        frames.resize(count);
    WsFrame* const out = frames.data();
    for (qsizetype i = 0; i < frames.size(); ++i)
        out[i].resetKeepingRoom();
    frames.resize(count);
    return frames;
}

WsFrameDecoder::WsFrameDecoder(QString name, WsFrameReader::Mode mode, Deliver deliver,
                               std::shared_ptr<WsFrameBatchPool> pool)
    : m_name(std::move(name)), m_deliver(std::move(deliver)), m_pool(std::move(pool)), m_reader(mode),
      m_inbox(std::make_unique<QObject>()) {
    m_thread.setObjectName(QStringLiteral("ws_%1_decoder").arg(m_name));
    m_inbox->moveToThread(&m_thread);
    m_thread.start();
}

WsFrameDecoder::~WsFrameDecoder() {
    m_thread.quit();
    m_thread.wait();
    // Its thread has ended: the inbox goes here, and with it every batch still queued to it.
    m_inbox.reset();
}

void WsFrameDecoder::post(WsTextBatch texts) {
    m_room.acquire();
    QMetaObject::invokeMethod(
        m_inbox.get(),
        [this, texts = std::move(texts)]() mutable {
            readBatch(texts);
            keepRoom(std::move(texts));
            m_room.release();
        },
        Qt::QueuedConnection);
}

void WsFrameDecoder::keepRoom(WsTextBatch texts) {
    if (texts.chars.capacity() > kSpareChars)
        return; // a burst of very long frames: its room is not kept for the batches after it
    const QMutexLocker lock(&m_spareLock);
    if (m_spare.size() < kSpareBatches)
        m_spare.append(std::move(texts));
}

WsTextBatch WsFrameDecoder::emptyBatch() {
    WsTextBatch batch;
    {
        const QMutexLocker lock(&m_spareLock);
        if (!m_spare.isEmpty())
            batch = m_spare.takeLast();
    }
    // Emptied with its room kept: resize keeps what a string or list holds, clear frees it.
    batch.chars.resize(0);
    batch.ends.resize(0);
    return batch;
}

void WsFrameDecoder::drain() {
    // Every batch in flight holds one place; all places free means all of them were delivered.
    m_room.acquire(kBatchesInFlight);
    m_room.release(kBatchesInFlight);
}

void WsFrameDecoder::readBatch(const WsTextBatch& texts) {
    // One clock read for the batch: its frames came off the socket together.
    const qint64 arrived = QDateTime::currentMSecsSinceEpoch();
    m_reader.startBatch();
    WsFrameBatch frames = m_pool ? m_pool->take(texts.size()) : WsFrameBatch(texts.size());
    WsFrame* const out = frames.data();
    qsizetype unreadable = 0;
    qsizetype firstUnreadable = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        m_reader.readInto(texts.text(i), out[i]);
        if (out[i].isTick())
            out[i].tick.arrived.value = arrived;
        // Passed on as text all the same: what follows it in the batch is read as usual.
        if (isUnreadable(out[i]) && unreadable++ == 0)
            firstUnreadable = i;
    }
    if (unreadable > 0) {
        qCWarning(lcWs).noquote() << "WS frame is not JSON (" << m_name << "):" << unreadable << "of" << texts.size()
                                  << "frames of a batch, the first:" << excerptOf(texts.text(firstUnreadable));
    }
    m_deliver(std::move(frames));
}

} // namespace brakenvale
