/*
 * Turns loosely shaped server JSON into the support chat's messages, conversation rows, upload
 * replies and bulk-send results, and derives the short texts shown for them. The small readers at
 * the top turn a missing or unusable value into an empty string, a zero or no value, so the
 * parsers above them need few checks of their own. Live payloads are rewritten into the REST shape
 * and sent through the same parser, so both sources follow one set of rules. The three row parsers
 * share the preview, initials and list-id helpers, and treat peer profile id 0 as the support
 * desk. Apart from constant tables and patterns built on first use, no state is kept between
 * calls.
 */
#include "features/support_chat/domain/support_chat_records.h"

#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>

namespace brakenvale::support {

namespace {

// A value that is not given becomes an empty string here, so callers that must tell "absent" from
// "empty" have to test jsonGiven themselves, as the attachment name and the upload kind do.
QString textOf(const QJsonValue& value) {
    return jsonGiven(value) ? jsonScalarText(value) : QString();
}
QString trimmedOf(const QJsonValue& value) {
    return textOf(value).trimmed();
}

// Blank text counts as no value: a sender name of three spaces gives nullopt, not an empty string
// that a screen would try to show.
std::optional<QString> nullableTrimmed(const QJsonValue& value) {
    const QString text = trimmedOf(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Folds "no usable number" into 0. That suits counts, but for a peer profile id 0 also means the
// support desk. Where absence has to stay visible, as with the sender id, the optional result is
// used directly.
qint64 looseInt(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value).value_or(0);
}

// Text with an offset is converted, so 10:00:00+02:00 becomes 08:00:00 UTC; text with no offset is
// read by Qt as this device's local time before the conversion. Numbers, blank text and unparsable
// text all give nullopt, and the caller picks the fallback.
std::optional<QDateTime> localTime(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Kept as an instant (UTC): lists compare and sort these often, and a local time would need
    // a zone lookup on every comparison. A screen shows it in local time.
    return parsed.toUTC();
}

// Makes role spellings comparable: " admin-pool " becomes "ADMIN_POOL". The spelling without a
// separator, "ADMINPOOL", is left as it is and needs its own comparison.
QString normalizedRole(const QString& role) {
    return role.trimmed().toUpper().replace(u'-', u'_');
}

// Names are lower case and carry no extension, because resolveTypeFromApi compares them with a
// lower-cased file name. supportPreviewSubtitle keeps its own list of name parts, so a name added
// here does not change what the inbox preview recognises.
const QStringList& builtInStickers() {
    static const QStringList names{"welcome",
                                   "hello_sir",
                                   "good_morning",
                                   "good_night",
                                   "ok_sir",
                                   "wait_sir",
                                   "on_call",
                                   "call_done",
                                   "checking",
                                   "check_now",
                                   "thanks_for_support",
                                   "sorry_for_delayed",
                                   "support_24x7",
                                   "margin_added",
                                   "manual_trade_added",
                                   "order_pass_done",
                                   "settlement_done",
                                   "trade_deleted"};
    return names;
}

// Server fields of a list row: its own keys, else a nested "server" map.
void readServerFields(const QJsonObject& record, SupportConversationEntity& row) {
    // toObject() gives an empty object when "server" is missing or is not a map, so the nested
    // lookups below simply find nothing.
    const QJsonObject server = record.value(QLatin1String("server")).toObject();
    QJsonValue id = jsonFirstGiven(record, {"server_id", "serverId"});
    if (!jsonGiven(id))
        id = jsonFirstGiven(server, {"id", "server_id"});
    const qint64 serverId = looseInt(id);
    // Ids below 1 mean no server. A missing id, which looseInt turns into 0, therefore ends as
    // nullopt and not as a server numbered 0.
    row.serverId = serverId >= 1 ? std::optional<qint64>(serverId) : std::nullopt;
    QJsonValue name = jsonFirstGiven(record, {"server_name", "serverName"});
    if (!jsonGiven(name))
        name = jsonFirstGiven(server, {"name", "server_name"});
    row.serverName = trimmedOf(name);
    QJsonValue logo = jsonFirstGiven(record, {"server_logo", "serverLogo"});
    if (!jsonGiven(logo))
        logo = jsonFirstGiven(server, {"logo", "server_logo"});
    row.serverLogo = trimmedOf(logo);
}

QString collapseWhiteSpace(const QString& text) {
    return text.simplified();
}

} // namespace

// The mapping loses detail: a video goes out as "file", which typeFromApi reads back as a
// document, and a camera image comes back as a plain image. Contacts, polls and events take the
// default and are sent as "text". The result also selects the size cap in
// SupportMediaLimits::capFor.
QString supportUploadKind(SupportMessageType type) {
    switch (type) {
    case SupportMessageType::document:
    case SupportMessageType::video:
        return QStringLiteral("file");
    case SupportMessageType::image:
    case SupportMessageType::cameraImage:
        return QStringLiteral("image");
    case SupportMessageType::audioFile:
        return QStringLiteral("audio");
    case SupportMessageType::voiceNote:
        return QStringLiteral("voice");
    case SupportMessageType::sticker:
        return QStringLiteral("sticker");
    default:
        return QStringLiteral("text");
    }
}

// Unknown or empty text falls back to a text message, so a kind this build does not know still
// yields a displayable message. Contact, poll, event and cameraImage are never produced here.
SupportMessageType SupportMessageEntity::typeFromApi(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"image")
        return SupportMessageType::image;
    if (t == u"file")
        return SupportMessageType::document;
    if (t == u"audio")
        return SupportMessageType::audioFile;
    if (t == u"voice")
        return SupportMessageType::voiceNote;
    if (t == u"sticker")
        return SupportMessageType::sticker;
    if (t == u"video")
        return SupportMessageType::video;
    return SupportMessageType::text;
}

// Works from the strongest evidence to the weakest: an explicit sticker type or kind, then a
// sticker marker in the file name, then a built-in name. The last is accepted only for types a
// sticker could plausibly arrive as; otherwise the declared type stands.
SupportMessageType SupportMessageEntity::resolveTypeFromApi(const QString& kind, const QString& body,
                                                            const QString& originalFilename,
                                                            const QString& messageType) {
    const SupportMessageType base = typeFromApi(messageType);
    if (base == SupportMessageType::sticker || kind.trimmed().toLower() == u"sticker")
        return SupportMessageType::sticker;
    const QString n = originalFilename.trimmed().toLower();
    if (n.startsWith(u"sticker_") || n.contains(u"_sticker"))
        return SupportMessageType::sticker;
    // Both patterns are anchored at the end and must be applied in this order, since the stamp is
    // at the end only once the extension is gone. "welcome_1234567890.png" becomes
    // "welcome_1234567890" and then "welcome". A suffix of fewer than ten digits is not stripped.
    static const QRegularExpression extension(QStringLiteral("\\.[a-z0-9]+$"));
    static const QRegularExpression stamp(QStringLiteral("_\\d{10,}$"));
    QString stem = n;
    stem.remove(extension);
    stem.remove(stamp);
    bool named = builtInStickers().contains(stem);
    // Also accepts a built-in name followed by anything else, so "good_night(1).png" matches
    // through its prefix although its stem, "good_night(1)", is not in the list.
    for (qsizetype i = 0; !named && i < builtInStickers().size(); ++i)
        named = !n.isEmpty() && n.startsWith(builtInStickers().at(i));
    if (named) {
        const bool picture = base == SupportMessageType::image || base == SupportMessageType::cameraImage ||
                             base == SupportMessageType::document;
        // Covers a record typed as text that has a file name but no body. With a body present it
        // stays a text message, so the written words are not replaced by a sticker.
        const bool bareFile = base == SupportMessageType::text && body.trimmed().isEmpty() && !n.isEmpty();
        if (picture || bareFile)
            return SupportMessageType::sticker;
    }
    return base;
}

// Never returns `sending`, which describes a message still on this device. Unknown text counts as
// sent, the lowest state a server record can have.
SupportMessageDeliveryStatus SupportMessageEntity::deliveryStatusFromApi(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"read")
        return SupportMessageDeliveryStatus::read;
    if (t == u"delivered")
        return SupportMessageDeliveryStatus::delivered;
    return SupportMessageDeliveryStatus::sent;
}

