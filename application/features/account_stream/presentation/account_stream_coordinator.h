#pragma once

#include "core/storage/notification_settings_store.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class AccountStreamRegistry;
class OrdersStreamService;

// One audible order alert: a pending-style order placed or executed.
struct PendingOrderLocalAlert {
    NS kind = NS::pendingOrder;
    QString title{};
    QString body{};
    QString payload{};
    int notificationId = 0;
    QString dedupeKey{};

    static std::optional<PendingOrderLocalAlert> fromOrder(OrderStreamEventKind kind, const OrderRecord& order);
    // The order id, ":" and the kind's name, for a notification feed id naming an order.
    static std::optional<QString> dedupeKeyForFeed(const QString& feedItemId, NS kind);
    static std::optional<QString> orderIdFromNotificationFeedId(const QString& feedItemId);
};

// Runs beside the account stream for a signed-in session: records every feed item in the feed
// registry, and sounds an order alert for a placed or executed pending order (from a
// notification or an order event), at most once per order and kind within 15 s of the first.
class AccountStreamCoordinator : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        OrdersStreamService& service;
        AccountStreamRegistry& feeds;
        // The person's notification switches; none disables the alerts that need them.
        std::function<const NotificationSettingsStore*()> settings = [] { return nullptr; };
        std::function<bool()> isClientSession = [] { return false; };
        std::function<void()> playAlert = [] {};
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };
    static constexpr qint64 kDedupeWindowMs = 15000;

    explicit AccountStreamCoordinator(Dependencies dependencies, QObject* parent = nullptr);
    ~AccountStreamCoordinator() override;

    void start();
    // Stops listening, forgets recent alerts and empties the feed registry; no handler runs after.
    void stop();
    bool isStarted() const { return m_started; }
    int alertsRaised() const { return m_alertsRaised; }

private:
    void onFeedItem(const AccountStreamFeedItem& item);
    void onOrderMessage(const OrderStreamMessage& message);
    bool markAlertIfNew(const QString& key);
    void raise();

    Dependencies m_deps;
    QMetaObject::Connection m_feedSubscription;
    QMetaObject::Connection m_orderSubscription;
    bool m_started = false;
    QHash<QString, QDateTime> m_recentAlerts;
    int m_alertsRaised = 0;
};

} // namespace brakenvale
