#pragma once

#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_frame_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringView>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace brakenvale {

// Frame texts as the worker collects them: one after the other in one block, as UTF-8, each
// ending where `ends` says. The socket's own text of each frame is freed on the worker's thread
// right after it was copied, so the allocator hands the same memory out again for the next frame,
// instead of every text being freed on the decoding thread while the worker allocates ever new
// ones. The block is written on the worker and read on a decoding thread, so each of its lines
// moves between two cores; a price stream's frames are ASCII, and one byte a character moves half
// the lines their UTF-16 form would.
struct WsTextBatch {
    QByteArray bytes{};
    QList<qsizetype> ends{};

    void append(QStringView text);
    // Texts the worker gathered and has not moved into its batch yet, in memory it keeps.
    struct Staged {
        QByteArray bytes{};
        QList<qsizetype> ends{}; // where each text ends in the batch's block, once moved there
    };
    // The same by way of `staged`, moved into the batch a few kilobytes at a time (and by
    // takeStaged before the batch is handed on). The batch's block and list were last read on
    // another core: each line of them the worker writes is first fetched back from there, and
    // written frame by frame, one frame's fetches were waited for before the next frame was
    // taken off the socket; copied in large pieces, many of them are under way at once.
    void appendStaged(QStringView text, Staged& staged);
    void takeStaged(Staged& staged);
    static constexpr qsizetype kStagedBytes = 16 * 1024;
    static constexpr qsizetype kStagedTexts = 256;

    qsizetype size() const { return ends.size(); }
    bool isEmpty() const { return ends.isEmpty(); }
    QByteArrayView text(qsizetype i) const {
        const qsizetype begin = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(bytes).sliced(begin, ends[i] - begin);
    }
};

// Decoded batches that their receiver is done with, kept for the decoding thread to read the next
// frames into. A batch of 512 frames is larger than what the allocator hands out from its own
// pool: a new one per batch took fresh pages from the system, faulted in one by one, while the
// receiving thread gave the old ones back; the frames' own texts and lists were freed on the
// receiving thread too. Handed back, the batch and what its frames hold are reused or freed on
// the decoding thread.
//
// Safe from any thread. A batch is reused only once no one else holds it: one still shared (a
// copy kept by a receiver, a queued signal not yet gone) is let go, never written into.
class WsFrameBatchPool {
public:
    static constexpr int kSpareBatches = 4;
    // A batch of more frames than this is not kept (the decoder reads at most 512 at a time).
    static constexpr qsizetype kMaxFrames = 1024;

    // Keeps `frames` for take, unless enough batches wait already or it is too large.
    void giveBack(WsFrameBatch frames);
    // `count` default frames, or frames reset so that a reader reads into them as into default
    // ones (WsFrame::resetKeepingRoom), in a batch given back when one is free, else a new one.
    WsFrameBatch take(qsizetype count);

private:
    QMutex m_lock;
    QList<WsFrameBatch> m_spare; // under m_lock
};

// Reads a connection's frame texts into frames on threads of its own, so that the connection's
// worker only takes the frames off the socket: on a busy price stream the reading cost as much
// as the socket itself, and one thread doing both fell well behind what the socket delivers.
//
// The worker hands over its texts in batches (post). With one decoding thread each batch is read
// and reported in turn; with two, the batches are read by the threads in alternation (a batch
// goes to the other thread when the one in turn has more batches left to read: one preempted on
// a busy machine does not hold the ones posted after it), and each is reported whole through
// `deliver` only once the batch posted before it was: so the frames keep the socket's order (per
// symbol and across symbols), the newest tick comes last and a report after the frames follows
// all of them. `deliver` is called on a decoding thread: the one that read the batch, or, for a
// batch read before its turn, the one that delivered the batch before it (the thread that read
// it goes on to its next batch meanwhile).
// At most kBatchesInFlight batches wait at a time: post blocks the worker while they do, so a
// reader that falls behind holds the socket back instead of growing a queue without bound.
//
// Used by one worker thread only (post, drain and the destructor); `deliver` must be safe to
// call from the decoding threads (a queued signal is).
class WsFrameDecoder {
public:
    using Deliver = std::function<void(WsFrameBatch frames)>;

    static constexpr int kBatchesInFlight = 16;
    static constexpr int kMaxThreads = 2;

    // With a pool the decoded batches are taken from it; its receiver gives them back there.
    // `threads` (1 or kMaxThreads) decoding threads read the batches.
    WsFrameDecoder(QString name, WsFrameReader::Mode mode, Deliver deliver,
                   std::shared_ptr<WsFrameBatchPool> pool = nullptr, int threads = 1);
    // Ends the decoding threads after the batches they are reading; a batch being read is still
    // delivered when every batch before it was, the others are freed unread (drain first to have
    // them delivered). Nothing is delivered once the destructor has returned.
    ~WsFrameDecoder();
    WsFrameDecoder(const WsFrameDecoder&) = delete;
    WsFrameDecoder& operator=(const WsFrameDecoder&) = delete;

    // Queues the texts to be read and delivered as one batch.
    void post(WsTextBatch texts);
    // An empty batch to collect the next texts in: the room of one read and delivered before
    // when there is one, else a new batch. The worker so writes its texts into memory it holds
    // already: a batch of long frames is larger than what the allocator hands out from its own
    // pool, and a new one each time took fresh pages from the system, faulted in one by one,
    // while the decoding thread gave the old ones back.
    WsTextBatch emptyBatch();
    // Returns once every batch posted before has been delivered.
    void drain();

private:
    // One decoding thread and the reader only it uses.
    struct Lane {
        explicit Lane(WsFrameReader::Mode mode) : reader(mode) {}
        WsFrameReader reader{};
        QThread thread{};
        std::unique_ptr<QObject> inbox{}; // lives on `thread`; the batches are queued calls to it
        std::atomic<int> unread{0};       // batches posted to it that it has not read yet
    };

    // The lane the batch numbered `sequence` goes to: the one with fewer batches left to read,
    // else the next in turn.
    Lane* laneFor(quint64 sequence) const;

    WsFrameBatch readBatch(WsFrameReader& reader, const WsTextBatch& texts);
    // Delivers the batch posted as number `sequence` once every batch before it was, and after it
    // the batches read ahead of their turn that follow it. A batch read before its turn is left
    // for the thread that delivers the one before it, and this thread goes on to its next batch.
    // Once the decoder is being taken down, a batch not yet in turn is dropped and none read
    // ahead is handed on.
    void deliverInTurn(quint64 sequence, WsFrameBatch frames);
    // Keeps a read batch's room for emptyBatch: a few of them, none larger than kSpareBytes.
    void keepRoom(WsTextBatch texts);

    static constexpr int kSpareBatches = 4;
    static constexpr qsizetype kSpareBytes = qsizetype(1) << 21;

    QString m_name;
    Deliver m_deliver;
    std::shared_ptr<WsFrameBatchPool> m_pool;
    QSemaphore m_room{kBatchesInFlight};
    QMutex m_spareLock;
    QList<WsTextBatch> m_spare; // read batches, their texts still in them; under m_spareLock
    quint64 m_posted = 0;       // on the worker's thread only
    QMutex m_turnLock;
    quint64 m_delivered = 0;                       // batches delivered so far; under m_turnLock
    bool m_stopping = false;                       // under m_turnLock
    std::map<quint64, WsFrameBatch> m_readAhead{}; // read before their turn, by number; under m_turnLock
    std::vector<std::unique_ptr<Lane>> m_lanes{};
};

} // namespace brakenvale
