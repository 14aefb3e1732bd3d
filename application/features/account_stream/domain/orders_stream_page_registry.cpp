/*
 * Hands stream messages to the page slots of their kind and keeps the session's feed lists. Order,
 * position, deal and rejection-log messages have their live profile tested against the current
 * scope, while the user details' slots are called outside that test and wallet messages are not
 * tested. Handlers run one after another within the dispatch call, so a slow one delays the rest.
 * The feed part stands apart: it updates a list first and then signals the change.
 */
#include "features/account_stream/domain/orders_stream_page_registry.h"

namespace brakenvale {
namespace {

// Drops the entry with the same id before inserting, so a repeated item moves to the front with
// its newest content: ids 3, 2, 1 with 2 arriving again become 2, 3, 1.
template <class Entry>
void prependUnique(QList<Entry>& list, const Entry& entry) {
    list.removeIf([&entry](const Entry& existing) { return existing.id == entry.id; });
    list.prepend(entry);
}

} // namespace

LiveProfileScope OrdersStreamPageRegistry::currentScope() const {
    // Calling an empty std::function throws, so an unset scope falls back to a default one.
    return liveScope ? liveScope() : LiveProfileScope{};
}

void OrdersStreamPageRegistry::dispatch(const OrderStreamMessage& message) const {
    // Asked once for all five book slots, so a handler that changes the scope cannot split one
    // message between them.
    if (currentScope().admits(liveProfileOf(message))) {
        tradesHandler.call(message, tradesIsClient);
        pendingOrdersHandler.call(message, pendingOrdersIsClient);
        deletedTradesHandler.call(message);
        rejectedTradesHandler.call(message);
        rejectionLogOrderHandler.call(message);
    }
    userDetailsTradesHandler.call(message);
    userDetailsPendingOrdersHandler.call(message);
}

void OrdersStreamPageRegistry::dispatchPosition(const PositionStreamMessage& message) const {
    // Scope and profile are read before any handler runs, so both tests below judge the message by
    // the same state.
    const LiveProfileScope scope = currentScope();
    const std::optional<qint64> profile = liveProfileOf(message);
    if (scope.admits(profile)) {
        netPositionsHandler.call(message);
        mobilePositionsHandler.call(message);
    }
    userDetailsPositionsHandler.call(message);
    // With a user chosen, another user's position can fail the first test and still reach this
    // slot.
    if (scope.withoutChoice().admits(profile))
        netPositionSourceHandler.call(message);
}

void OrdersStreamPageRegistry::dispatchDeal(const DealStreamMessage& message) const {
    if (!currentScope().admits(liveProfileOf(message)))
        return;
    dealsHandler.call(message);
    mobileDealsHandler.call(message);
}

void OrdersStreamPageRegistry::dispatchWalletCredit(const WalletCreditStreamMessage& message) const {
    creditHistoryHandler.call(message);
    creditHistorySecondaryHandler.call(message);
    userDetailsCreditHandler.call(message);
}

void OrdersStreamPageRegistry::dispatchWalletUpdated(const WalletUpdatedStreamMessage& message) const {
    netPositionsWalletHandler.call(message);
    mobilePositionsWalletHandler.call(message);
    userDetailsPositionsWalletHandler.call(message);
    positionSummaryWalletHandler.call(message);
}

void OrdersStreamPageRegistry::dispatchRejectionLog(const RejectionLogStreamMessage& message) const {
    if (currentScope().admits(liveProfileOf(message))) {
        rejectionLogHandler.call(message);
        rejectionLogSecondaryHandler.call(message);
    }
    userDetailsRejectionLogHandler.call(message);
}

// Each slot's token counter keeps running, so a token from before the clear cannot release a later
// registration: after token 3 and a clear, the next fill gets 4 and releasing 3 does nothing.
void OrdersStreamPageRegistry::clear() {
    tradesHandler.clear();
    pendingOrdersHandler.clear();
    deletedTradesHandler.clear();
    rejectedTradesHandler.clear();
    rejectionLogOrderHandler.clear();
    userDetailsTradesHandler.clear();
    userDetailsPendingOrdersHandler.clear();
    netPositionsHandler.clear();
    mobilePositionsHandler.clear();
    userDetailsPositionsHandler.clear();
    netPositionSourceHandler.clear();
    dealsHandler.clear();
    mobileDealsHandler.clear();
    creditHistoryHandler.clear();
    creditHistorySecondaryHandler.clear();
    userDetailsCreditHandler.clear();
    netPositionsWalletHandler.clear();
    mobilePositionsWalletHandler.clear();
    userDetailsPositionsWalletHandler.clear();
    positionSummaryWalletHandler.clear();
    rejectionLogHandler.clear();
    rejectionLogSecondaryHandler.clear();
    userDetailsRejectionLogHandler.clear();
}

void AccountStreamRegistry::prepend(const AccountStreamFeedItem& item) {
    switch (item.channel) {
    case AccountStreamChannel::orders:
        // Orders have no feed list; returning instead of breaking keeps changed() from firing when
        // nothing changed.
        return;
    case AccountStreamChannel::notifications:
        prependUnique(m_notifications, item.toMarketWatchNotification());
        break;
    case AccountStreamChannel::announcements:
        prependUnique(m_announcements, item.toAnnouncementEntity());
        break;
    case AccountStreamChannel::messages:
        prependUnique(m_messages, item.toMessageEntity());
        break;
    }
    Q_EMIT changed();
}

void AccountStreamRegistry::clear() {
    m_messages.clear();
    m_announcements.clear();
    m_notifications.clear();
    Q_EMIT changed();
}

} // namespace brakenvale
