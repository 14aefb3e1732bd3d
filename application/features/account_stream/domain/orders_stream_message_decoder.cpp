/*
 * Turns raw frames of the account stream into JSON objects and answers what each object is about.
 * decodeOrdersStreamFrame passes the frame's content to decodeOrdersStreamMessages, which opens
 * lists and envelopes and leaves single elements to decodeOrdersStreamMessage. The other functions
 * work on one decoded object: they find its event name, its payload and whether it concerns the
 * account feed, support chat or binary trades. Input that cannot be decoded gives no message
 * instead of an error.
 */
#include "features/account_stream/domain/orders_stream_message_decoder.h"

#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace brakenvale {
namespace {

using streamjson::textOf;

std::optional<QJsonObject> parseJsonMapText(const QByteArray& utf8) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // Valid JSON that is not an object, such as a number or a list, is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A list whose every element is a whole number from 0 to 255: the bytes of a text.
std::optional<QByteArray> bytesOfList(const QJsonArray& list) {
    if (list.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(list.size());
    for (const QJsonValue& element : list) {
        if (!element.isDouble())
            return std::nullopt;
        const double number = element.toDouble();
        // The range is tested before the casts, which keeps them within what an int can hold; 65.5
        // fails the last test because its cast gives 65. One bad element rejects the whole list.
        if (number < 0 || number > 255 || number != double(int(number)))
            return std::nullopt;
        bytes.append(char(int(number)));
    }
    return bytes;
}

// Elements are decoded one by one, so an unreadable one is dropped while its neighbours are kept
// in order.
QList<QJsonObject> decodeList(const QJsonArray& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& element : list) {
        if (std::optional<QJsonObject> map = decodeOrdersStreamMessage(element))
            out.append(*map);
    }
    return out;
}

// The maps that the channel tests look at: the frame, then its "data", "payload" and "result"
// when they are non-empty maps.
QList<QJsonObject> channelProbeMaps(const QJsonObject& map) {
    // The frame itself comes first, and nested maps are taken from one level down only.
    QList<QJsonObject> maps{map};
    for (const char* key : {"data", "payload", "result"}) {
        const QJsonValue nested = map.value(QLatin1String(key));
        if (nested.isObject() && !nested.toObject().isEmpty())
            maps.append(nested.toObject());
    }
    return maps;
}

QString lowerTrimmedText(const QJsonValue& value) {
    return textOf(value).trimmed().toLower();
}

} // namespace

std::optional<QJsonObject> decodeOrdersStreamMessage(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    if (value.isString())
        return parseJsonMapText(value.toString().toUtf8());
    if (value.isArray()) {
        // The elements are character codes of a JSON text: [123, 125] reads as "{}" and gives an
        // empty object.
        const std::optional<QByteArray> bytes = bytesOfList(value.toArray());
        if (!bytes)
            return std::nullopt;
        // Malformed sequences become replacement characters rather than failing the frame.
        const QString text = QString::fromUtf8(*bytes);
        return parseJsonMapText(text.toUtf8());
    }
    if (!streamjson::isPresent(value))
        return std::nullopt;
    return parseJsonMapText(textOf(value).toUtf8());
}

// Tells a message from a mere wrapper: a non-blank event, type or channel, or any present data,
// marks the map as a message in its own right.
bool hasOrdersStreamIdentity(const QJsonObject& map) {
    for (const char* key : {"event", "type", "channel"}) {
        if (!textOf(map.value(QLatin1String(key))).trimmed().isEmpty())
            return true;
    }
    return streamjson::isPresent(map.value(QLatin1String("data")));
}

QList<QJsonObject> decodeOrdersStreamMessages(const QJsonValue& raw) {
    if (raw.isString()) {
        QJsonParseError error;
        const QByteArray utf8 = raw.toString().toUtf8();
        const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
        if (error.error != QJsonParseError::NoError)
            return {};
        // The text is parsed once and the result goes round again as an array or object, so the
        // recursion cannot come back to this branch.
        if (document.isArray())
            return decodeOrdersStreamMessages(document.array());
        if (document.isObject())
            return decodeOrdersStreamMessages(document.object());
        return {};
    }
    if (raw.isArray())
        return decodeList(raw.toArray());
    const std::optional<QJsonObject> map = decodeOrdersStreamMessage(raw);
    if (!map)
        return {};
    QJsonValue envelope = map->value(QLatin1String("events"));
    if (!streamjson::isPresent(envelope))
        envelope = map->value(QLatin1String("items"));
    // {"events": [{"event": "a"}, {"event": "b"}]} is unpacked into two messages. A map with an
    // identity stays whole even if it has "items", because the list is then part of its content.
    if (envelope.isArray() && !hasOrdersStreamIdentity(*map)) {
        const QJsonArray list = envelope.toArray();
        // An empty list, or one that does not start with an object, is not taken for an envelope,
        // and the map is returned as a single message.
        if (!list.isEmpty() && list.first().isObject())
            return decodeList(list);
    }
    return {*map};
}