// The type, sender, delivery state and mentions are filled in for deleted messages too; only the
// text and the attachment details are held back. `profileId` decides which side of the chat the
// message belongs to.
SupportMessageEntity SupportMessageEntity::fromApiJson(const QJsonObject& r, qint64 profileId) {
    const QJsonValue attachmentValue = r.value(QLatin1String("attachment"));
    const QJsonObject a = attachmentValue.toObject();
    // Tested apart from the object itself because toObject() returns an empty object for a
    // non-map, which would look the same as an attachment with no fields.
    const bool hasAttachment = attachmentValue.isObject();
    QJsonValue typeValue = jsonFirstGiven(r, {"message_type", "messageType"});
    // The attachment's kind stands in only when the record names no type. An explicit type wins,
    // though resolveTypeFromApi can still turn it into a sticker.
    if (!jsonGiven(typeValue) && hasAttachment)
        typeValue = a.value(QLatin1String("kind"));
    const QString typeText = jsonGiven(typeValue) ? textOf(typeValue) : QStringLiteral("text");
    const QString kind = hasAttachment ? textOf(a.value(QLatin1String("kind"))) : QString();
    const QString fileName =
        hasAttachment ? textOf(jsonFirstGiven(a, {"original_filename", "originalFilename"})) : QString();
    const QString body = textOf(jsonFirstGiven(r, {"body", "text"}));

    SupportMessageEntity m;
    m.type = resolveTypeFromApi(kind, body, fileName, typeText);
    m.senderId = lenientWholeNumberFromJson(jsonFirstGiven(r, {"sender_id", "senderId"}));
    // A message without a readable sender id is never taken as the user's own, even when profileId
    // is 0, because has_value() is checked first.
    m.isSentByCurrentUser = m.senderId.has_value() && *m.senderId == profileId;
    m.senderName = nullableTrimmed(jsonFirstGiven(r, {"sender_name", "senderName"}));
    m.senderUsername = nullableTrimmed(jsonFirstGiven(r, {"sender_username", "senderUsername"}));
    m.senderRole = nullableTrimmed(jsonFirstGiven(r, {"sender_role", "senderRole"}));
    // A message with no usable time gets the moment of parsing, so it sorts among the newest.
    // Parsing the same undated record twice can give two entities that compare unequal, since
    // operator== includes createdAt.
    m.createdAt = localTime(jsonFirstGiven(r, {"created_at", "createdAt", "timestamp"}))
                      .value_or(QDateTime::currentDateTimeUtc());
    // Timestamps can raise the status but not lower it. "sent" with a delivered_at becomes
    // delivered, while "read" with only a delivered_at stays read because of the `<` test, which
    // relies on the enum's declaration order.
    SupportMessageDeliveryStatus status = deliveryStatusFromApi(textOf(r.value(QLatin1String("status"))));
    if (jsonGiven(jsonFirstGiven(r, {"read_at", "readAt"})))
        status = SupportMessageDeliveryStatus::read;
    else if (jsonGiven(jsonFirstGiven(r, {"delivered_at", "deliveredAt"})) &&
             status < SupportMessageDeliveryStatus::delivered)
        status = SupportMessageDeliveryStatus::delivered;
    // Delivery progress is kept only for the user's own messages; an incoming one stays at `sent`
    // whatever the record says.
    m.deliveryStatus = m.isSentByCurrentUser ? status : SupportMessageDeliveryStatus::sent;
    const QJsonValue snakeDeleted = r.value(QLatin1String("is_deleted"));
    const QJsonValue camelDeleted = r.value(QLatin1String("isDeleted"));
    // The flags count only as real booleans, so a 1 or "true" there is ignored. A given deletion
    // time is enough by itself, whatever its value, and its text is not parsed.
    m.isDeleted = (snakeDeleted.isBool() && snakeDeleted.toBool()) ||
                  (camelDeleted.isBool() && camelDeleted.toBool()) || jsonGiven(r.value(QLatin1String("deleted_at"))) ||
                  jsonGiven(r.value(QLatin1String("deletedAt")));
    m.editedAt = localTime(jsonFirstGiven(r, {"edited_at", "editedAt"}));
    m.id = textOf(jsonFirstGiven(r, {"id", "message_id"}));
    // A deleted message leaves here with empty text and no attachment fields, so code that shows
    // it must go by isDeleted and not expect content.
    if (!m.isDeleted) {
        m.text = body;
        if (hasAttachment) {
            // Keeps "given but empty" apart from "absent": the first stores an empty string, the
            // second leaves nullopt. nameOr treats both as no name.
            if (!fileName.isEmpty() || jsonGiven(jsonFirstGiven(a, {"original_filename", "originalFilename"})))
                m.attachmentName = fileName;
            if (jsonGiven(a.value(QLatin1String("id"))))
                m.attachmentId = textOf(a.value(QLatin1String("id")));
            const QJsonValue type = jsonFirstGiven(a, {"content_type", "contentType"});
            if (jsonGiven(type))
                m.contentType = textOf(type);
            m.byteSize = lenientWholeNumberFromJson(jsonFirstGiven(a, {"byte_size", "byteSize"}));
            m.durationMs = lenientWholeNumberFromJson(jsonFirstGiven(a, {"duration_ms", "durationMs"}));
        }
    }
    const QJsonValue mentions = r.value(QLatin1String("mentions"));
    // toArray() gives an empty array when "mentions" is missing or is not a list, so the loop then
    // does nothing. Entries that are not maps or have no profile id of at least 1 are dropped,
    // while the others keep their order.
    for (const QJsonValue& element : mentions.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject mention = element.toObject();
        const std::optional<qint64> id =
            lenientWholeNumberFromJson(jsonFirstGiven(mention, {"profile_id", "profileId"}));
        if (!id || *id < 1)
            continue;
        m.mentions.append(SupportMention{*id, trimmedOf(mention.value(QLatin1String("username"))),
                                         trimmedOf(mention.value(QLatin1String("name")))});
    }
    return m;
}

