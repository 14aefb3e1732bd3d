/*
 * Builds one support-chat message from socket JSON, trying several key spellings for each field
 * through the lenient stream readers.
 */
#include "features/account_stream/domain/support_chat_realtime_bus.h"

#include "core/utils/date_formatter.h"
#include "features/account_stream/domain/stream_json.h"

namespace brakenvale {

SupportMessageModel SupportMessageModel::fromWsJson(const QJsonObject& json, qint64 ownProfileId) {
    const QJsonValue data = json.value(QLatin1String("data"));
    // An empty "data" map still becomes the source; fields beside it are then not consulted.
    const QJsonObject source = data.isObject() ? data.toObject() : json;
    SupportMessageModel m;
    m.id = streamjson::firstText(source, {"message_id", "id"});
    m.conversationId = streamjson::firstText(source, {"conversation_id", "conversationId"});
    m.text = streamjson::firstText(source, {"message", "text", "body", "content"});
    m.senderProfileId =
        streamjson::wholeOf(streamjson::firstPresent(source, {"sender_profile_id", "senderProfileId", "sender_id"}));
    // A missing sender reads as 0, so without the test for a positive own id, an unknown own id of
    // 0 would claim that message.
    m.isMine = ownProfileId > 0 && m.senderProfileId == ownProfileId;
    m.createdAt =
        DateFormatter::parseApiDateTimeOrNow(streamjson::firstPresent(source, {"created_at", "createdAt"}).toVariant());
    return m;
}

} // namespace brakenvale