QList<QJsonObject> decodeOrdersStreamFrame(const WsFrame& frame) {
    switch (frame.kind) {
    case WsFrame::Kind::object:
        return decodeOrdersStreamMessages(frame.object);
    case WsFrame::Kind::list:
        return decodeOrdersStreamMessages(frame.list);
    case WsFrame::Kind::text:
        return decodeOrdersStreamMessages(frame.text);
    // Ticks carry no account messages.
    case WsFrame::Kind::tick:
        return {};
    }
    return {};
}

// Names at the top level win over those inside "data", and a blank one is passed over: {"event": "
// ", "data": {"type": "Deal"}} gives "deal". The result is lower case, or empty when no key names
// the event.
QString resolveOrdersStreamEventName(const QJsonObject& map) {
    for (const char* key : {"event", "type", "event_type", "eventName"}) {
        const QString name = textOf(map.value(QLatin1String(key))).trimmed();
        if (!name.isEmpty())
            return name.toLower();
    }
    const QJsonValue data = map.value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonObject inner = data.toObject();
        for (const char* key : {"event", "type", "event_type"}) {
            const QString name = textOf(inner.value(QLatin1String(key))).trimmed();
            if (!name.isEmpty())
                return name.toLower();
        }
    }
    return {};
}

bool hasAccountFeedChannel(const QJsonObject& map) {
    static const QStringList kFeedChannels = {QStringLiteral("announcements"),    QStringLiteral("announcement"),
                                              QStringLiteral("message_settings"), QStringLiteral("message_setting"),
                                              QStringLiteral("messages"),         QStringLiteral("message"),
                                              QStringLiteral("notifications"),    QStringLiteral("notification")};
    for (const QJsonObject& probe : channelProbeMaps(map)) {
        // The channel needs an exact match, ignoring case and outer blanks; without one, the
        // message type of the same map is tried.
        if (kFeedChannels.contains(lowerTrimmedText(probe.value(QLatin1String("channel")))))
            return true;
        QJsonValue type = streamjson::firstPresent(probe, {"message_type", "messageType"});
        // Each fallback runs only while no type is present. A nested value that is not an object
        // reads as an empty one, so these lookups need no type check.
        if (!streamjson::isPresent(type))
            type = probe.value(QLatin1String("message_setting")).toObject().value(QLatin1String("message_type"));
        if (!streamjson::isPresent(type))
            type = probe.value(QLatin1String("announcement")).toObject().value(QLatin1String("message_type"));
        if (!streamjson::isPresent(type))
            type = map.value(QLatin1String("message_type"));
        const QString typeText = lowerTrimmedText(type);
        // Announcement types match anywhere in the text, while the other two must match in full.
        if (typeText == u"message" || typeText == u"notification" || typeText.contains(u"announcement"))
            return true;
    }
    return false;
}

bool isAccountFeedEvent(const QString& name) {
    const QString lower = name.toLower();
    // Names starting with "message" count unless they mention a subscription: "message_new" passes
    // and "message_subscription" does not. The name is lowered here but not trimmed.
    return lower.startsWith(u"notification") || lower.contains(u"announcement") ||
           lower.startsWith(u"message_setting") || (lower.startsWith(u"message") && !lower.contains(u"subscription"));
}

bool hasSupportChatChannel(const QJsonObject& map) {
    for (const QJsonObject& probe : channelProbeMaps(map)) {
        if (lowerTrimmedText(probe.value(QLatin1String("channel"))) == u"support_chat")
            return true;
    }
    return false;
}

// Accepts the plural and the singular spelling, in any case and with outer blanks.
bool isBinaryTradesChannel(const QString& text) {
    const QString lower = text.trimmed().toLower();
    return lower == u"binary_trades" || lower == u"binary_trade";
}

QJsonObject ordersStreamEventPayload(const QJsonObject& map) {
    const QJsonObject data = streamjson::mapOf(map.value(QLatin1String("data")));
    // An empty "data" counts as missing, so "payload" is tried next; with neither, the caller gets
    // an empty object.
    if (!data.isEmpty())
        return data;
    return streamjson::mapOf(map.value(QLatin1String("payload")));
}

} // namespace brakenvale
