// Price ticks as the price stream sends them: frame text decoded, or a structured object with
// the symbol and price aliases, flat or under "data".
#include "core/socket/price_tick.h"
#include "core/ws_service/ws_frame.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kTickKeys =
        fuzzKeys("symbol s data ltp last price c bid buy buy_price bp ask sell sell_price ap change_percent "
                 "change_pct_24h netChangePercent cp");
    WsFrame frame;
    if (data.ConsumeBool())
        frame = WsFrame::decode(QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString())));
    else
        frame = WsFrame::fromObject(fuzzJsonObject(data, kTickKeys));

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'704'412'800'000LL);
    const auto tick = PriceTick::fromFrame(frame, now);
    if (!tick)
        return;
    BV_FUZZ_CHECK(frame.isObject());
    BV_FUZZ_CHECK(!tick->symbol.isEmpty() && tick->symbol == tick->symbol.trimmed());
    BV_FUZZ_CHECK(tick->receivedAt == now && tick->quote.receivedAt == now);
    // The same frame reads the same tick: nothing depends on more than the frame.
    BV_FUZZ_CHECK(PriceTick::fromFrame(frame, now) == tick);
}
