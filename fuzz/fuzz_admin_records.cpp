// The support chat's records and the administration's: messages (from a reply and from the live
// stream), conversations, contacts, uploads and bulk sends, and the replies that carry them;
// servers, rules and message settings; exchange settings, their sessions and holidays, over
// structured JSON built from the fuzz bytes or over a reply's text.
#include "features/exchange_settings/data/exchange_settings_replies.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/operations/domain/message_setting_record.h"
#include "features/operations/domain/rule_record.h"
#include "features/operations/domain/server_record.h"
#include "features/support_chat/data/support_chat_replies.h"
#include "features/support_chat/domain/support_chat_records.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::support;
using namespace brakenvale::operations;
using namespace brakenvale::exchange_settings;

// Runs one built reply through the record parsers first, whose results are dropped, so there only
// a crash or a sanitizer report counts. The reply readers follow, and their results are checked
// for consistency: a failure has to explain itself, a success has to carry its data. Neither check
// says which status or body should succeed.
BV_FUZZ_TARGET(data) {
    // Static, so the key list is built once for the process and not again for each input.
    static const QStringList kKeys =
        fuzzKeys("success data message records id message_id conversation_id sender_id senderId sender_profile_id "
                 "body text message_type attachment byte_size duration_ms mentions profile_id unread_count "
                 "last_message sequence language language_code title url logo exchange exchange_id settings sessions "
                 "holidays start_time end_time date is_active updated_at created_at user total sent failed");
    const QDateTime now = fuzzNow();
    // The whole reply goes to parsers of complete answers, while the inner object goes to those
    // that read a single record, such as a session slot or a holiday.
    const auto [root, inner] = fuzzReply(data, kKeys);
    const qint64 profileId = fuzzIntegralOr<qint64>(data, 5);
    // Serves as a plain number and, through its parity, as a flag: 4 gives true, 7 and -3 give
    // false.
    const int index = fuzzIntegralOr<int>(data, 0);

    (void)SupportMessageEntity::fromApiJson(root, profileId);
    (void)SupportMessageEntity::fromWsJson(root, profileId);
    (void)SupportConversationEntity::fromConversationJson(root);
    (void)SupportConversationEntity::fromContactJson(root);
    (void)SupportConversationEntity::fromOpenedJson(root, index % 2 == 0, profileId);
    (void)SupportUploadResult::fromJson(root);
    (void)SupportBulkSendResult::fromJson(root);
    // The replies at a status from the bytes, over the reply, its "data" and a bare value.
    const int status = fuzzStatus(data);
    // Known, non-empty fallback text for the readers that take one, so an empty failure message
    // cannot have come from the caller.
    const QString failed = QStringLiteral("Failed.");
    // Three shapes of body: an object, whatever sits under "data", and a bare number. If the reply
    // has no such key, Qt returns an undefined value, so an absent body is covered as well.
    for (const QJsonValue& body : {QJsonValue(root), root.value(QLatin1String("data")), QJsonValue(index)}) {
        namespace replies = support_chat_replies;
        // A success passes whatever it holds; a failure passes only with a non-empty message, so a
        // reader that fails silently is caught.
        const auto failedWithText = [](const auto& read) {
            return !read.isFailure() || !read.failure().message().isEmpty();
        };
        BV_FUZZ_CHECK(failedWithText(replies::readContacts(status, body)));
        BV_FUZZ_CHECK(failedWithText(replies::readConversations(status, body)));
        // Takes the same parity flag and profile id as the fromOpenedJson call above, so parser
        // and reader see matching arguments.
        BV_FUZZ_CHECK(failedWithText(replies::readOpenedConversation(status, body, index % 2 == 0, profileId)));
        BV_FUZZ_CHECK(failedWithText(replies::readMessages(status, body, profileId)));
        // Both fallback texts are the same here, so the check cannot tell which of the two a
        // failure used.
        BV_FUZZ_CHECK(failedWithText(replies::readSentMessage(status, body, profileId, failed, failed)));
        BV_FUZZ_CHECK(failedWithText(replies::readDeletedMessage(status, body, failed, profileId)));
        // Checked from the other side: a success must name an upload id, while a failure passes
        // even without a message.
        const Result<SupportUploadResult> upload = replies::readUpload(status, body);
        BV_FUZZ_CHECK(upload.isFailure() || !upload.value().uploadId.isEmpty());
        BV_FUZZ_CHECK(failedWithText(replies::readBulkSend(status, body)));
        BV_FUZZ_CHECK(failedWithText(replies::readReceipt(status, body, failed)));
    }

    (void)serverToJson(serverFromApiRecord(root, index));
    (void)serverRecordTimestamp(root);
    (void)serverRecordUser(root);
    (void)ruleToJson(ruleFromJson(root));
    (void)messageSettingFromApiJson(root, now);

    (void)ExchangeSettingsListResponse::fromJson(root);
    (void)ExchangeSettingUpdateResponse::fromJson(root);
    (void)ExchangeSettingsBatchUpdateResponse::fromJson(root);
    (void)ExchangeSettingApiRecord::fromJson(inner);
    (void)ExchangeSessionSlot::fromJson(inner);
    (void)ExchangeHoliday::fromJson(inner, root.value(QLatin1String("exchange")).toString());
    (void)DefaultSymbol::fromAdminRecord(inner, root.value(QLatin1String("exchange")).toString());

    // The exchange administration's replies over the same bodies and status.
    const exchange_settings_replies::ExchangeReplyRule rule{{200, 201}, failed, failed};
    // The first item follows the fuzz number, so index 7 gives id 7, false and 7; the second keeps
    // its flag and last value fixed and varies only by the profile id.
    const QList<DefaultSymbolBulkUpdateItem> items{{qint64(index), index % 2 == 0, index}, {profileId, true, 1}};
    // Counterpart of failedWithText for replies that carry a status type: success without data is
    // the one combination refused. Other types pass with or without data, and their messages are
    // not looked at.
    const auto answered = [](const auto& read) {
        return read.statusType != ApiResponseType::success || read.data.has_value();
    };
    // The same three bodies again, at the status drawn above, so both families of readers meet
    // identical input.
    for (const QJsonValue& body : {QJsonValue(root), root.value(QLatin1String("data")), QJsonValue(index)}) {
        namespace replies = exchange_settings_replies;
        BV_FUZZ_CHECK(answered(replies::readExchangeList(status, body)));
        // The rule passed here lists 200 and 201 and uses the fixed text for both of its messages;
        // the update and session slot readers get the same one.
        BV_FUZZ_CHECK(answered(replies::readConfirmation(status, body, rule, failed)));
        BV_FUZZ_CHECK(answered(replies::readExchangeUpdate(status, body, rule)));
        BV_FUZZ_CHECK(answered(replies::readBatchUpdate(status, body)));
        BV_FUZZ_CHECK(answered(replies::readSessionSlots(status, body)));
        BV_FUZZ_CHECK(answered(replies::readHolidays(status, body, failed)));
        BV_FUZZ_CHECK(answered(replies::readSessionSlot(status, body, rule, failed)));
        BV_FUZZ_CHECK(answered(replies::readSymbolDeletion(status, body)));
        // The remainder keeps the sign of index, so this argument runs from -28 to 30: 45 gives
        // 16, -1 gives 0. Zero and negative values are therefore tried too, beside the fixed 100.
        BV_FUZZ_CHECK(answered(replies::readDefaultSymbols(status, body, failed, index % 30 + 1, 100)));
        BV_FUZZ_CHECK(answered(replies::readWatchlistBulkUpdate(status, body, failed, items)));
    }
}
