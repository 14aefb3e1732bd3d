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

// A refusal says something; the line of the reader that did not is printed with the failure.
template <class T>
void checkReadAt(int line, const Result<T>& read) {
    if (read.isFailure() && read.failure().message().trimmed().isEmpty())
        std::fprintf(stderr, "an empty refusal from the reader at line %d\n", line);
    if (read.isFailure())
        BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
}
#define BV_CHECK_READ(read) checkReadAt(__LINE__, read)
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
            BV_CHECK_READ(envelope);
            BV_CHECK_READ(vpnFromExternalSettingReply(envelope, QStringLiteral("Missing.")));
            BV_CHECK_READ(spotIndexFromExternalSettingReply(envelope));
            const Result<ExternalSettingPageRead> page = tradeLimitsFromExternalSettingReply(envelope);
            BV_CHECK_READ(page);
            if (!page.isFailure())
                BV_FUZZ_CHECK(page.value().data.bulkOrders.size() <= page.value().rawRecordCount);

            const auto rules = rulesPageFromReply(value);
            BV_CHECK_READ(rules);
            if (!rules.isFailure())
                BV_FUZZ_CHECK(rules.value().kept.size() <= rules.value().ids.size());
            BV_CHECK_READ(ruleWriteOutcome(given, value, {"Saved.", "Failed.", "Failed ("}));
            const auto messages = messageSettingsPageFromReply(value, fuzzNow(), includeInactive);
            BV_CHECK_READ(messages);
            if (!messages.isFailure())
                BV_FUZZ_CHECK(messages.value().kept.size() <= messages.value().ids.size());
            BV_CHECK_READ(messageSettingSaved(given, value, QStringLiteral("Failed (%1)."), QStringLiteral("Refused."),
                                              QStringLiteral("Saved.")));
            BV_CHECK_READ(messageSettingDeleted(given, value));

            (void)serverReplyMessage(value);
            BV_CHECK_READ(serverCreatedFromReply(given, value));
            const Result<Unit> updated = serverUpdatedFromReply(given, value);
            (void)updated;
            (void)serversFromReply(given, value);

            BV_CHECK_READ(inactivityPoliciesFromReply(given, value));
            BV_CHECK_READ(inactivityPoliciesSavedFromReply(given, value));
            BV_CHECK_READ(BinaryPriceSteerRepository::priceSteersFromReply(given, value));
        }
    }
}
