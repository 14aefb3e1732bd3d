/*
 * Registers a factory for notification state holders and supplies the session-scoped module that
 * ties the announcement popups and the depth session to a sign-in. The registry is filled first,
 * subscribeSession then hangs the clean-up on sign-out, and start makes the popup listener and
 * connects it to the feed at each sign-in. A change of the feed sends its three lists through the
 * listener again from the beginning, so the code relies on the listener to drop entries it has
 * shown. The hub subscriptions and the listener are tied to one owner object inside the module.
 */
#include "features/market_watch/market_watch_panels_module.h"

#include "core/di/service_registry.h"
#include "core/network/request_layer.h"
#include "core/platform/app_process_restart.h"
#include "core/session/session_hub.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"

#include <QPointer>

namespace brakenvale {

namespace market_watch_panels_module {

void registerServices(ServiceRegistry& registry) {
    // The depth session and the ticket's view of it are the market watch's services, which price it.
    if (!registry.isRegistered<MarketWatchNotificationBloc>() && registry.isRegistered<RequestLayer>()) {
        registry.registerFactory<MarketWatchNotificationBloc>([&registry] {
            // The layer is looked up for each holder made, not at registration, and the fetch
            // callback keeps its own share of it.
            std::shared_ptr<RequestLayer> layer = registry.get<RequestLayer>();
            auto* bloc = new MarketWatchNotificationBloc([layer](GetMarketWatchNotificationsParams params) {
                return fetchMarketWatchNotificationsPage(layer->apiType(), layer->api(), params.pageNumber);
            });
            // The deleter shares the layer as well, so the layer is still there while the holder's
            // destructor runs, and this share is let go only after the delete.
            return std::shared_ptr<MarketWatchNotificationBloc>(bloc,
                                                                [layer](MarketWatchNotificationBloc* b) { delete b; });
        });
    }
}

} // namespace market_watch_panels_module

namespace {

// The session's live feed entries as the popup listener reads them.
AccountStreamFeedItem panelFeedItem(AccountStreamChannel channel, const QString& id, const QString& title,
                                    const QString& body, const QDateTime& time) {
    AccountStreamFeedItem item;
    item.channel = channel;
    item.id = id;
    item.title = title;
    item.body = body;
    item.createdAt = time;
    return item;
}

class MarketWatchPanelsModule final : public FeatureModule {
public:
    explicit MarketWatchPanelsModule(const ModuleMount& mount)
        : m_sl(mount.services), m_root(mount.root), m_session(&mount.session) {}

    // The depth session and the notices are the signed-in session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override { market_watch_panels_module::registerServices(sl); }

    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        // The depth session belongs to the signed-in user's screens.
        hub.onSigningOut(&m_owner, SignOutStep::notices, [sl] {
            if (sl->isRegistered<MarketDepthBloc>()) {
                std::shared_ptr<MarketDepthBloc> depth = sl->get<MarketDepthBloc>();
                if (depth->state().isOpen)
                    depth->add(CloseMarketDepthEvent{});
            }
        });
        // The announcements the session heard go with it, open or still to show.
        hub.onSigningOut(&m_owner, SignOutStep::notices, [this] {
            // The listener is missing when start returned early, and the sign-out step still has
            // to close the announcements in that case.
            if (m_listener)
                m_listener->endSession();
            MarketWatchAnnouncementPopup::closeAnnouncements();
        });
    }

    void start() override {
        // Without a window, a hub or a feed there is nothing to show or listen to, so start leaves
        // the listener null. The services and the sign-out steps work without it.
        if (!m_root || !m_session || !m_sl.isRegistered<AccountStreamRegistry>())
            return;
        m_listener = new MarketWatchAnnouncementPopupListener(m_root, &m_owner);
        if (m_sl.isRegistered<AppProcessRestart>()) {
            // Held weakly, so the popups do not prolong the life of the restart service. A restart
            // asked for after it has gone does nothing.
            std::weak_ptr<AppProcessRestart> restart = m_sl.get<AppProcessRestart>();
            m_listener->setRestart([restart] {
                if (std::shared_ptr<AppProcessRestart> held = restart.lock())
                    held->restart();
            });
        }
        // Each session's feed, from its sign-in on (the feed is the session's).
        QPointer<MarketWatchAnnouncementPopupListener> listener = m_listener;
        ServiceRegistry* sl = &m_sl;
        // The context object of the current feed connection. It sits in a shared box because the
        // sign-in callback is called again for later sessions and has to find the object the
        // previous call left there.
        auto link = std::make_shared<std::unique_ptr<QObject>>();
        m_session->onSignedIn(&m_owner, [sl, listener, link](const SignedInSession&) {
            // Replacing the context object deletes the old one, and Qt drops the connections made
            // with it. Without this, a second sign-in would add a second handler beside the first,
            // and one change would walk the lists twice.
            link->reset(new QObject);
            std::weak_ptr<AccountStreamRegistry> weak = sl->get<AccountStreamRegistry>();
            std::shared_ptr<AccountStreamRegistry> feed = weak.lock();
            // The handler holds the feed weakly, since a strong share stored in the feed's own
            // connection would keep the feed alive. Connecting delivers nothing by itself: entries
            // already in the feed are handed over with the next change.
            QObject::connect(feed.get(), &AccountStreamRegistry::changed, link->get(), [listener, weak] {
                std::shared_ptr<AccountStreamRegistry> feed = weak.lock();
                if (!listener || !feed)
                    return;
                // Each id pops up once; the listener drops what it showed already.
                for (const AnnouncementEntity& a : feed->announcements())
                    listener->deliver(
                        panelFeedItem(AccountStreamChannel::announcements, a.id, a.title, a.body, a.timestamp));
                // Notifications carry their time in createdAt, while announcements and messages
                // carry it in timestamp; all three end up in the item's createdAt.
                for (const MarketWatchNotification& n : feed->notifications())
                    listener->deliver(
                        panelFeedItem(AccountStreamChannel::notifications, n.id, n.title, n.body, n.createdAt));
                for (const MessageEntity& m : feed->messages())
                    listener->deliver(
                        panelFeedItem(AccountStreamChannel::messages, m.id, m.title, m.body, m.timestamp));
            });
        });
    }

private:
    ServiceRegistry& m_sl;
    QWidget* m_root = nullptr;
    // Guarded, so start can tell that the hub has gone and return.
    QPointer<SessionHub> m_session;
    // Turns null by itself when the listener is deleted. It is declared before m_owner and so
    // destroyed after it, which leaves it valid while the owner takes its children down.
    QPointer<MarketWatchAnnouncementPopupListener> m_listener;
    // The subscriptions and the listener end with the module.
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeMarketWatchPanelsModule(const ModuleMount& mount) {
    return std::make_unique<MarketWatchPanelsModule>(mount);
}

} // namespace brakenvale