// Rewrites a live payload into the keys fromApiJson reads and then calls it, so type detection,
// deletion and delivery rules exist once. A new field has to be handled here as well only when its
// live key differs from the REST one.
SupportMessageEntity SupportMessageEntity::fromWsJson(const QJsonObject& p, qint64 profileId) {
    const QJsonValue dataValue = p.value(QLatin1String("data"));
    const QJsonObject d = dataValue.isObject() ? dataValue.toObject() : p;
    // Starts from a full copy, so spellings that are not rewritten below, such as "createdAt" or
    // "readAt", still reach fromApiJson.
    QJsonObject copy = d;
    // Writes the chosen value under the REST key, or removes that key when there is none, so a
    // null left in the copy is not passed on as if it were data.
    const auto put = [&copy](const char* key, const QJsonValue& value) {
        if (jsonGiven(value))
            copy.insert(QLatin1String(key), value);
        else
            copy.remove(QLatin1String(key));
    };
    // A live payload may carry both ids, so "message_id" is asked for ahead of "id". The outer
    // payload is tried last, for when the data map names neither.
    QJsonValue id = jsonFirstGiven(d, {"message_id", "id"});
    if (!jsonGiven(id))
        id = p.value(QLatin1String("message_id"));
    put("id", id);
    // The live key "sender_profile_id" is stored as "sender_id", the key fromApiJson compares with
    // the signed-in profile. Without this step the user's own messages could show up as incoming.
    put("sender_id", jsonFirstGiven(d, {"sender_profile_id", "sender_id"}));
    put("sender_name", jsonFirstGiven(d, {"sender_name", "senderName"}));
    put("sender_username", jsonFirstGiven(d, {"sender_username", "senderUsername"}));
    put("sender_role", jsonFirstGiven(d, {"sender_role", "senderRole"}));
    put("message_type", jsonFirstGiven(d, {"message_type", "type"}));
    for (const char* key : {"body", "created_at", "attachment", "status", "delivered_at", "read_at"})
        put(key, d.value(QLatin1String(key)));
    put("is_deleted", jsonFirstGiven(d, {"is_deleted", "isDeleted"}));
    put("deleted_at", jsonFirstGiven(d, {"deleted_at", "deletedAt"}));
    put("edited_at", jsonFirstGiven(d, {"edited_at", "editedAt"}));
    QJsonValue mentions = d.value(QLatin1String("mentions"));
    // Mentions can sit beside the data map and not in it, so the outer payload is the fallback.
    if (!jsonGiven(mentions))
        mentions = p.value(QLatin1String("mentions"));
    put("mentions", mentions);
    return fromApiJson(copy, profileId);
}

