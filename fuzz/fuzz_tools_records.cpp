// The tools' and operations' small readers: the total volume of an exchange, a market holiday's
// date, the inactivity policies, the operations replies' success and message rules and the
// exchange records' lenient fields, over any JSON body or a reply's text.
#include "core/utils/api_json_helpers.h"
#include "features/exchange_settings/domain/exchange_record_readers.h"
#include "features/operations/domain/inactivity_policy.h"
#include "features/operations/domain/operations_reply_rules.h"
#include "features/tools/domain/market_timing_records.h"
#include "features/tools/domain/tools_records.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

// Nothing is asserted about the results, so a run can fail here only through a crash, a hang or a
// sanitizer report inside a reader.
BV_FUZZ_TARGET(data) {
    // The list is static, so it is built once and serves every later input. Adjacent literals are
    // joined without a separator: drop the blank after sell_volume and the next word fuses into
    // sell_volumeturnover.
    static const QStringList kKeys =
        fuzzKeys("success data message detail error exchange exchanges total_volume volume buy_volume sell_volume "
                 "turnover amount start_at_ist start_at end_at date holiday name role days inactivity_days "
                 "policies id is_active updated_at slot session start_time end_time records items");
    const QJsonValue body = fuzzBody(data, kKeys);
    // The fallback comes from the input too, so the slot reader is tried with varied defaults.
    const qint64 fallback = fuzzIntegralOr<qint64>(data, 0);

    // These readers accept any JSON value, so scalars and arrays can reach them as well.
    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)tools::marketHolidayIsoDateFromStartAtIst(value);
        // The role lookup runs on whatever list the reader produced from this value.
        const QList<operations::InactivityPolicy> policies = operations::inactivityPoliciesFromDataField(value);
        (void)operations::inactivityDaysForRole(policies, QStringLiteral("CLIENT"));
        (void)ApiJsonHelpers::notAnObjectText(value);
        (void)exchange_settings::record_readers::exchangeJsonAbsent(value);
        (void)exchange_settings::record_readers::exchangeSlotNumber(value, fallback);
    }
    // These readers take an object, hence the separate loop.
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)tools::TotalVolumeEntity::fromJson(QStringLiteral("MCX"), object);
        (void)operations::inactivityPolicyFromJson(object);
        (void)operations::successIsExactlyTrue(object);
        (void)operations::successIsNotExactlyFalse(object);
        (void)operations::replyMessageText(object);
        (void)exchange_settings::record_readers::exchangeJsonFirst(object, {"exchange", "name"});
        (void)exchange_settings::record_readers::exchangeJsonText(object, {"start_time", "session"});
    }
}
