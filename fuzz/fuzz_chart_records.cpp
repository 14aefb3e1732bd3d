// The chart's and the histories' readers: chart history, ticks and candles with their bar times,
// a symbol's resolution, intraday login history and the active sessions, the intraday history's
// candles of a day and the ticks inside a candle, over any JSON body or a reply's text; and the
// candle cache's stored entries, as the text of such a body.
#include "features/histories/data/history_replies.h"
#include "features/histories/data/intraday_history_replies.h"
#include "features/histories/domain/login_history_records.h"
#include "features/trading_chart/data/chart_bar_readers.h"
#include "features/trading_chart/data/chart_candle_cache_reader.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message s t o h l c v time open high low close volume candles bars ticks price ltp "
                 "timestamp ts symbol name exchange resolved ticker records items ip device location user_agent "
                 "login_at logout_at created_at session_id current is_current pageNumber pageSize totalRecords "
                 "totalPages meta truncated bucket start end ask bid last id page total fetchedAt");
    const QJsonValue body = fuzzBody(data, kKeys);
    const qint64 intervalMs = fuzzIntegralOr<qint64>(data, 60'000);
    const int index = fuzzIntegralOr<int>(data, 0);
    const std::optional<QDate> day =
        index % 2 == 0 ? std::optional<QDate>(QDate(2024, 1, 5)) : std::optional<QDate>(std::nullopt);

    for (const QJsonValue& value : fuzzBodies(body)) {
        for (const int status : {200, index % 2 == 0 ? 401 : 204}) {
            const Result<QJsonObject> root = historyReplyRoot(status, value, QStringLiteral("fetch login history"));
            BV_FUZZ_CHECK(!root.isFailure() || !root.failure().message().trimmed().isEmpty());
        }
        if (value.isObject()) {
            const StoredCandlesRead stored =
                readStoredCandles(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
            BV_FUZZ_CHECK(stored.error.isEmpty() || stored.candles.isEmpty());
            BV_FUZZ_CHECK(stored.fetchedAtMs || stored.candles.isEmpty());
        }
        (void)chart_readers::number(value);
        (void)chart_readers::barTime(value);
        (void)chart_readers::candleTime(value);
        (void)chart_readers::bars(value.toArray());
        (void)chart_readers::tickSamples(value.toArray());
        (void)chart_readers::historyReply(value);
        (void)chart_readers::ticksReply(value, intervalMs);
        (void)chart_readers::candlesPage(value);
        (void)chart_readers::resolveReply(value, QStringLiteral("GOLD"));
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)chart_readers::resolvedFromJson(object, QStringLiteral("GOLD"));
        (void)LoginHistoryEntry::fromApiRecord(object, index);
        (void)LoginHistoryPageData::fromApiRoot(object);
        (void)ActiveSessionEntry::fromJson(object);
        (void)ActiveSessionsData::fromApiRoot(object);
        (void)readIntradayCandles(object, index, day);
        (void)readIntradayTicks(object, index);
    }
}