// Gives a contact without a conversation a stable list key: an empty id with peer 42 gives
// "peer_42". Once the conversation has an id, that id becomes the key, so the row's list id
// changes at that point.
QString SupportConversationEntity::listIdFor(const QString& conversationId, qint64 peerProfileId) {
    const QString id = conversationId.trimmed();
    return id.isEmpty() ? QString(QStringLiteral("peer_") + QString::number(peerProfileId)) : id;
}

// Uses the first two words, not the first and last: "big red fox" gives "BR", while the single
// word "fox" gives "F". The username is used only when the name is blank, and "?" when both are.
QString SupportConversationEntity::initialsFor(const QString& name, const QString& username) {
    const QString t = name.trimmed().isEmpty() ? username.trimmed() : name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return t.left(1).toUpper();
    return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
}

// Either sign is enough: peer id 0, or a role in either spelling. A desk row with a non-zero peer
// id is therefore still recognised by its role.
bool SupportConversationEntity::isAdminPool() const {
    const QString r = normalizedRole(role);
    return peerProfileId == 0 || r == u"ADMIN_POOL" || r == u"ADMINPOOL";
}

// The username is added only for the three trading roles: name "Ann" with username "ann01" gives
// "Ann (ann01)". If the name merely repeats the username in other letter case, the username is
// shown once. Other roles show the name, or the username when there is no name.
QString SupportConversationEntity::displayTitle() const {
    const QString n = name.trimmed();
    if (isAdminPool())
        return n.isEmpty() ? QStringLiteral("Admin Support") : n;
    const QString u = username.trimmed();
    const QString r = role.trimmed().toUpper();
    if (r != u"CLIENT" && r != u"MASTER" && r != u"SUB_MASTER")
        return n.isEmpty() ? u : n;
    if (u.isEmpty())
        return n;
    if (n.isEmpty() || n.compare(u, Qt::CaseInsensitive) == 0)
        return u;
    return n + QStringLiteral(" (") + u + u')';
}

