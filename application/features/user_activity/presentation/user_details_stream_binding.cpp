/*
 * Passes one viewed user's live messages on to the state holders of his bound tabs. Each bind
 * method builds small receivers that test a message against the user and turn it into the tab's
 * event. The receivers go to the page registry, the broadcast signals or both, and what is needed
 * to undo each registration is collected in `m_releases` and `m_connections`. A receiver holds its
 * bloc through a QPointer, so a message that comes after the bloc has gone does nothing. The
 * destructor ends all registrations together.
 */
#include "features/user_activity/presentation/user_details_stream_binding.h"

#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/user_activity/domain/user_details_stream_scope.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"

#include <functional>
#include <memory>
#include <vector>

namespace brakenvale {

namespace {

// Orders of the viewed user, and messages without an order (a gap recovery that asks for a
// refresh among them), pass.
bool bindingOrderPasses(const OrderStreamMessage& message, const UserDetailsStreamUser& user) {
    // Tested before the order, so a refresh request reaches the tab even if it carries an order of
    // another user.
    if (message.kind == OrderStreamEventKind::gapRecovery && message.refreshRequired)
        return true;
    if (!message.order)
        return true;
    return UserDetailsStreamScope::orderMatches(*message.order, user.authId, user.userId, user.userName);
}

// The messages carry the profile as a number, the user list as text. Only a whole number above
// zero counts: " 42 " gives 42, while "", "0", "-3" and "4x" give none. Callers treat none as no
// match, so an unreadable id never pairs with a message whose profile is 0.
std::optional<qint64> bindingProfileNumber(const QString& userId) {
    bool read = false;
    const qint64 id = userId.trimmed().toLongLong(&read);
    return read && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Fills the registry's `slot` with `receive` (the newest dialog wins it) and keeps in `releases`
// the release of that registration, for when the binding goes.
template <class Slot, class Receive>
void fillPageSlot(const StreamPagesHold& pages, Slot OrdersStreamPageRegistry::*slot, Receive receive,
                  std::vector<std::function<void()>>& releases) {
    if (!pages)
        return;
    const quint64 token = ((*pages).*slot).fill(std::move(receive));
    // The release keeps the slot as a member pointer inside a plain closure, so slots with
    // different handler types share one list. The token names this registration and not whatever
    // the slot holds by then.
    releases.push_back([pages, slot, token] { ((*pages).*slot).release(token); });
}

// The viewed user's order messages, as the order tab's stream event `Event`, to `bloc` while it lives.
template <class Event, class Bloc>
auto orderReceiver(Bloc& bloc, const UserDetailsStreamUser& user) {
    // `user` is copied into the receiver, so it needs nothing from the binding when it runs.
    return [target = QPointer<Bloc>(&bloc), user](const OrderStreamMessage& message) {
        if (target && bindingOrderPasses(message, user))
            target->add(Event{message, user.authId, user.userName});
    };
}

} // namespace

// Only stores its arguments; no message is received until a bind method is called.
UserDetailsStreamBinding::UserDetailsStreamBinding(UserDetailsStreamUser user, StreamPagesHold pages,
                                                   AccountStreamBroadcasts* broadcasts, QObject* parent)
    : QObject(parent), m_user(std::move(user)), m_pages(pages), m_broadcasts(broadcasts) {}

// The page slots know nothing of this object's lifetime, so without the releases the registry
// would keep receivers of a closed dialog. The signal connections are cut first, then the slots
// are given back.
UserDetailsStreamBinding::~UserDetailsStreamBinding() {
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    for (const auto& release : m_releases)
        release();
}

void UserDetailsStreamBinding::bindPositions(UserPositionBloc& bloc) {
    QPointer<UserPositionBloc> target(&bloc);
    const UserDetailsStreamUser user = m_user;
    const auto onPosition = [target, user](const PositionStreamMessage& message) {
        // The user id goes along because the bloc may build its first loaded state from this very
        // message, before a load has given it one.
        if (target && UserDetailsStreamScope::positionMatches(message, user.authId, user.userId))
            target->add(HandleUserPositionStreamMessageEvent{message, user.userId});
    };
    const auto onWallet = [target, user](const WalletUpdatedStreamMessage& message) {
        const std::optional<qint64> profile = bindingProfileNumber(user.userId);
        if (target && profile && *profile == message.profileId)
            target->add(HandleUserWalletUpdatedStreamMessageEvent{message});
    };
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsPositionsHandler, onPosition, m_releases);
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsPositionsWalletHandler, onWallet, m_releases);
    if (m_broadcasts) {
        // `this` as context object ties the connection to the binding; the bloc's own lifetime is
        // covered by the QPointer in the receiver.
        m_connections.push_back(
            connect(m_broadcasts.data(), &AccountStreamBroadcasts::positionMessages, this, onPosition));
        m_connections.push_back(
            connect(m_broadcasts.data(), &AccountStreamBroadcasts::walletUpdatedMessages, this, onWallet));
    }
}

