/*
 * Turns the account stream's two signals into feed entries and alert sounds. start connects feed
 * items to onFeedItem, which records them and may sound an alert, and order messages to
 * onOrderMessage, which builds a PendingOrderLocalAlert first. Both paths check the notification
 * settings, then markAlertIfNew, then call raise. They share m_recentAlerts and build their keys
 * alike, so an order reported both ways is recognised as one alert.
 */
#include "features/account_stream/presentation/account_stream_coordinator.h"

#include "core/utils/number_readers.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/account_stream/domain/stream_json.h"
#include "features/account_stream/presentation/orders_stream_service.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace brakenvale {
namespace {

// The name ends up in the dedupe key, so fromOrder and dedupeKeyForFeed must both take it from
// here for their keys to agree.
QString alertKindName(NS kind) {
    return kind == NS::executePendingOrder ? QStringLiteral("executePendingOrder")
                                           : NotificationSettingsStore::nameOf(kind);
}

// A number text as an alert shows it: a whole number without a decimal point, another number
// in its shortest form, anything else trimmed as written.
QString alertNumberText(const QString& text) {
    const QString trimmed = text.trimmed();
    const std::optional<double> number = realFromText(trimmed);
    if (!number)
        return trimmed;
    // Below 9.0e15 a double holds every whole number exactly and fits a qint64, so the cast loses
    // nothing: 1500.0 gives "1500". Larger values and infinity fail the test and take the shortest
    // form, as 0.50 does, giving "0.5".
    if (std::floor(*number) == *number && std::fabs(*number) < 9.0e15)
        return QString::number(qint64(*number));
    return QString::number(*number, 'g', QLocale::FloatingPointShortest);
}

QString alertQuantityLabel(const OrderRecord& order) {
    // Lots come before quantity, and a blank or "0" text passes to the next: lots "0" with
    // quantity "75" gives "75". With neither, the empty label is left out of the body.
    for (const QString& text : {order.lots, order.quantity}) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && trimmed != u"0")
            return alertNumberText(trimmed);
    }
    return {};
}

QString alertPriceLabel(const OrderRecord& order, bool executed) {
    if (executed) {
        // The first text that is not blank wins, from the price closest to the execution down to
        // the stop price.
        for (const QString& text : {order.executionPrice, order.averagePrice, order.price, order.stopPrice}) {
            if (!text.trimmed().isEmpty())
                return alertNumberText(text);
        }
        return {};
    }
    // An order only placed has no execution price, so its trigger price is shown; zero or less
    // gives an empty label, and the body then has no "@" part.
    const double trigger = order.displayTriggerPrice();
    return trigger > 0 ? alertNumberText(QString::number(trigger, 'g', QLocale::FloatingPointShortest)) : QString();
}

// Packs the first four digest bytes into 31 bits, dropping the lowest bit, so the id is never
// negative: four bytes of 0xFF give 0x7FFFFFFF. Unlike a seeded qHash, the same key gives the same
// id in every run.
int alertNotificationHash(const QString& key) {
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return int(quint32(quint8(digest[0])) << 23 | quint32(quint8(digest[1])) << 15 | quint32(quint8(digest[2])) << 7 |
               quint32(quint8(digest[3])) >> 1);
}

} // namespace

std::optional<PendingOrderLocalAlert> PendingOrderLocalAlert::fromOrder(OrderStreamEventKind kind,
                                                                        const OrderRecord& order) {
    if (!order.isPendingStyleOrder())
        return std::nullopt;
    // An update counts as executed only once the order is filled; an update of an unfilled order
    // raises nothing.
    const bool executed =
        kind == OrderStreamEventKind::filled || (kind == OrderStreamEventKind::updated && order.isFilled());
    if (!executed && kind != OrderStreamEventKind::created)
        return std::nullopt;
    PendingOrderLocalAlert alert;
    alert.kind = executed ? NS::executePendingOrder : NS::pendingOrder;
    alert.title = executed ? QStringLiteral("Order executed") : QStringLiteral("Order placed");
    const QString verb = executed ? QStringLiteral("executed") : QStringLiteral("placed");
    QStringList detail;
    const QString quantity = alertQuantityLabel(order);
    if (!quantity.isEmpty())
        detail << quantity;
    const QString symbol = order.displaySymbol();
    if (!symbol.isEmpty())
        detail << symbol;
    const QString price = alertPriceLabel(order, executed);
    if (!price.isEmpty())
        detail << QStringLiteral("@ ") + price;
    alert.body = order.pendingTypeDisplayLabel() + u' ' + verb;
    // With lots "2", symbol "ABC" and price "100.50" the detail reads "2 ABC @ 100.5"; empty parts
    // are not added, so no stray spaces appear.
    if (!detail.isEmpty())
        alert.body += QStringLiteral(" \u2014 ") + detail.join(u' ');
    // Order 42 when executed gives "42:executePendingOrder", the key dedupeKeyForFeed builds from
    // the feed id "notification-42" and the same kind.
    alert.dedupeKey = QString::number(order.id) + u':' + alertKindName(alert.kind);
    alert.payload = QStringLiteral("order-") + QString::number(order.id);
    alert.notificationId = alertNotificationHash(alert.dedupeKey);
    return alert;
}

