/*
 * Turns one loosely shaped stream event into a feed item, or into nothing. The payload is first
 * dug out of its wrappers, then the channel is picked from the payload's type, the channel field
 * and the event name, and after that the text, time, id and flags are filled in. The order counts:
 * the channel decides whether an id may be derived from the order or category and which default
 * title applies, and the time must be settled before an id can be built from it.
 */
#include "features/account_stream/data/account_stream_feed_parser.h"

#include "core/utils/date_formatter.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using streamjson::textOf;

QString feedText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return streamjson::firstText(map, keys);
}

bool looksLikeFeedPayload(const QJsonObject& map) {
    return !feedText(map, {"title", "content", "body", "message", "text", "message_type", "messageType"}).isEmpty();
}

// Searches wrapper objects first, then the first elements of arrays, then the map itself. With a
// payload holding a title inside an otherwise textless data object, the recursion returns that
// inner payload. With a title on the outside and a textless data object within, data becomes just
// the fallback and the outer map wins.
QJsonObject feedPayloadOf(const QJsonObject& map, int depth = 0) {
    std::optional<QJsonObject> fallback;
    // Bounds the recursion on deeply nested input: depths 0 to 7 unwrap objects, depth 8 looks at
    // arrays and the map itself.
    if (depth < 8) {
        for (const char* key : {"data", "payload", "result", "record", "message_setting", "announcement", "message"}) {
            const QJsonValue value = map.value(QLatin1String(key));
            if (!value.isObject() || value.toObject().isEmpty())
                continue;
            const QJsonObject nested = value.toObject();
            if (looksLikeFeedPayload(nested))
                return nested;
            const QJsonObject inner = feedPayloadOf(nested, depth + 1);
            if (looksLikeFeedPayload(inner))
                return inner;
            if (!fallback)
                fallback = nested;
        }
    }
    for (const char* key : {"data", "payload", "events", "items"}) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isArray() || value.toArray().isEmpty() || !value.toArray().first().isObject())
            continue;
        const QJsonObject first = value.toArray().first().toObject();
        // An array offers its first object alone, and that is taken even without text when no
        // wrapper object gave a fallback.
        if (looksLikeFeedPayload(first) || !fallback)
            return first;
    }
    if (looksLikeFeedPayload(map))
        return map;
    return fallback ? *fallback : map;
}

std::optional<AccountStreamChannel> feedChannelFor(const QString& name, const QJsonObject& event,
                                                   const QJsonObject& payload) {
    const QString type = feedText(payload, {"message_type", "messageType", "type"}).toLower();
    // An announcement type outranks the channel field, so an event on the messages channel typed
    // system_announcement still lands in announcements.
    if (type.contains(u"announcement"))
        return AccountStreamChannel::announcements;
    QString channel = textOf(event.value(QLatin1String("channel"))).trimmed().toLower();
    if (channel.isEmpty())
        channel = textOf(payload.value(QLatin1String("channel"))).trimmed().toLower();
    if (channel == u"notifications" || channel == u"notification")
        return AccountStreamChannel::notifications;
    if (channel == u"announcements" || channel == u"announcement")
        return AccountStreamChannel::announcements;
    if (channel == u"messages" || channel == u"message")
        return AccountStreamChannel::messages;
    const QString lower = name.toLower();
    if (lower.startsWith(u"notification"))
        return AccountStreamChannel::notifications;
    if (lower.contains(u"announcement"))
        return AccountStreamChannel::announcements;
    // Has to come before the general message test below, which would claim a name such as
    // message_setting_updated. Here the type decides: notification, then message, then rule, which
    // yields nothing; a missing or other type counts as an announcement.
    if (lower.contains(u"message_setting") || lower.contains(u"messagesetting") ||
        channel.contains(u"message_setting")) {
        if (type.contains(u"notification"))
            return AccountStreamChannel::notifications;
        if (type.contains(u"message"))
            return AccountStreamChannel::messages;
        if (type.contains(u"rule"))
            return std::nullopt;
        return AccountStreamChannel::announcements;
    }
    if (lower.startsWith(u"message") && !lower.contains(u"subscription"))
        return AccountStreamChannel::messages;
    return std::nullopt;
}

bool isChannelLikeLabel(const QString& text) {
    static const QStringList kChannelLabels = {QStringLiteral("announcement"), QStringLiteral("announcements"),
                                               QStringLiteral("message"),      QStringLiteral("messages"),
                                               QStringLiteral("notification"), QStringLiteral("notifications")};
    return kChannelLabels.contains(text.trimmed().toLower());
}

