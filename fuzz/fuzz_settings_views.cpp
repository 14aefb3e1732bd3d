// The settings views' readers: brokers and their clients, brokerage and margin settings, the
// script master and its pages, script quantity settings, a client's broker fees, and the settings
// replies' envelope, over any JSON body or a reply's text.
#include "features/settings_views/data/script_master_page_reader.h"
#include "features/settings_views/domain/broker_list.h"
#include "features/settings_views/domain/brokerage_margin.h"
#include "features/settings_views/domain/client_breakdown.h"
#include "features/settings_views/domain/script_master.h"
#include "features/settings_views/domain/script_quantity.h"
#include "features/settings_views/domain/settings_reply.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::settings_views;

// Builds one body and a few scalar arguments from the input, then runs the reply readers over each
// value of the body and the record readers over each object in it. No result is asserted on, so a
// fault shows only as a crash, an uncaught exception or a sanitizer report.
BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records items id broker_id client_id user_id username name exchange exchanges "
                 "exchange_id symbol symbols symbol_id group groups brokerage brokerage_type margin intraday holding "
                 "lot_size min_qty max_qty max_lots quantity clients sections rows status expiry created_at "
                 "pageNumber pageSize totalRecords hasNextPage totalRecordCount turnover fee broker_rate "
                 "brokerage_type symbol_wise exchange_wise client_name label total");
    // Only ids 1 and 2 have names, so a body with any other id takes the brokerage and margin
    // readers to one this map cannot resolve.
    static const QHash<qint64, QString> kNames{{1, QStringLiteral("MCX")}, {2, QStringLiteral("NSE")}};
    const QDateTime now = fuzzNow();
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);
    // The scalars are drawn after the body and in a fixed order; reordering them would change what
    // saved inputs mean. The id may be zero or negative, and is 4 once the bytes run out.
    const qint64 id = fuzzIntegralOr<qint64>(data, 4);
    const int page = fuzzIntegralOr<int>(data, 1);
    // A status of 0 becomes no status for the breakdown reader, while 200 is passed on as 200. The
    // other readers get the plain int, 0 included.
    const std::optional<int> breakdownStatus = status == 0 ? std::nullopt : std::optional<int>(status);

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)brokerLenientInt(value, -1);
        (void)brokerLenientReal(value);
        (void)readBrokerListReply(status, value, now);
        (void)readBrokerClientsReply(status, value, id);
        (void)readBrokerageSettingsReply(value, kNames);
        (void)readMarginSettingsReply(value, kNames);
        (void)readScriptQuantitySettingsReply(value);
        (void)settingsReplyData(value, QStringLiteral("No settings."), QStringLiteral("Could not load."));
        (void)readScriptMasterPage(value, page, now);
        const Result<ClientBreakdown> breakdown = readClientBreakdownReply(breakdownStatus, value, id, 7);
        // value() needs a successful read, so the fees are totalled only then, over whatever
        // figures the reader accepted.
        if (!breakdown.isFailure())
            (void)breakdown.value().totalBrokerFees();
        (void)formatBrokerageType(value.toString());
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)brokerFromApiRecord(object, now);
        (void)brokerClientFromApiRecord(object);
        (void)scriptMasterFromAdminRecord(object, now);
        (void)readScriptQuantitySettingsData(object);
    }
}