// The checks run from specific to general, and the first match wins. With no body the desk gets a
// fixed text, and other rows show the role or an invitation to chat. A body that matches nothing
// is returned trimmed, in its own letter case; the lower-cased copy is for matching only.
QString supportPreviewSubtitle(bool pool, const QString& lastBody, const QString& role) {
    const QString b = lastBody.trimmed();
    if (b.isEmpty()) {
        if (pool)
            return QStringLiteral("Admin Support desk");
        return role.isEmpty() ? QStringLiteral("Tap to chat") : role;
    }
    const QString l = b.toLower();
    const auto endsWithAny = [&l](std::initializer_list<const char*> tails) {
        for (const char* tail : tails)
            if (l.endsWith(QLatin1String(tail)))
                return true;
        return false;
    };
    const auto containsAny = [&l](std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            if (l.contains(QLatin1String(part)))
                return true;
        return false;
    };
    // Has to come before the photo test, because sticker files end in the same image extensions.
    // "ok_sir.png" gives "Sticker" here and would otherwise be labelled "Photo". A .gif is not in
    // this extension list, so it goes on to the photo test.
    if (endsWithAny({".png", ".webp", ".jpg", ".jpeg"}) &&
        (l.startsWith(u"sticker_") ||
         containsAny({"hello_sir", "on_call", "good_morning", "ok_sir", "margin_added", "manual_trade",
                      "thanks_for_support", "sorry_for_delayed", "check_now", "support_24x7"}) ||
         l == u"welcome.png" || l.startsWith(u"welcome_")))
        return QStringLiteral("Sticker");
    if (l == u"sticker")
        return QStringLiteral("Sticker");
    if (endsWithAny({".jpg", ".jpeg", ".png", ".webp", ".gif"}) || l.startsWith(u"image/") || l == u"photo" ||
        l == u"image")
        return QStringLiteral("Photo");
    if (endsWithAny({".m4a", ".mp3", ".wav", ".aac", ".ogg"}) || l == u"voice note" || l == u"audio")
        return QStringLiteral("Voice note");
    if (endsWithAny({".pdf", ".doc", ".docx", ".xls", ".xlsx", ".zip"}))
        return QStringLiteral("Document");
    return b;
}

SupportConversationEntity SupportConversationEntity::fromConversationJson(const QJsonObject& r) {
    SupportConversationEntity row;
    row.conversationId = trimmedOf(jsonFirstGiven(r, {"id", "conversation_id", "conversationId"}));
    row.peerProfileId = looseInt(jsonFirstGiven(r, {"peer_profile_id", "peerProfileId", "profile_id"}));
    const QString u = trimmedOf(jsonFirstGiven(r, {"peer_username", "username"}));
    QString name = trimmedOf(jsonFirstGiven(r, {"peer_name", "name"}));
    QString role = trimmedOf(jsonFirstGiven(r, {"peer_role", "role"}));
    // Worked out before the fallbacks below fill in the name and role, as both of them depend on
    // it.
    const bool pool = row.peerProfileId == 0 || normalizedRole(role) == u"ADMIN_POOL";
    // Falls back in steps so that a row always has a title: the desk's fixed name, then the
    // username, then "User 42" built from the peer id.
    if (name.isEmpty())
        name = pool ? QStringLiteral("Admin Support")
                    : (!u.isEmpty() ? u : QString(QStringLiteral("User ") + QString::number(row.peerProfileId)));
    const QString lastBody = trimmedOf(jsonFirstGiven(r, {"last_body", "lastBody"}));
    row.lastAt = localTime(jsonFirstGiven(r, {"last_message_at", "lastMessageAt", "updated_at", "last_at"}));
    if (pool && role.isEmpty())
        role = QStringLiteral("ADMIN_POOL");
    row.name = name;
    row.role = role;
    row.username = u;
    row.id = listIdFor(row.conversationId, row.peerProfileId);
    // Only peer id 0 gets the fixed "AS". A desk row known by its role alone takes its initials
    // from its name, which is also "AS" when that name is the "Admin Support" fallback.
    row.initials = row.peerProfileId == 0 ? QStringLiteral("AS") : initialsFor(name, u);
    row.subtitle = supportPreviewSubtitle(pool, lastBody, role);
    row.unreadCount = int(looseInt(jsonFirstGiven(r, {"unread_count", "unreadCount"})));
    readServerFields(r, row);
    // Every row from the conversation list is marked this way, whereas a contact row is marked
    // only when it is the desk.
    row.isAdminDeskThread = true;
    return row;
}