// Prefers an id from the payload. For notifications alone one is derived: order id "A7" with time
// "T1" gives "notification-A7-T1". An empty result leaves the id to the caller.
QString resolveFeedId(AccountStreamChannel channel, const QJsonObject& payload) {
    const QString direct = feedText(payload, {"id", "notification_id", "message_id", "announcement_id", "uuid"});
    if (!direct.isEmpty() || channel != AccountStreamChannel::notifications)
        return direct;
    QJsonValue orderId = streamjson::mapOf(payload.value(QLatin1String("payload"))).value(QLatin1String("order_id"));
    if (!streamjson::isPresent(orderId))
        orderId = payload.value(QLatin1String("order_id"));
    const QJsonValue time = streamjson::firstPresent(payload, {"created_at", "createdAt", "timestamp"});
    if (streamjson::isPresent(orderId))
        return QStringLiteral("notification-") + textOf(orderId) + u'-' + textOf(time);
    const QString category = textOf(payload.value(QLatin1String("category")));
    // The time is required here, since recipient and category alone would give two notifications
    // of the same kind the same id.
    if (!category.isEmpty() && streamjson::isPresent(time))
        return QStringLiteral("notification-") + textOf(payload.value(QLatin1String("recipient_profile_id"))) + u'-' +
               category + u'-' + textOf(time);
    return {};
}

// The text becomes part of fallback ids, so another format would give the same item a different
// id.
QString feedTimeText(const QDateTime& time) {
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return text;
}

bool readFeedReadFlag(const QJsonObject& payload) {
    QJsonValue value = payload.value(QLatin1String("read"));
    if (!streamjson::isPresent(value))
        value = payload.value(QLatin1String("is_read"));
    if (value.isBool())
        return value.toBool();
    if (!streamjson::isPresent(value))
        return false;
    // A value that is no boolean counts as read just when its text is "true" in any letter case; a
    // number 1 leaves the item unread.
    return textOf(value).toLower() == u"true";
}

} // namespace

std::optional<AccountStreamFeedItem> parseAccountStreamFeedItem(const QJsonObject& event, const QString& name,
                                                                const QDateTime& now) {
    const QJsonObject payload = feedPayloadOf(event);
    const std::optional<AccountStreamChannel> channel = feedChannelFor(name, event, payload);
    if (!channel)
        return std::nullopt;
    AccountStreamFeedItem item;
    item.channel = *channel;
    item.title = feedText(payload, {"title"});
    if (item.title.isEmpty()) {
        const QString label = feedText(payload, {"name"});
        // A name that merely repeats a channel, such as "Notifications", is no title; the default
        // title at the end takes its place.
        if (!isChannelLikeLabel(label))
            item.title = label;
    }
    item.body = feedText(payload, {"body", "content", "message", "text", "description"});
    // Must run before the default title is set; otherwise an event without any text would become
    // an item titled "Message".
    if (item.title.isEmpty() && item.body.isEmpty())
        return std::nullopt;
    QJsonValue time =
        streamjson::firstPresent(payload, {"created_at", "createdAt", "timestamp", "updated_at", "updatedAt"});
    if (!streamjson::isPresent(time))
        time = event.value(QLatin1String("timestamp"));
    const std::optional<QDateTime> parsed = DateFormatter::parseApiDateTime(time.toVariant());
    item.createdAt = parsed ? *parsed : now;
    item.id = resolveFeedId(*channel, payload);
    if (item.id.isEmpty())
        item.id = channelName(*channel) + u'-' + feedTimeText(item.createdAt);
    const QString type = feedText(payload, {"type", "message_type", "category"});
    // Set only when there is text, so that the item's own default stays otherwise; priority and
    // source follow the same rule.
    if (!type.isEmpty())
        item.type = type;
    const QString priority = feedText(payload, {"priority"});
    if (!priority.isEmpty())
        item.priority = priority;
    const QString source = feedText(payload, {"source"});
    if (!source.isEmpty())
        item.source = source;
    item.isRead = readFeedReadFlag(payload);
    if (item.title.isEmpty()) {
        item.title = *channel == AccountStreamChannel::notifications   ? QStringLiteral("Notification")
                     : *channel == AccountStreamChannel::announcements ? QStringLiteral("Announcement")
                                                                       : QStringLiteral("Message");
    }
    return item;
}

} // namespace brakenvale
