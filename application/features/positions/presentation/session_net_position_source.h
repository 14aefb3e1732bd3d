#pragma once

#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/net_position_source.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace brakenvale {

class PositionsRepository;

// The engine's net position source over the positions client (every open position of the
// session, as the net positions book reads a client's) and the page registry's source slot
// (the book's own merge of position messages). Lives on the UI thread.
class SessionNetPositionSource final : public NetPositionSource {
    Q_OBJECT
public:
    // `pages` may be null: the rows then follow the reads only. A read in flight keeps the
    // positions client alive until its reply, even when the engine that made it is gone.
    SessionNetPositionSource(std::shared_ptr<PositionsRepository> positions, StreamPagesHold pages,
                             QObject* parent = nullptr);
    ~SessionNetPositionSource() override;

    LiveSubscription follow() override;
    const QList<NetPosition>& positions() const override { return m_rows; }
    bool isLoaded() const override { return m_loaded; }
    QCoro::Task<Result<QList<NetPosition>>> refresh() override;

    // A session began: what an earlier one left is dropped, and the followers still held get a
    // fresh read and the live merges.
    void sessionStarted();
    // The session ended: rows, reads in flight and the stream slot are dropped.
    void clear();

    // A position message merged into the rows (idempotent; a message for a row not held adds it).
    void merge(const PositionStreamMessage& message);
    int followers() const { return m_followers; }

private:
    static QCoro::Task<Result<QList<NetPosition>>> runRead(QPointer<SessionNetPositionSource> self,
                                                           std::shared_ptr<PositionsRepository> positions,
                                                           quint64 generation);
    bool apply(const PositionStreamMessage& message);
    void takeRows(QList<NetPosition> rows);
    void fillSlot();
    void releaseSlot();

    std::shared_ptr<PositionsRepository> m_positions;
    StreamPagesHold m_pages;
    QList<NetPosition> m_rows;
    QHash<QString, qsizetype> m_index;
    // Messages that came while the newest read was out: they are merged over its rows.
    QList<PositionStreamMessage> m_sinceRead;
    quint64 m_generation = 0;
    quint64 m_slotToken = 0;
    int m_followers = 0;
    bool m_loaded = false;
    bool m_reading = false;
};

} // namespace brakenvale
