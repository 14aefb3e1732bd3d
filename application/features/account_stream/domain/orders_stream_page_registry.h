#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/live_profile_scope.h"

#include <QList>
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>

namespace brakenvale {

// One handler slot of the page registry. A screen fills it when it starts (the newest screen of
// a kind wins) and releases it with the token it got, so that a closing screen never clears the
// slot of a newer one.
template <class... Args>
class StreamPageSlot {
public:
    using Handler = std::function<void(Args...)>;

    quint64 fill(Handler handler) {
        m_handler = std::move(handler);
        return m_token = ++m_next;
    }
    // Empties the slot only when it still holds the registration of `token`.
    bool release(quint64 token) {
        if (token == 0 || token != m_token)
            return false;
        m_handler = {};
        m_token = 0;
        return true;
    }
    void clear() {
        m_handler = {};
        m_token = 0;
    }
    bool isFilled() const { return bool(m_handler); }
    quint64 token() const { return m_token; }
    void call(Args... args) const {
        if (m_handler) {
            Handler copy = m_handler; // the handler may release its own slot
            copy(args...);
        }
    }

private:
    Handler m_handler;
    quint64 m_token = 0;
    quint64 m_next = 0;
};

// The handler slots of the live book screens and bindings. The account stream hands each order,
// position, deal, wallet and rejection message to the filled slots of its kind synchronously,
// inside the frame's handling, before any broadcast listener runs. The books' slots take only
// the events of `liveScope` (the user details' slots show one user's rows and take every event;
// the session's net positions take the scope without the chosen user). One per engine.
class OrdersStreamPageRegistry {
public:
    using OrderSlot = StreamPageSlot<const OrderStreamMessage&>;
    using ClientOrderSlot = StreamPageSlot<const OrderStreamMessage&, bool>;
    using PositionSlot = StreamPageSlot<const PositionStreamMessage&>;
    using DealSlot = StreamPageSlot<const DealStreamMessage&>;
    using WalletCreditSlot = StreamPageSlot<const WalletCreditStreamMessage&>;
    using WalletUpdatedSlot = StreamPageSlot<const WalletUpdatedStreamMessage&>;
    using RejectionSlot = StreamPageSlot<const RejectionLogStreamMessage&>;

    // Order messages, in dispatch order.
    ClientOrderSlot tradesHandler;
    ClientOrderSlot pendingOrdersHandler;
    OrderSlot deletedTradesHandler;
    OrderSlot rejectedTradesHandler;
    OrderSlot rejectionLogOrderHandler;
    OrderSlot userDetailsTradesHandler;
    OrderSlot userDetailsPendingOrdersHandler;
    // Position messages.
    PositionSlot netPositionsHandler;
    PositionSlot mobilePositionsHandler;
    PositionSlot userDetailsPositionsHandler;
    // The session's net positions beside the book (the order ticket, the market watch markers).
    PositionSlot netPositionSourceHandler;
    // Deal messages.
    DealSlot dealsHandler;
    DealSlot mobileDealsHandler;
    // Wallet credit messages.
    WalletCreditSlot creditHistoryHandler;
    WalletCreditSlot creditHistorySecondaryHandler;
    WalletCreditSlot userDetailsCreditHandler;
    // Wallet snapshots.
    WalletUpdatedSlot netPositionsWalletHandler;
    WalletUpdatedSlot mobilePositionsWalletHandler;
    WalletUpdatedSlot userDetailsPositionsWalletHandler;
    WalletUpdatedSlot positionSummaryWalletHandler;
    // Rejection log messages.
    RejectionSlot rejectionLogHandler;
    RejectionSlot rejectionLogSecondaryHandler;
    RejectionSlot userDetailsRejectionLogHandler;

    // Whose events the books take, asked afresh for every event; unset, every event.
    std::function<LiveProfileScope()> liveScope;

    // Set by the trades and pending-orders screens each time they register.
    bool tradesIsClient = true;
    bool pendingOrdersIsClient = true;

    void dispatch(const OrderStreamMessage& message) const;
    void dispatchPosition(const PositionStreamMessage& message) const;
    void dispatchDeal(const DealStreamMessage& message) const;
    void dispatchWalletCredit(const WalletCreditStreamMessage& message) const;
    void dispatchWalletUpdated(const WalletUpdatedStreamMessage& message) const;
    void dispatchRejectionLog(const RejectionLogStreamMessage& message) const;

    // Empties every slot; the two client flags and the scope keep their values.
    void clear();

private:
    LiveProfileScope currentScope() const;
};

// A screen's hold on its session's page registry. A screen keeps the registry whole while it
// lives, so that a screen closed after its session has ended still releases its slot into a
// registry that is there (the session's objects go once the last hold does). Built from the
// registry's shared owner in the application; a test may lend one it keeps itself.
class StreamPagesHold {
public:
    StreamPagesHold() = default;
    StreamPagesHold(std::nullptr_t) {}
    StreamPagesHold(std::shared_ptr<OrdersStreamPageRegistry> owned) : m_pages(std::move(owned)) {}
    StreamPagesHold(OrdersStreamPageRegistry* lent) : m_pages(lent, [](OrdersStreamPageRegistry*) {}) {}

    OrdersStreamPageRegistry* get() const { return m_pages.get(); }
    OrdersStreamPageRegistry* operator->() const { return m_pages.get(); }
    OrdersStreamPageRegistry& operator*() const { return *m_pages; }
    explicit operator bool() const { return bool(m_pages); }

private:
    std::shared_ptr<OrdersStreamPageRegistry> m_pages;
};

// The feed items of the session, as three newest-first lists without repeated ids. Notifies
// listeners of every change. One per engine.
class AccountStreamRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void prepend(const AccountStreamFeedItem& item);
    void clear();

    const QList<MessageEntity>& messages() const { return m_messages; }
    const QList<AnnouncementEntity>& announcements() const { return m_announcements; }
    const QList<MarketWatchNotification>& notifications() const { return m_notifications; }

Q_SIGNALS:
    void changed();

private:
    QList<MessageEntity> m_messages;
    QList<AnnouncementEntity> m_announcements;
    QList<MarketWatchNotification> m_notifications;
};

} // namespace brakenvale
