// The replies as the features' sources hand them to their readers, status and body together:
// the surveillance alerts, investigations, mark-read counts, settings and imports; the symbol
// master's bulk writes, edits, imports, rollover pages, date settings, the exchange looked up by
// name and the Indian market session; the tools' exchanges, session slots, open exchanges,
// holidays and total volume. Each reader is
// given any JSON body (a reply's text when the last byte is odd) with any status, and either reads
// it or refuses it with a message.
#include "features/surveillance/data/surveillance_replies.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"
#include "features/tools/data/tools_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

template <class T>
void checkRead(const Result<T>& read) {
    if (read.isFailure())
        BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
}

void surveillanceReplies(int status, const QJsonValue& body, qint64 id) {
    using namespace brakenvale::surveillance;
    checkRead(alertPageFromReply(status, body, QStringLiteral("Failed."), QStringLiteral("Missing.")));
    const Result<SurveillanceAlert> alert = investigatedAlertFromReply(status, body, id);
    checkRead(alert);
    if (!alert.isFailure())
        BV_FUZZ_CHECK(alert.value().id == id);
    checkRead(alertsMarkedReadFromReply(status, body, QStringLiteral("Failed."), 1));
    checkRead(settingsFromReply(status, body, QStringLiteral("TRADE")));
    checkRead(settingsChangedFromReply(status, body, QStringLiteral("Failed."), "upsertedCount", 2));
    checkRead(settingsImportedFromReply(status, body));
}

void symbolSettingsReplies(int status, const QJsonValue& body, bool named) {
    using namespace brakenvale::symbol_settings;
    const Result<SymbolBulkUpdateResult> bulk = readSymbolBulkReply(
        body, status, {QStringLiteral("Done."), QStringLiteral("Refused."), QStringLiteral("Failed"), named});
    checkRead(bulk);
    if (!bulk.isFailure())
        BV_FUZZ_CHECK(!bulk.value().message.isEmpty());
    checkRead(readSymbolEditReply(body, status));
    checkRead(readSymbolImportReply(body, status));
    const Result<PagedListResult<RolloverMapping>> rollover = readRolloverMappingsPageReply(body, status, 1, 50);
    checkRead(rollover);
    if (!rollover.isFailure() && rollover.value().totalRecordCount)
        BV_FUZZ_CHECK(*rollover.value().totalRecordCount >= 0);
    checkRead(readDateSettingsPageReply(body, status, 1, 50, named ? QStringLiteral("NSE") : QString(), !named));
    QSet<QString> seen;
    const ExchangeNamePage page = readExchangeNamePage(body, status, QStringLiteral("NSE"), seen);
    BV_FUZZ_CHECK(page.fresh <= page.recordCount);
    if (page.found)
        BV_FUZZ_CHECK(*page.found > 0);
    checkRead(readSessionStatusReply(body, status));
    checkRead(readSessionUpdateReply(body, status));
}

void toolsReplies(const QJsonValue& body) {
    using namespace brakenvale::tools;
    const Result<QList<ExchangeModel>> exchanges = marketExchangesFromReply(body, "Failed.");
    checkRead(exchanges);
    if (!exchanges.isFailure())
        for (const ExchangeModel& exchange : exchanges.value())
            BV_FUZZ_CHECK(exchange.id != 0 && !exchange.name.isEmpty());
    checkRead(marketSessionSlotsFromReply(body));
    const Result<QList<OpenExchangeRecord>> open = openExchangesFromReply(body);
    checkRead(open);
    if (!open.isFailure())
        for (const OpenExchangeRecord& record : open.value())
            BV_FUZZ_CHECK(!record.key.isEmpty() && !record.name.isEmpty());
    checkRead(marketHolidaysFromReply(body));
    checkRead(totalVolumeFromReply(body, QStringLiteral("NSE")));
}

} // namespace

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys = fuzzKeys(
        "success data message error records alert alerts id updatedCount upsertedCount deletedCount "
        "settings totalRecordCount total_record_count pageNumber pageSize hasNextPage status investigateStatus "
        "investigateComment failures symbol_id reason created_count updated_count name exchange_id "
        "exchangeId ok is_deleted is_active sequence settings value start_at_ist startAtIst reason turnover quantity "
        "trade_count week_start week_end");
    const int status = fuzzStatus(data);
    const qint64 id = fuzzIntegralOr<qint64>(data, 7);
    const QJsonValue body = fuzzBody(data, kKeys);

    for (const QJsonValue& value : fuzzBodies(body)) {
        toolsReplies(value);
        for (const int given : {status, 200}) {
            surveillanceReplies(given, value, id);
            symbolSettingsReplies(given, value, id % 2 == 0);
        }
    }
}