void UserDetailsStreamBinding::bindTrades(UserTradesBloc& bloc) {
    const auto onOrder = orderReceiver<HandleUserTradesStreamMessageEvent>(bloc, m_user);
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsTradesHandler, onOrder, m_releases);
    if (m_broadcasts)
        m_connections.push_back(connect(m_broadcasts.data(), &AccountStreamBroadcasts::orderMessages, this, onOrder));
}

// Orders pass here whatever their status. The bloc matches the user once more and decides whether
// the row stays or leaves.
void UserDetailsStreamBinding::bindPendingOrders(UserPendingOrderBloc& bloc) {
    const auto onOrder = orderReceiver<HandleUserPendingOrderStreamMessageEvent>(bloc, m_user);
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsPendingOrdersHandler, onOrder, m_releases);
    if (m_broadcasts)
        m_connections.push_back(connect(m_broadcasts.data(), &AccountStreamBroadcasts::orderMessages, this, onOrder));
}

void UserDetailsStreamBinding::bindRejectionLog(UserRejectionLogBloc& bloc) {
    QPointer<UserRejectionLogBloc> target(&bloc);
    const UserDetailsStreamUser user = m_user;
    const auto onRejection = [target, user](const RejectionLogStreamMessage& message) {
        if (target && UserDetailsStreamScope::rejectionMatches(message, user.authId, user.userId, user.userName))
            target->add(UpsertUserRejectionLogFromStreamEvent{message});
    };
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsRejectionLogHandler, onRejection, m_releases);
    if (m_broadcasts) {
        m_connections.push_back(
            connect(m_broadcasts.data(), &AccountStreamBroadcasts::rejectionLogMessages, this, onRejection));
    }
}

void UserDetailsStreamBinding::bindCredit(UserCreditBloc& bloc) {
    QPointer<UserCreditBloc> target(&bloc);
    // Read once, at binding. With an id that is not a positive number both receivers stay bound
    // but drop each message.
    const std::optional<qint64> profile = bindingProfileNumber(m_user.userId);
    const auto onCredit = [target, profile](const WalletCreditStreamMessage& message) {
        // Either side is enough: with profile 42 viewed, a transfer from 42 to 7 and one from 7 to
        // 42 both pass.
        if (target && profile && (message.fromProfileId == *profile || message.toProfileId == *profile))
            target->add(UpsertUserCreditFromStreamEvent{message});
    };
    const auto onWallet = [target, profile](const WalletUpdatedStreamMessage& message) {
        if (target && profile && *profile == message.profileId)
            target->add(ApplyWalletUpdatedToUserCreditEvent{message});
    };
    fillPageSlot(m_pages, &OrdersStreamPageRegistry::userDetailsCreditHandler, onCredit, m_releases);
    if (m_broadcasts) {
        m_connections.push_back(
            connect(m_broadcasts.data(), &AccountStreamBroadcasts::walletCreditMessages, this, onCredit));
        // The wallet receiver fills no page slot here, so without a broadcast source the credit
        // tab gets credit messages only.
        m_connections.push_back(
            connect(m_broadcasts.data(), &AccountStreamBroadcasts::walletUpdatedMessages, this, onWallet));
    }
}

} // namespace brakenvale
