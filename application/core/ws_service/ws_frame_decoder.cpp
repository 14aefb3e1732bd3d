#include "core/ws_service/ws_frame_decoder.h"

#include "core/ws_service/ws_logging.h"
#include "core/ws_service/ws_service.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QStringEncoder>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brakenvale {

namespace {

// A frame the client cannot read: neither JSON nor a heartbeat word.
bool isUnreadable(const WsFrame& frame) {
    return frame.isText() && !isPingOrPong(frame.text);
}

// The start of a frame's text, for a log line.
QString excerptOf(QByteArrayView utf8) {
    constexpr qsizetype kShown = 120;
    const QString text = QString::fromUtf8(utf8);
    return text.size() <= kShown ? text : text.first(kShown) + QStringLiteral("…");
}

// Copies the ASCII characters at the start of `in` (`count` UTF-16 units) to `out`, one byte
// each; returns how many it copied, `count` when all of them are ASCII.
qsizetype narrowAscii(const char16_t* in, qsizetype count, char* out) {
    qsizetype done = 0;
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(qint16(0xff80));
    for (; count - done >= 16; done += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(first, second), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xffff)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(first, second));
    }
#endif
    for (; done < count && in[done] < 0x80; ++done)
        out[done] = char(in[done]);
    return done;
}

// Writes the text's UTF-8 form at the end of `to`.
void appendUtf8(QByteArray& to, QStringView text) {
    const qsizetype at = to.size();
    to.resize(at + text.size());
    const qsizetype ascii = narrowAscii(text.utf16(), text.size(), to.data() + at);
    if (ascii < text.size()) {
        // Every UTF-16 unit makes at most three bytes; the room not written is given up again.
        to.resize(at + ascii + 3 * (text.size() - ascii));
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char* const begin = to.data();
        to.resize(encoder.appendToBuffer(begin + at + ascii, text.sliced(ascii)) - begin);
    }
}

} // namespace

void WsTextBatch::append(QStringView text) {
    appendUtf8(bytes, text);
    ends.append(bytes.size());
}

void WsTextBatch::appendStaged(QStringView text, Staged& staged) {
    appendUtf8(staged.bytes, text);
    staged.ends.append(bytes.size() + staged.bytes.size());
    if (staged.bytes.size() >= kStagedBytes || staged.ends.size() >= kStagedTexts)
        takeStaged(staged);
}

void WsTextBatch::takeStaged(Staged& staged) {
    // Copied as they are: appended whole to an empty array or list, `staged` would be shared.
    bytes.append(staged.bytes.constData(), staged.bytes.size());
    const qsizetype at = ends.size();
    ends.resize(at + staged.ends.size());
    std::copy(staged.ends.cbegin(), staged.ends.cend(), ends.begin() + at);
    staged.bytes.resize(0);
    staged.ends.resize(0);
}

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
                               std::shared_ptr<WsFrameBatchPool> pool, int threads)
    : m_name(std::move(name)), m_deliver(std::move(deliver)), m_pool(std::move(pool)) {
    const int count = std::clamp(threads, 1, kMaxThreads);
    for (int i = 0; i < count; ++i) {
        auto lane = std::make_unique<Lane>(mode);
        lane->thread.setObjectName(count == 1 ? QStringLiteral("ws_%1_decoder").arg(m_name)
                                              : QStringLiteral("ws_%1_decoder%2").arg(m_name).arg(i + 1));
        lane->inbox = std::make_unique<QObject>();
        lane->inbox->moveToThread(&lane->thread);
        lane->thread.start();
        m_lanes.push_back(std::move(lane));
    }
}

WsFrameDecoder::~WsFrameDecoder() {
    {
        // A thread delivering a batch hands on no batch read ahead after it.
        const QMutexLocker lock(&m_turnLock);
        m_stopping = true;
    }
    for (const auto& lane : m_lanes)
        lane->thread.quit();
    for (const auto& lane : m_lanes)
        lane->thread.wait();
    // Their threads have ended: the inboxes go here, and with them every batch still queued.
    for (const auto& lane : m_lanes)
        lane->inbox.reset();
}

void WsFrameDecoder::post(WsTextBatch texts) {
    m_room.acquire();
    const quint64 sequence = m_posted++;
    Lane* const lane = laneFor(sequence);
    lane->unread.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(
        lane->inbox.get(),
        [this, lane, sequence, texts = std::move(texts)]() mutable {
            WsFrameBatch frames = readBatch(lane->reader, texts);
            lane->unread.fetch_sub(1, std::memory_order_relaxed);
            keepRoom(std::move(texts));
            deliverInTurn(sequence, std::move(frames));
        },
        Qt::QueuedConnection);
}

WsFrameDecoder::Lane* WsFrameDecoder::laneFor(quint64 sequence) const {
    // A thread preempted with batches still queued to it would hold them all until it has a
    // core again; the other thread reads the next one meanwhile, and read ahead of its turn it
    // waits for the ones before it (deliverInTurn). Either way the order of delivery is the
    // order posted.
    Lane* const inTurn = m_lanes[size_t(sequence % m_lanes.size())].get();
    Lane* const other = m_lanes[size_t((sequence + 1) % m_lanes.size())].get();
    const int otherUnread = other->unread.load(std::memory_order_relaxed);
    return otherUnread < inTurn->unread.load(std::memory_order_relaxed) ? other : inTurn;
}

void WsFrameDecoder::deliverInTurn(quint64 sequence, WsFrameBatch frames) {
    {
        const QMutexLocker lock(&m_turnLock);
        if (m_delivered != sequence) {
            if (m_stopping) {
                m_room.release();
                return; // taken down before the batches ahead of this one were delivered
            }
            // A batch before it is still being read: whoever delivers that one delivers this one
            // after it. Waiting here for the turn, this thread would read nothing meanwhile, and
            // on a busy machine it would wait for a core again once the turn came.
            m_readAhead.emplace(sequence, std::move(frames));
            return;
        }
    }
    // Only this thread may deliver now: a batch read meanwhile is left in m_readAhead until the
    // count moves on.
    for (;;) {
        m_deliver(std::move(frames));
        // Its place is free once it was delivered: drain waits for every place.
        m_room.release();
        const QMutexLocker lock(&m_turnLock);
        ++m_delivered;
        const auto next = m_readAhead.find(m_delivered);
        if (m_stopping || next == m_readAhead.end())
            return;
        frames = std::move(next->second);
        m_readAhead.erase(next);
    }
}

void WsFrameDecoder::keepRoom(WsTextBatch texts) {
    if (texts.bytes.capacity() > kSpareBytes)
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
    batch.bytes.resize(0);
    batch.ends.resize(0);
    return batch;
}

void WsFrameDecoder::drain() {
    // Every batch in flight holds one place; all places free means all of them were delivered.
    m_room.acquire(kBatchesInFlight);
    m_room.release(kBatchesInFlight);
}

WsFrameBatch WsFrameDecoder::readBatch(WsFrameReader& reader, const WsTextBatch& texts) {
    // One clock read for the batch: its frames came off the socket together.
    const qint64 arrived = QDateTime::currentMSecsSinceEpoch();
    reader.startBatch();
    WsFrameBatch frames = m_pool ? m_pool->take(texts.size()) : WsFrameBatch(texts.size());
    WsFrame* const out = frames.data();
    qsizetype unreadable = 0;
    qsizetype firstUnreadable = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        reader.readInto(texts.text(i), out[i]);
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
    return frames;
}

} // namespace brakenvale
