/*
 * Keeps one in-memory list of net positions that a full read replaces and stream messages change
 * in between. The first follower takes the stream slot and starts a read; when the last one
 * leaves, the slot is given back but the rows stay. A message that comes while a read is out is
 * applied at once and also buffered, then replayed over the reply, so the reply's older data can't
 * undo it. A generation number, raised by each refresh and each clear, decides whether a reply may
 * still touch the rows.
 */
#include "features/positions/presentation/session_net_position_source.h"

#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/net_position_book.h"

#include <QThread>

namespace brakenvale {

SessionNetPositionSource::SessionNetPositionSource(std::shared_ptr<PositionsRepository> positions,
                                                   StreamPagesHold pages, QObject* parent)
    : NetPositionSource(parent), m_positions(std::move(positions)), m_pages(pages) {}

SessionNetPositionSource::~SessionNetPositionSource() {
    releaseSlot();
}

LiveSubscription SessionNetPositionSource::follow() {
    if (++m_followers == 1) {
        fillSlot();
        // Messages went unseen while nobody followed: the rows are read again (a read already
        // out, such as the one a first search started, serves).
        if (!m_reading) {
            [[maybe_unused]] auto reading = refresh();
        }
    }
    // The closure holds a QPointer, so a subscription that outlives the source does nothing when
    // it ends.
    return LiveSubscription([self = QPointer<SessionNetPositionSource>(this)] {
        if (!self || self->m_followers == 0)
            return;
        if (--self->m_followers == 0)
            self->releaseSlot();
    });
}

QCoro::Task<Result<QList<NetPosition>>> SessionNetPositionSource::refresh() {
    Q_ASSERT(thread() == QThread::currentThread());
    // Raising the number makes a read already out stale: with reads 1 and 2 both running, reply 1
    // finds 2 here and ends as a failure, leaving the reading flag to read 2.
    const quint64 generation = ++m_generation;
    m_reading = true;
    m_sinceRead.clear();
    return runRead(QPointer<SessionNetPositionSource>(this), m_positions, generation);
}

// Static, with its inputs passed by value, because the source may be destroyed while the coroutine
// is suspended; self is tested before a member is used.
QCoro::Task<Result<QList<NetPosition>>>
SessionNetPositionSource::runRead(QPointer<SessionNetPositionSource> self,
                                  std::shared_ptr<PositionsRepository> positions, quint64 generation) {
    // Every open position, as the book reads a client's own (one row each).
    auto reading = positions->getNetPositions(true);
    Result<NetPositionsResult> result = co_await reading;
    if (!self || self->m_generation != generation)
        co_return CacheFailure(QStringLiteral("A newer read of the net positions replaced this one."));
    self->m_reading = false;
    // A failed read leaves the rows and the loaded flag as they were. The buffered messages can
    // go, because merge already applied them to those rows.
    if (!result) {
        self->m_sinceRead.clear();
        co_return Failure(result.failure());
    }
    self->takeRows(result.value().positions);
    // A copy: the coroutine's return would move from a member handed to it.
    Result<QList<NetPosition>> held(self->m_rows);
    co_return held;
}

void SessionNetPositionSource::takeRows(QList<NetPosition> rows) {
    m_rows.clear();
    m_index.clear();
    for (NetPosition& row : rows) {
        // The first row with an id wins, so the index keeps one place per id.
        if (m_index.contains(row.id))
            continue;
        m_index.insert(row.id, m_rows.size());
        m_rows.append(std::move(row));
    }
    // What the stream said while the read was out comes after the reply.
    const QList<PositionStreamMessage> later = std::exchange(m_sinceRead, {});
    for (const PositionStreamMessage& message : later)
        apply(message);
    m_loaded = true;
    Q_EMIT positionsChanged();
}

void SessionNetPositionSource::merge(const PositionStreamMessage& message) {
    Q_ASSERT(thread() == QThread::currentThread());
    if (m_reading)
        m_sinceRead.append(message);
    if (apply(message))
        Q_EMIT positionsChanged();
}

bool SessionNetPositionSource::apply(const PositionStreamMessage& message) {
    const QString key = netPositionKey(message, NetPositionRowKeys::position);
    const auto at = m_index.constFind(key);
    const NetPosition* known = at == m_index.constEnd() ? nullptr : &m_rows.at(*at);
    LiveChange<NetPosition> change = netPositionChange(message, known, NetPositionRowKeys::position);
    if (const LiveRemoval* removal = std::get_if<LiveRemoval>(&change)) {
        const auto gone = m_index.constFind(removal->key);
        if (gone == m_index.constEnd())
            return false;
        const qsizetype slot = *gone;
        m_rows.removeAt(slot);
        m_index.remove(removal->key);
        // Rows behind the removed one have moved up: with A, B, C at 0, 1, 2, removing A must
        // leave B at 0 and C at 1.
        for (auto it = m_index.begin(); it != m_index.end(); ++it)
            if (*it > slot)
                --*it;
        return true;
    }
    NetPosition& row = std::get<NetPosition>(change);
    if (known) {
        // An equal row counts as no change, so a repeated message sends no signal.
        if (*known == row)
            return false;
        m_rows[*at] = std::move(row);
        return true;
    }
    m_index.insert(row.id, m_rows.size());
    m_rows.append(std::move(row));
    return true;
}

void SessionNetPositionSource::sessionStarted() {
    // A switch of account signs in without a sign-out: nothing of the previous one stays.
    clear();
    if (m_followers == 0)
        return;
    fillSlot();
    [[maybe_unused]] auto reading = refresh();
}

void SessionNetPositionSource::clear() {
    ++m_generation; // a read in flight belongs to the ended session
    m_reading = false;
    m_sinceRead.clear();
    releaseSlot();
    // Taken before the rows go; a loaded but empty list also notifies, since its loaded flag
    // changes.
    const bool had = m_loaded || !m_rows.isEmpty();
    m_rows.clear();
    m_index.clear();
    m_loaded = false;
    if (had)
        Q_EMIT positionsChanged();
}

void SessionNetPositionSource::fillSlot() {
    if (!m_pages)
        return;
    if (m_slotToken != 0 && m_pages->netPositionSourceHandler.token() == m_slotToken)
        return;
    QPointer<SessionNetPositionSource> self(this);
    m_slotToken = m_pages->netPositionSourceHandler.fill([self](const PositionStreamMessage& message) {
        if (self)
            self->merge(message);
    });
}

void SessionNetPositionSource::releaseSlot() {
    if (m_pages && m_slotToken != 0)
        m_pages->netPositionSourceHandler.release(m_slotToken);
    m_slotToken = 0;
}

} // namespace brakenvale