// Builds the same kind of row from a contact, who may have no conversation yet. conversationId is
// then empty, and listIdFor builds the id from the peer.
SupportConversationEntity SupportConversationEntity::fromContactJson(const QJsonObject& r) {
    SupportConversationEntity row;
    row.peerProfileId = looseInt(jsonFirstGiven(r, {"profile_id", "profileId", "peer_profile_id"}));
    row.conversationId = trimmedOf(jsonFirstGiven(r, {"conversation_id", "conversationId"}));
    const QString u = trimmedOf(jsonFirstGiven(r, {"username", "peer_username"}));
    QString role = trimmedOf(jsonFirstGiven(r, {"role", "peer_role"}));
    QString name = trimmedOf(jsonFirstGiven(r, {"name", "peer_name"}));
    const QString normalized = normalizedRole(role);
    const bool pool = row.peerProfileId == 0 || normalized == u"ADMIN_POOL" || normalized == u"ADMINPOOL";
    if (name.isEmpty())
        name = pool ? QStringLiteral("Admin Support")
                    : (!u.isEmpty() ? u : QString(QStringLiteral("User ") + QString::number(row.peerProfileId)));
    const QString lastBody = trimmedOf(jsonFirstGiven(r, {"last_body", "lastBody"}));
    row.lastAt = localTime(jsonFirstGiven(r, {"last_at", "lastAt"}));
    row.subtitle = supportPreviewSubtitle(pool, lastBody, role);
    row.id = listIdFor(row.conversationId, row.peerProfileId);
    // The desk has no real username in this case, so it gets a fixed one; other contacts without a
    // username keep an empty string.
    row.username = !u.isEmpty() ? u : (pool ? QStringLiteral("admin_support") : QString());
    if (pool && role.isEmpty())
        role = QStringLiteral("ADMIN_POOL");
    row.role = role;
    row.name = name;
    row.initials = pool ? QStringLiteral("AS") : initialsFor(name, u);
    row.unreadCount = int(looseInt(jsonFirstGiven(r, {"unread_count", "unreadCount"})));
    readServerFields(r, row);
    row.isAdminDeskThread = pool;
    return row;
}

// `adminDesk` and `peerProfileId` say what the caller asked to open and fill gaps in the reply.
// Unlike the other two parsers, this one refuses a reply without a conversation id, as there would
// be nothing to attach messages to.
std::optional<SupportConversationEntity>
SupportConversationEntity::fromOpenedJson(const QJsonObject& reply, bool adminDesk, qint64 peerProfileId) {
    const QJsonObject d = reply.value(QLatin1String("data")).toObject();
    SupportConversationEntity row;
    row.conversationId = trimmedOf(jsonFirstGiven(d, {"id", "conversation_id", "conversationId"}));
    if (row.conversationId.isEmpty())
        return std::nullopt;
    // Presence of the key decides, not its value. If it is present but holds no readable number,
    // the peer id becomes 0, which means the desk; the caller's id is used only when both
    // spellings are missing.
    if (d.contains(QLatin1String("peer_profile_id")) || d.contains(QLatin1String("peerProfileId")))
        row.peerProfileId = looseInt(jsonFirstGiven(d, {"peer_profile_id", "peerProfileId"}));
    else
        row.peerProfileId = adminDesk ? 0 : peerProfileId;
    const bool desk = row.peerProfileId == 0;
    const QJsonValue adminDeskValue = jsonFirstGiven(d, {"admin_desk", "adminDesk"});
    // Any one sign marks the thread: peer id 0, the caller's request, the reply's kind, or a true
    // flag. `desk` is narrower and looks at the peer id alone, and it is `desk` that picks the
    // fallback name, role and initials below.
    row.isAdminDeskThread = desk || adminDesk ||
                            trimmedOf(jsonFirstGiven(d, {"kind", "conversation_kind"})).toLower() == u"admin_pool" ||
                            (adminDeskValue.isBool() && adminDeskValue.toBool());
    QString name = trimmedOf(jsonFirstGiven(d, {"peer_name", "name"}));
    if (name.isEmpty())
        name = desk ? QStringLiteral("Admin Support") : QStringLiteral("Chat");
    const QString u = trimmedOf(jsonFirstGiven(d, {"peer_username", "username"}));
    QString role = trimmedOf(jsonFirstGiven(d, {"peer_role", "role"}));
    if (role.isEmpty() && desk)
        role = QStringLiteral("ADMIN_POOL");
    const qint64 serverId = looseInt(jsonFirstGiven(d, {"server_id", "serverId"}));
    row.serverId = serverId >= 1 ? std::optional<qint64>(serverId) : std::nullopt;
    row.serverName = trimmedOf(jsonFirstGiven(d, {"server_name", "serverName"}));
    row.serverLogo = trimmedOf(jsonFirstGiven(d, {"server_logo", "serverLogo"}));
    row.name = name;
    row.role = role;
    row.username = !u.isEmpty() ? u : (desk ? QStringLiteral("admin_support") : QString());
    row.initials = desk ? QStringLiteral("AS") : initialsFor(name, u);
    row.subtitle =
        desk ? QStringLiteral("Admin Support desk") : (!role.isEmpty() ? role : QStringLiteral("Tap to chat"));
    row.unreadCount = int(looseInt(jsonFirstGiven(d, {"unread_count", "unreadCount"})));
    // No "peer_" fallback is needed, since an empty conversation id has already returned above.
    row.id = row.conversationId;
    return row;
}

