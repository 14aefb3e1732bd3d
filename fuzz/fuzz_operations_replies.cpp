// The operations' replies as their sources hand them over: the external settings' envelope with
// the VPN restriction, the spot-index selection and the trade SL/limit page; the rules and
// message settings pages and writes; the servers' list and writes; the inactivity policies and
// the binary price steers. Each is given any JSON body (a reply's text when the last byte is odd)
// with any status, and either reads it or refuses it with a message.
#include "features/operations/data/binary_price_steer_repository.h"
#include "features/operations/data/external_setting_replies.h"
#include "features/operations/data/operations_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::operations;

namespace {

template <class T>
void checkRead(const Result<T>& read) {
    if (read.isFailure())
        BV_FUZZ_CHECK(!read.failure().message().isEmpty());
}

} // namespace

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message error records hasNextPage id is_deleted is_active sequence language title "
                 "content message_type audience_type symbol_id exchange_id symbol interval_time trade_sl_limit_pct "
                 "master_restricted client_restricted server_name logo status role days master_inactive_after_days "
                 "client_inactive_after_days target_price started_at steers items results");
    const int status = fuzzStatus(data);
    const QJsonValue body = fuzzBody(data, kKeys);
    const bool includeInactive = data.remaining_bytes() > 0 && data.ConsumeBool();

    for (const QJsonValue& value : fuzzBodies(body)) {
        for (const int given : {status, 200}) {
            const Result<QJsonObject> envelope =
                externalSettingEnvelope(given, value, QStringLiteral("Failed"), QStringLiteral("Refused."));
            checkRead(envelope);
            checkRead(vpnFromExternalSettingReply(envelope, QStringLiteral("Missing.")));
            checkRead(spotIndexFromExternalSettingReply(envelope));
            const Result<ExternalSettingPageRead> page = tradeLimitsFromExternalSettingReply(envelope);
            checkRead(page);
            if (!page.isFailure())
                BV_FUZZ_CHECK(page.value().data.bulkOrders.size() <= page.value().rawRecordCount);

            const auto rules = rulesPageFromReply(value);
            checkRead(rules);
            if (!rules.isFailure())
                BV_FUZZ_CHECK(rules.value().kept.size() <= rules.value().ids.size());
            checkRead(ruleWriteOutcome(given, value, {"Saved.", "Failed.", "Failed ("}));
            const auto messages = messageSettingsPageFromReply(value, fuzzNow(), includeInactive);
            checkRead(messages);
            if (!messages.isFailure())
                BV_FUZZ_CHECK(messages.value().kept.size() <= messages.value().ids.size());
            checkRead(messageSettingSaved(given, value, QStringLiteral("Failed (%1)."), QStringLiteral("Refused."),
                                          QStringLiteral("Saved.")));
            checkRead(messageSettingDeleted(given, value));

            (void)serverReplyMessage(value);
            checkRead(serverCreatedFromReply(given, value));
            const Result<Unit> updated = serverUpdatedFromReply(given, value);
            (void)updated;
            (void)serversFromReply(given, value);

            checkRead(inactivityPoliciesFromReply(given, value));
            checkRead(inactivityPoliciesSavedFromReply(given, value));
            checkRead(BinaryPriceSteerRepository::priceSteersFromReply(given, value));
        }
    }
}
