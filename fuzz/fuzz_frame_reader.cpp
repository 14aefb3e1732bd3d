// The price stream's fast frame reader against the general path (the general decoder, the tick
// test and readWsTick): every text gives the same frame both ways, to the bit of every real.
#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_frame_reader.h"
#include "fuzz/fuzz_json_text.h"
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

WsFrame generalFrame(const QString& text) {
    WsFrame frame = WsFrame::decode(text);
    if (frame.isObject() && isPriceTickFrame(frame.object)) {
        if (std::optional<WsTick> tick = readWsTick(frame.object))
            return WsFrame::fromTick(std::move(*tick));
    }
    return frame;
}

// The reals of a tick to the bit: operator== takes -0 for 0.
std::string tickBits(const WsTick& tick) {
    std::string bits;
    auto add = [&bits](double number) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%a ", number);
        bits += buffer;
    };
    for (double number : {tick.bid, tick.ask, tick.last, tick.changePercent.value_or(0.5), tick.high, tick.low,
                          tick.open, tick.close, tick.volume, tick.averagePrice, tick.lowerCircuit, tick.upperCircuit})
        add(number);
    for (const QList<WsDepthLevel>* levels : {&tick.bidLevels, &tick.askLevels}) {
        for (const WsDepthLevel& level : *levels)
            add(level.price);
    }
    return bits;
}

const std::vector<std::string_view> kFrameWords =
    fuzzWords("symbol,s,bid,buy,buy_price,bp,ask,sell,sell_price,ap,ltp,last,price,c,change_percent,cp,"
              "high_24h,high,low,open,close,prev_close,buy_qty,sell_qty,tbq,tsq,volume,average_price,"
              "lower_circuit_limit,upper_circuit_limit,depth,bids,asks,data,type,action,event,tick,"
              "subscription_ack,subscribed,has_cached_tick,quantity,qty,q,size,p,GOLD, GOLD ,ping");

} // namespace

BV_FUZZ_TARGET(data) {
    // One reader for the whole run, as a worker keeps one: its buffers and symbol texts are reused.
    static WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    // And one given the frames' UTF-8 bytes, as the decoding threads are, malformed ones too.
    static WsFrameReader bytesReader(WsFrameReader::Mode::priceTicks);
    const std::string json = fuzzJsonText(data, kFrameWords, true);
    const QString text = QString::fromUtf8(json.data(), qsizetype(json.size()));
    const WsFrame fast = reader.read(text);
    const WsFrame general = generalFrame(text);
    BV_FUZZ_CHECK(fast == general);
    BV_FUZZ_CHECK(!fast.isTick() || tickBits(fast.tick) == tickBits(general.tick));
    WsFrame fromBytes;
    bytesReader.readInto(QByteArrayView(json.data(), qsizetype(json.size())), fromBytes);
    BV_FUZZ_CHECK(fromBytes == general);
    BV_FUZZ_CHECK(!fromBytes.isTick() || tickBits(fromBytes.tick) == tickBits(general.tick));
}