// Accepts the fields inside "data" or directly in the reply. The kind and file name keep their
// "file" defaults unless the reply gives a value, whereas a missing upload id becomes an empty
// string that the caller has to check for.
SupportUploadResult SupportUploadResult::fromJson(const QJsonObject& reply) {
    const QJsonValue data = reply.value(QLatin1String("data"));
    const QJsonObject e = data.isObject() ? data.toObject() : reply;
    SupportUploadResult result;
    result.uploadId = textOf(jsonFirstGiven(e, {"upload_id", "uploadId"}));
    const QJsonValue kind = e.value(QLatin1String("kind"));
    if (jsonGiven(kind))
        result.kind = textOf(kind);
    result.contentType = textOf(jsonFirstGiven(e, {"content_type", "contentType"}));
    result.byteSize = looseInt(jsonFirstGiven(e, {"byte_size", "byteSize"}));
    const QJsonValue name = jsonFirstGiven(e, {"original_filename", "originalFilename"});
    if (jsonGiven(name))
        result.originalFilename = textOf(name);
    return result;
}

// The totals are the server's own figures and are not recounted from the item list, so they can
// differ from it, for instance when entries that are not maps are skipped. Without a "data" map
// the result is all zeros and an empty list.
SupportBulkSendResult SupportBulkSendResult::fromJson(const QJsonObject& reply) {
    const QJsonObject d = reply.value(QLatin1String("data")).toObject();
    SupportBulkSendResult result;
    result.sent = int(looseInt(d.value(QLatin1String("sent"))));
    result.failed = int(looseInt(d.value(QLatin1String("failed"))));
    for (const QJsonValue& element : d.value(QLatin1String("results")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        SupportBulkSendItemResult row;
        row.profileId = looseInt(jsonFirstGiven(item, {"profile_id", "profileId"}));
        const QJsonValue conversation = jsonFirstGiven(item, {"conversation_id", "conversationId"});
        if (jsonGiven(conversation))
            row.conversationId = trimmedOf(conversation);
        const QJsonValue message = jsonFirstGiven(item, {"message_id", "messageId"});
        if (jsonGiven(message))
            row.messageId = trimmedOf(message);
        const QJsonValue ok = item.value(QLatin1String("ok"));
        // Only a real boolean true counts as success; a missing value, a number or a text leaves
        // the item as failed.
        row.ok = ok.isBool() && ok.toBool();
        row.error = nullableTrimmed(item.value(QLatin1String("error")));
        result.results.append(row);
    }
    return result;
}

// The order of the tests matters. With no failures, 1 sent uses the singular and 3 sent gives
// "Message sent to 3 users."; 0 sent with 4 failed gives the "Could not send" text, and 3 sent
// with 1 failed reaches the mixed form on the last line.
QString SupportBulkSendResult::summaryMessage() const {
    if (failed < 1 && sent == 1)
        return QStringLiteral("Message sent to 1 user.");
    if (failed < 1)
        return QStringLiteral("Message sent to ") + QString::number(sent) + QStringLiteral(" users.");
    if (sent < 1)
        return QStringLiteral("Could not send to any of the ") + QString::number(failed) +
               QStringLiteral(" selected users.");
    return QStringLiteral("Sent to ") + QString::number(sent) + QStringLiteral(" \u00b7 failed ") +
           QString::number(failed) + u'.';
}

// Expects the exact lower-case names that supportUploadKind returns. Any other kind, "text"
// included, gets the file cap, which is also the largest one.
qint64 SupportMediaLimits::capFor(const QString& uploadKind) {
    if (uploadKind == u"image")
        return kImageBytes;
    if (uploadKind == u"sticker")
        return kStickerBytes;
    if (uploadKind == u"audio" || uploadKind == u"voice")
        return kAudioBytes;
    return kFileBytes;
}

std::optional<QString> SupportMediaLimits::validateLocalFile(const QString& path, SupportMessageType type,
                                                             std::optional<qint64> byteSize) {
    static const QStringList blocked{"exe", "dll", "bat", "cmd", "sh",  "msi", "com",
                                     "scr", "js",  "jar", "apk", "vbs", "ps1"};
    const QString name = QFileInfo(path).fileName();
    // Only the part after the last dot is compared, without regard to case, so "report.pdf.EXE" is
    // refused. The test needs just the name and runs before the file itself is looked at.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0 && blocked.contains(name.mid(dot + 1).toLower()))
        return QStringLiteral("This file type is not allowed.");
    qint64 size = 0;
    // A size given by the caller is taken as it is, and the path is then not checked on disk. Only
    // without one must the path lead to an existing regular file.
    if (byteSize) {
        size = *byteSize;
    } else {
        // Only a regular file is measured and sent: never a folder, a device or a pipe.
        const QFileInfo info(path);
        if (path.trimmed().isEmpty() || !info.isFile())
            return QStringLiteral("File not found.");
        size = info.size();
    }
    const QString kind = supportUploadKind(type);
    // The cap itself is still allowed: an image of 5,242,880 bytes passes and one of 5,242,881
    // does not. The messages below spell the caps out, so they must be changed together with the
    // constants in the header.
    if (size > capFor(kind)) {
        if (kind == u"image")
            return QStringLiteral("Image must be 5 MB or smaller.");
        if (kind == u"sticker")
            return QStringLiteral("Sticker must be 512 KB or smaller.");
        if (kind == u"audio" || kind == u"voice")
            return QStringLiteral("Audio must be 10 MB or smaller.");
        return QStringLiteral("File must be 15 MB or smaller.");
    }
    return std::nullopt;
}

namespace {

// Falls back to the message text when the attachment name is absent or empty, so a label such as
// "Document: " is not left bare if there is any text.
QString nameOr(const SupportMessageEntity& m) {
    return m.attachmentName && !m.attachmentName->isEmpty() ? *m.attachmentName : m.text;
}

// The label shared by the notification and the list preview; `text` is the text message's.
QString typedLabel(const SupportMessageEntity& m, const QString& text) {
    // Without a default branch, compilers that check enum switches can warn when a new message
    // type is not handled here. The return after the switch only serves values outside the enum.
    switch (m.type) {
    case SupportMessageType::text:
        return text;
    case SupportMessageType::document:
        return QStringLiteral("Document: ") + nameOr(m);
    case SupportMessageType::image:
    case SupportMessageType::cameraImage:
        return QStringLiteral("Photo");
    case SupportMessageType::video:
        return QStringLiteral("Video");
    case SupportMessageType::audioFile:
        return QStringLiteral("Audio: ") + nameOr(m);
    case SupportMessageType::voiceNote:
        return QStringLiteral("Voice note");
    case SupportMessageType::contact:
        return QStringLiteral("Contact: ") + m.text;
    case SupportMessageType::poll:
        return QStringLiteral("Poll: ") + m.text;
    case SupportMessageType::event:
        return QStringLiteral("Event: ") + m.text;
    case SupportMessageType::sticker:
        return QStringLiteral("Sticker");
    }
    return text;
}

} // namespace

QString supportConversationPreview(const SupportMessageEntity& m) {
    // Checked before the type, because a deleted message keeps its type and would otherwise still
    // be listed as "Photo" or "Sticker".
    if (m.isDeleted)
        return QStringLiteral("Message deleted");
    QString text = collapseWhiteSpace(m.text);
    // White space is collapsed first, so line breaks and runs of spaces do not use up the limit. A
    // text of 120 characters stays whole; one of 121 is cut to 117 plus the ellipsis, 118 in all.
    // Only text messages use this shortened form, since typedLabel reads m.text itself for the
    // other types.
    if (text.size() > 120)
        text = text.left(117) + QStringLiteral("\u2026");
    return typedLabel(m, text);
}

// The text is trimmed at the ends but not shortened, and its inner line breaks stay, unlike in the
// list preview.
QString supportNotificationPreview(const SupportMessageEntity& m) {
    return typedLabel(m, m.text.trimmed());
}

// Has its own switch because a toast names only the kind of message, without the file name or
// title that typedLabel adds: a document gives "Document", not "Document: " and its name.
QString supportToastLabel(const SupportMessageEntity& m) {
    switch (m.type) {
    case SupportMessageType::text:
        return m.text.trimmed();
    case SupportMessageType::document:
        return QStringLiteral("Document");
    case SupportMessageType::image:
    case SupportMessageType::cameraImage:
        return QStringLiteral("Photo");
    case SupportMessageType::video:
        return QStringLiteral("Video");
    case SupportMessageType::audioFile:
        return QStringLiteral("Audio");
    case SupportMessageType::voiceNote:
        return QStringLiteral("Voice note");
    case SupportMessageType::contact:
        return QStringLiteral("Contact");
    case SupportMessageType::poll:
        return QStringLiteral("Poll");
    case SupportMessageType::event:
        return QStringLiteral("Event");
    case SupportMessageType::sticker:
        return QStringLiteral("Sticker");
    }
    return QString();
}

} // namespace brakenvale::support