std::optional<QString> PendingOrderLocalAlert::orderIdFromNotificationFeedId(const QString& feedItemId) {
    // The pattern is not anchored, so text around the match is ignored: "notification-42-x" still
    // gives "42".
    static const QRegularExpression kNotificationOrderPattern(QStringLiteral("notification-(\\d+)"));
    const QRegularExpressionMatch match = kNotificationOrderPattern.match(feedItemId.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> PendingOrderLocalAlert::dedupeKeyForFeed(const QString& feedItemId, NS kind) {
    const std::optional<QString> orderId = orderIdFromNotificationFeedId(feedItemId);
    if (!orderId)
        return std::nullopt;
    return *orderId + u':' + alertKindName(kind);
}

AccountStreamCoordinator::AccountStreamCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

AccountStreamCoordinator::~AccountStreamCoordinator() {
    QObject::disconnect(m_feedSubscription);
    QObject::disconnect(m_orderSubscription);
}

void AccountStreamCoordinator::start() {
    // A second start must not connect again, or each signal would run its handler twice.
    if (m_started)
        return;
    m_started = true;
    if (!m_feedSubscription)
        m_feedSubscription =
            connect(&m_deps.service, &OrdersStreamService::feedItems, this, &AccountStreamCoordinator::onFeedItem);
    if (!m_orderSubscription)
        m_orderSubscription =
            connect(&m_deps.service, &OrdersStreamService::messages, this, &AccountStreamCoordinator::onOrderMessage);
}

void AccountStreamCoordinator::stop() {
    m_started = false;
    QObject::disconnect(m_feedSubscription);
    m_feedSubscription = {};
    QObject::disconnect(m_orderSubscription);
    m_orderSubscription = {};
    // The connections are cut first, so that no later signal refills what is emptied here. The
    // count of alerts raised is kept.
    m_recentAlerts.clear();
    m_deps.feeds.clear();
}

bool AccountStreamCoordinator::markAlertIfNew(const QString& key) {
    const QDateTime now = m_deps.now();
    const QDateTime cutoff = now.addMSecs(-kDedupeWindowMs);
    // Dropping expired keys keeps the hash small and reopens them. A refused repeat does not renew
    // its time: alerts for one key at 0, 10 and 16 s sound at 0 and 16. A key exactly 15 s old
    // still blocks.
    m_recentAlerts.removeIf([&cutoff](const QHash<QString, QDateTime>::iterator& it) { return it.value() < cutoff; });
    if (m_recentAlerts.contains(key))
        return false;
    m_recentAlerts.insert(key, now);
    return true;
}

void AccountStreamCoordinator::raise() {
    ++m_alertsRaised;
    m_deps.playAlert();
    // The local notification step: on this desktop system the alert is the sound alone.
}

void AccountStreamCoordinator::onFeedItem(const AccountStreamFeedItem& item) {
    // Recorded before any test, so the feed also holds items of other channels and those whose
    // alert is switched off.
    m_deps.feeds.prepend(item);
    if (item.channel != AccountStreamChannel::notifications)
        return;
    const NotificationSettingsStore* settings = m_deps.settings();
    if (!settings)
        return;
    const QString type = item.type.value_or(QString());
    if (!settings->shouldShowOrderAlert(item.body, item.title, type))
        return;
    const std::optional<NS> kind = NotificationSettingsStore::resolveOrderAlertKey(item.body, item.title, type);
    if (!kind)
        return;
    const std::optional<QString> key = PendingOrderLocalAlert::dedupeKeyForFeed(item.id, *kind);
    // An item whose id names no order has no key and sounds without the repeat check.
    if (key && !markAlertIfNew(*key))
        return;
    raise();
}

void AccountStreamCoordinator::onOrderMessage(const OrderStreamMessage& message) {
    if (!m_deps.isClientSession() || !message.order)
        return;
    const std::optional<PendingOrderLocalAlert> alert = PendingOrderLocalAlert::fromOrder(message.kind, *message.order);
    if (!alert)
        return;
    const NotificationSettingsStore* settings = m_deps.settings();
    if (!settings || !settings->isEnabled(alert->kind))
        return;
    // Marked only after the settings allow the alert, so a switched-off one does not use up the
    // key and silence a later one.
    if (!markAlertIfNew(alert->dedupeKey))
        return;
    raise();
}

} // namespace brakenvale
