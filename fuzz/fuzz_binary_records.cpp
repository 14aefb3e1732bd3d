// The binary trading readers: the binary trades stream's events, their live progress, window
// percentages and targets, the trades, timeframes and price steers with their lenient numbers,
// and the replies' readers (the pages of trades, timeframes and administrator symbols, a placed
// trade, the administrators' trades and the price steers), over any JSON body or a reply's text.
#include "features/binary_trading/data/binary_replies.h"
#include "features/binary_trading/domain/binary_json.h"
#include "features/binary_trading/domain/binary_price_steer.h"
#include "features/binary_trading/domain/binary_records.h"
#include "features/binary_trading/domain/binary_trades_stream_protocol.h"
#include "features/operations/data/binary_price_steer_repository.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::binary;
using namespace brakenvale::fuzz;

// Passes one fuzzed body through the binary trading readers, first as values of any type and then
// as objects. An event name, a window text cut from it and a status are drawn once and shared by
// the calls that need them. No result is checked here: the target asks only that each reader comes
// back from whatever it is given. Readers with an optional argument or a flag are called both ways
// on the same input.
BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message event type payload trade trades id trade_id symbol direction amount stake "
                 "payout result status opened_at expires_at settled_at entry_price exit_price window windows "
                 "by_symbol targets pct up down progress timeframe timeframes seconds duration steer price records "
                 "items pageNumber pageSize totalRecords hasNextPage name is_active is_deleted is_binary_trade");
    // The empty name is there on purpose as an input: the event readers must cope with an event
    // that has no name, as well as with the named ones.
    static const char* const kEvents[] = {"trade.created", "trade.settled", "trade.live", "binary_live",
                                          "window.pct",    "snapshot",      "",           "subscribed"};
    const QJsonValue body = fuzzBody(data, kKeys);
    // The remainder keeps the index inside the table whatever the byte. With eight names, 13 gives
    // index 5, "snapshot". A name added to the table is reached without a change here, but then
    // the same byte may pick another name.
    const QString eventName = QString::fromLatin1(kEvents[fuzzIntegralOr<uint8_t>(data, 0) % std::size(kEvents)]);
    // Cut from the event name, so it takes no fuzz bytes of its own: "window.pct" gives "win",
    // "trade.live" gives "tra" and the empty name gives an empty window.
    const QString window = eventName.left(3);
    const int status = fuzzStatus(data);

    // The trades page is read twice for each value, once with the drawn status and once with none,
    // so both cases are met whatever the bytes hold.
    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)parseBinaryInt(value);
        (void)parseBinaryDouble(value);
        (void)parseBinaryDoubleOrNull(value);
        (void)parseBinaryBool(value);
        (void)json::present(value);
        (void)json::textOf(value);
        (void)BinaryTradeWindowPctParser::parseBySymbol(value);
        (void)BinaryTradeWindowPctParser::parseTargets(value);
        (void)binary_readers::adminSymbolPage(value, status);
        (void)binary_readers::catalogueSymbolPage(value);
        (void)binary_readers::binaryExchangeCandidates(value, status);
        (void)binary_readers::timeframesPage(value);
        (void)binary_readers::tradesPage(value, status, 1);
        (void)binary_readers::tradesPage(value, std::nullopt, 2);
        (void)binary_readers::placedTrade(value);
        (void)binary_readers::adminTradesPage(value);
        (void)binary_readers::looseBool(value, true);
    }
    // The number for the second event mapping is drawn inside the loop, so each object takes its
    // own and two objects of one body can get different ones. The first mapping gets none, which
    // covers the empty case for the same object and event name.
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)WsBinaryTradePayloadMapper::fromEventMap(object, eventName, std::nullopt);
        (void)WsBinaryTradePayloadMapper::fromEventMap(object, eventName, fuzzIntegralOr<qint64>(data, 7));
        (void)WsBinaryTradePayloadMapper::kindForEvent(eventName, object);
        (void)WsBinaryTradePayloadMapper::eventPayload(object, true);
        (void)WsBinaryTradePayloadMapper::eventPayload(object, false);
        (void)WsBinaryTradePayloadMapper::parseLiveProgress(object);
        (void)BinaryTradeWindowPctParser::parse(object);
        (void)BinaryTradeWindowPctParser::parseBucket(window, object);
        (void)json::firstOf(object, {"id", "trade_id"});
        (void)normalizeBinaryTradeJson(object);
        (void)BinaryTradeModel::fromJson(object);
        (void)BinaryTimeframeModel::fromJson(object);
        (void)BinaryPagedPayload::fromDataMap(object);
        (void)BinaryPriceSteerModel::fromJson(object);
        (void)binary_readers::replySucceeded(object);
        (void)binary_readers::replyMessageOr(object, QStringLiteral("Failed."));
        (void)binary_readers::symbolSettingFromJson(object);
        (void)operations::BinaryPriceSteerRepository::successIsLenient(object);
        (void)operations::BinaryPriceSteerRepository::priceSteersFromRoot(object);
    }
}
