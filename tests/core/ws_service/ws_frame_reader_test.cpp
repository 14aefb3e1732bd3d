#include "core/ws_service/ws_frame_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace brakenvale {
namespace {

// What the price stream's reader must give for any text: the general decoder's frame, with an
// object that passes the tick test read into its tick.
WsFrame generalRead(const QString& text) {
    WsFrame frame = WsFrame::decode(text);
    if (frame.isObject() && isPriceTickFrame(frame.object)) {
        if (std::optional<WsTick> tick = readWsTick(frame.object))
            return WsFrame::fromTick(*tick);
    }
    return frame;
}

std::string exactFrameText(const WsFrame& frame);

// Reads each text in both the forms a reader is given (its UTF-16 text, and its UTF-8 bytes as
// the decoding threads get them), each with a reader of its own: both give the same frame, to the
// bit, and settle it the same way (straight from the characters, by the parser, or neither).
struct BothForms {
    WsFrameReader utf16{WsFrameReader::Mode::priceTicks};
    WsFrameReader utf8{WsFrameReader::Mode::priceTicks};

    WsFrame read(const QString& text) {
        const WsFrame wide = utf16.read(text);
        const QByteArray bytes = text.toUtf8();
        WsFrame narrow;
        utf8.readInto(QByteArrayView(bytes), narrow);
        EXPECT_EQ(narrow, wide);
        EXPECT_EQ(exactFrameText(narrow), exactFrameText(wide));
        EXPECT_EQ(utf8.fastReads(), utf16.fastReads());
        EXPECT_EQ(utf8.plainReads(), utf16.plainReads());
        return wide;
    }
    quint64 fastReads() const { return utf16.fastReads(); }
    quint64 plainReads() const { return utf16.plainReads(); }
};

struct ReaderCase {
    const char* name;
    const char* text;
    bool onDemand;            // settled by the on-demand reader alone
    bool staysObject = false; // no tick by the tick test, though it has a symbol
};

const ReaderCase kReaderCases[] = {
    {"flat", R"({"symbol":"GOLD","bid":71250.5,"ask":71260,"ltp":71255,"change_percent":-0.25})", true},
    {"nested", R"({"s":"GOLD","data":{"bp":1,"ap":2,"c":3,"cp":-0.5}})", true},
    {"outer_last_when_nested_has_none", R"({"s":"GOLD","ltp":9,"data":{"bp":1}})", true},
    {"nested_symbol_trimmed", R"({"data":{"symbol":" GOLD ","buy":4,"sell_price":"5"}})", true},
    {"alias_order", R"({"symbol":"GOLD","bp":2,"bid":1,"price":8,"last":7,"change_pct_24h":3})", true},
    {"prices_as_text", R"({"symbol":"GOLD","bid":"71250.5","ask":" 12 ","ltp":"1e3","cp":"abc","buy":""})", true},
    {"nulls_are_absent", R"({"symbol":null,"s":"GOLD","bid":null,"buy":3,"data":null})", true},
    {"other_values_read_as_zero", R"({"symbol":"GOLD","bid":true,"ask":[1],"ltp":{"a":1},"cp":false})", true},
    {"data_not_an_object", R"({"symbol":"GOLD","data":[1,2],"bid":2})", true},
    {"escaped_key_and_symbol", R"({"\u0073ymbol":"GO\u004cD","b\u0069d":1.5})", true},
    {"unicode_symbol", R"({"symbol":"ÄPFEL","bid":1})", true},
    {"unrelated_nesting", R"({"symbol":"GOLD","meta":{"a":[1,{"b":[true,null,"x"]}]},"bid":1})", true},
    {"white_space_around", " \n {\"symbol\" : \"GOLD\" , \"bid\" : 1 } \t", true},
    {"big_numbers",
     R"({"symbol":"GOLD","bid":123456789012345678901234567890,"ask":9007199254740993,"ltp":-0,"cp":1E-2})", true},
    {"range_and_quantities_flat",
     R"({"symbol":"GOLD","bid":1,"high_24h":5,"high":6,"low":0.5,"open":"2","close":3,"buy_qty":10,"sell_qty":"11","tbq":12.9,"tsq":-4})",
     true},
    {"range_and_quantities_nested",
     R"({"s":"GOLD","high":99,"data":{"bp":1,"high":6,"low_24h":null,"low":2,"prev_close":4,"close":3,"tbq":"7","tsq":" 8 "}})",
     true},
    {"quantities_unreadable", R"({"symbol":"GOLD","buy_qty":"1.5","sell_qty":true,"tbq":[1],"tsq":1e19,"open":"x"})",
     false, true},
    {"duplicate_quantity", R"({"symbol":"GOLD","tbq":1,"tbq":2})", false},
    {"book_flat",
     R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":99.5,"quantity":10},{"p":"99","qty":"7"}],"sell":[{"price":100,"size":3}]},"volume":1200,"average_price":"99.7","lower_circuit_limit":90,"upper_circuit_limit":110})",
     true},
    {"book_nested",
     R"({"s":"GOLD","data":{"bp":1,"depth":{"bids":[{"price":1,"q":2}],"asks":[{"price":2,"quantity":5}]}}})", true},
    {"book_depth_before_top_level",
     R"({"symbol":"GOLD","bids":[{"price":5,"quantity":1}],"depth":{"bids":[{"price":9,"quantity":2}]}})", false, true},
    {"book_top_level_lists", R"({"symbol":"GOLD","buy":[{"price":5,"quantity":1}],"sell":[{"price":6,"quantity":2}]})",
     false, true},
    {"book_price_alias_then_list", R"({"symbol":"GOLD","buy":4,"bids":[{"price":3,"quantity":1}]})", true},
    {"book_quantities_by_kind",
     R"({"symbol":"GOLD","depth":{"buy":[{"price":1,"quantity":10.0},{"price":1,"quantity":"12"},{"price":1,"quantity":null,"qty":4},{"price":1,"quantity":1e2},{"price":1,"quantity":99999999999999999999}]}})",
     false, true},
    {"book_odd_elements",
     R"({"symbol":"GOLD","depth":{"buy":[1,"x",null,{"price":2,"quantity":3},[4]],"sell":{"price":1}}})", false, true},
    {"book_depth_not_an_object", R"({"symbol":"GOLD","depth":[1],"asks":[{"price":7,"quantity":1}]})", false, true},
    {"book_duplicate_level_key", R"({"symbol":"GOLD","depth":{"buy":[{"price":1,"price":2}]}})", false},
    {"book_duplicate_list", R"({"symbol":"GOLD","depth":{"buy":[],"buy":[]}})", false},
    {"book_duplicate_depth", R"({"symbol":"GOLD","depth":{},"depth":{}})", false},
    {"time_in_milliseconds", R"({"symbol":"GOLD","bid":1,"timestamp":1765869569123})", true},
    {"time_in_seconds_nested", R"({"s":"GOLD","data":{"bp":1,"timestamp":1765869569}})", true},
    {"time_as_text", R"({"symbol":"GOLD","bid":1,"timestamp":" 1765869569123 "})", true},
    {"time_iso", R"({"symbol":"GOLD","bid":1,"timestamp":"2026-12-16T06:00:00.250Z"})", true},
    {"time_unreadable", R"({"symbol":"GOLD","bid":1,"timestamp":"soon"})", true},
    {"time_out_of_range", R"({"symbol":"GOLD","bid":1,"timestamp":1e20})", true},
    {"time_of_other_kinds", R"({"symbol":"GOLD","bid":1,"timestamp":true})", true},
    {"time_duplicate", R"({"symbol":"GOLD","bid":1,"timestamp":1,"timestamp":2})", false},
    {"subscription_acknowledgement", R"({"symbol":"GOLD","data":{"subscribed":true,"has_cached_tick":false}})", false,
     true},
    {"acknowledgement_event",
     R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":false,"last":5}})", false, true},
    {"acknowledgement_with_cached_tick",
     R"({"event":"subscription_ack","symbol":"GOLD","data":{"has_cached_tick":true,"last":5,"bid":4}})", true},
    {"cached_tick_as_text", R"({"symbol":"GOLD","data":{"subscribed":true,"has_cached_tick":"true","ask":1}})", false,
     true},
    {"heartbeat", R"({"symbol":"GOLD","ts":1718080000})", false, true},
    {"heartbeat_nested", R"({"symbol":"GOLD","data":{"volume":1200}})", false, true},
    {"null_prices", R"({"symbol":"GOLD","bid":null,"ask":null})", false, true},
    {"tick_event", R"({"event":"tick","symbol":"GOLD","data":{"bp":1}})", true},
    {"tick_type_flat", R"({"type":"tick","symbol":"GOLD","bid":1})", true},
    {"quiet_event_with_prices", R"({"event":"pong","symbol":"GOLD","data":{"last":1}})", false, true},
    {"control_frame_with_a_symbol", R"({"type":"ping","symbol":"GOLD","bid":1})", false, true},
    {"acknowledgement", R"({"action":"subscribed","symbol":"GOLD"})", false, true},
    {"null_kind", R"({"event":null,"symbol":"GOLD"})", false, true},
    {"duplicate_symbol", R"({"symbol":"A","symbol":"B","bid":1})", false},
    {"duplicate_price", R"({"symbol":"GOLD","bid":1,"bid":2})", false},
    {"duplicate_data", R"({"s":"GOLD","data":{"bp":1},"data":{"bp":2}})", false},
    {"number_symbol", R"({"symbol":12,"bid":1})", false},
    {"fraction_symbol", R"({"symbol":1.5,"bid":1})", false},
    {"bool_symbol", R"({"s":true})", false},
    {"blank_symbol", R"({"symbol":"  ","bid":1})", false},
    {"no_symbol", R"({"type":"hello","bid":1})", false},
    {"empty_object", "{}", false},
    {"array", R"([{"symbol":"GOLD"}])", false},
    {"plain_text", "GOLD 1 2", false},
    {"trailing_garbage", R"({"symbol":"GOLD","bid":1} x)", false},
    {"two_objects", R"({"symbol":"GOLD"}{"symbol":"SILVER"})", false},
    {"bad_literal", R"({"symbol":"GOLD","x":tru})", false},
    {"bad_nested_value", R"({"symbol":"GOLD","x":[1,]})", false},
    {"unterminated", R"({"symbol":"GOLD","bid":1)", false},
    {"number_out_of_range", R"({"symbol":"GOLD","bid":1e400})", false},
    {"lone_surrogate_escape", R"({"symbol":"GOLD","note":"\ud800"})", false},
    {"raw_control_character", "{\"symbol\":\"GO\tLD\",\"bid\":1}", false},
    {"leading_zero", R"({"symbol":"GOLD","bid":01})", false},
};

TEST(WsFrameReader, PriceStreamReaderAgreesWithTheGeneralDecoder) {
    BothForms reader;
    for (const ReaderCase& c : kReaderCases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const quint64 before = reader.fastReads();
        // Twice: the second read goes through the reused parser, buffers and symbol texts.
        for (int round = 0; round < 2; ++round) {
            const WsFrame read = reader.read(text);
            EXPECT_EQ(read, generalRead(text));
            EXPECT_EQ(read.isTick(), read.tick.symbol.size() > 0);
            if (c.staysObject) {
                EXPECT_TRUE(read.isObject());
            }
        }
        if (c.onDemand) {
            EXPECT_EQ(reader.fastReads(), before + 2);
        }
    }
}

// A frame read into again after a reset, as the decoding thread does with the batches handed back
// to it: every text reads as into a new frame, after a tick with a book on both sides (through the
// straight reader and through the parser) whose levels, kept in the frame and in the reader,
// must not carry over, nor its other figures.
TEST(WsFrameReader, AResetFrameReadsAsANewOne) {
    const QString books[] = {
        QStringLiteral(
            R"({"symbol":"SILVER","bid":1,"high":4,"timestamp":5,"depth":{"buy":[{"price":9,"quantity":1},{"price":8,"quantity":2}],"sell":[{"price":10,"quantity":3}]},"volume":7})"),
        QStringLiteral(
            R"({"symbol":"SILVER","bids":[{"p":"9","qty":"1"}],"asks":[{"price":10,"size":3}],"cp":1,"ltp":2})"),
    };
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    WsFrame frame;
    for (const QString& book : books) {
        for (const ReaderCase& c : kReaderCases) {
            SCOPED_TRACE(std::string(c.name) + " after " + book.toStdString());
            frame.resetKeepingRoom();
            reader.readInto(book, frame);
            ASSERT_EQ(frame, generalRead(book));
            ASSERT_FALSE(frame.tick.bidLevels.isEmpty());
            frame.resetKeepingRoom();
            EXPECT_EQ(frame, WsFrame());
            const QString text = QString::fromUtf8(c.text);
            reader.readInto(text, frame);
            EXPECT_EQ(frame, generalRead(text));
        }
    }
}

// The frame with every real of its tick written out to the bit (-0 is not 0), so that two reads
// compare exactly.
std::string exactFrameText(const WsFrame& frame) {
    std::string text =
        frame.isTick() ? "tick " + frame.tick.symbol.toStdString() : QString::number(int(frame.kind)).toStdString();
    auto add = [&text](double number) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, " %a", number);
        text += buffer;
    };
    const WsTick& t = frame.tick;
    for (double number : {t.bid, t.ask, t.last, t.changePercent.value_or(0.5), t.high, t.low, t.open, t.close, t.volume,
                          t.averagePrice, t.lowerCircuit, t.upperCircuit})
        add(number);
    for (const QList<WsDepthLevel>* levels : {&t.bidLevels, &t.askLevels}) {
        for (const WsDepthLevel& level : *levels)
            add(level.price);
    }
    return text;
}

// Numbers the on-demand parser reads wrong or otherwise than the general decoder by itself: long
// digits (this simdjson misreads "0." and 20 digits or more), underflow, overflow, -0, reals that
// are whole, 64-bit bounds; each as a price, a nested price, a level's price and quantity, a
// tick's quantity and in a field the tick does not read.
TEST(WsFrameReader, ReadsEveryNumberAsTheGeneralDecoder) {
    const std::string numbers[] = {"0.8567123456789012345678",
                                   "0.85671234567890123456",
                                   "-0.8567123456789012345678",
                                   "0.00000000000000000000012345",
                                   "123456789.123456789012345",
                                   "71250.50000000000000000001",
                                   "1e-400",
                                   "-1e-400",
                                   "2.4e-324",
                                   "4.9e-324",
                                   "1e-310",
                                   "0.1e-400",
                                   "1e400",
                                   "-1e400",
                                   "1.7976931348623157e308",
                                   "1.7976931348623159e308",
                                   "0",
                                   "-0",
                                   "-0.0",
                                   "0e5",
                                   "0e-999",
                                   "12.0",
                                   "1e2",
                                   "9.2e18",
                                   "9.3e18",
                                   "9223372036854775807",
                                   "9223372036854775807.0",
                                   "-9223372036854775808.0",
                                   "9223372036854775808",
                                   "9007199254740993",
                                   "9007199254740993.0",
                                   "1e17",
                                   "99999999999999999999",
                                   "123456789012345678901234567890",
                                   "9007199254740992",
                                   "-9007199254740991.5",
                                   "71250.12345678901",
                                   "0.000000000000000000000123",
                                   "1.5e-22",
                                   "4.35e22",
                                   "1e22",
                                   "1e23",
                                   "1E+0000000000000000000002",
                                   "0." + std::string(330, '0') + "1",
                                   "0." + std::string(300, '0') + "1"};
    const std::string frames[] = {
        R"({"symbol":"GOLD","bid":N})", R"({"s":"GOLD","data":{"bp":1,"ltp":N , "cp":N}})",
        R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":N,"quantity":N}],"sell":[{"p":1,"size":N}]}})",
        R"({"symbol":"GOLD","bid":1,"tbq":N,"buy_qty":N})", R"({"symbol":"GOLD","bid":1,"note":[N,{"x":N}]})"};
    BothForms reader;
    for (const std::string& number : numbers) {
        for (std::string frame : frames) {
            for (size_t at = frame.find('N'); at != std::string::npos; at = frame.find('N'))
                frame.replace(at, 1, number);
            SCOPED_TRACE(frame);
            const QString text = QString::fromStdString(frame);
            const WsFrame read = reader.read(text);
            EXPECT_EQ(read, generalRead(text));
            EXPECT_EQ(exactFrameText(read), exactFrameText(generalRead(text)));
        }
    }
}

// Decimals of every length up to 20 digits, the point anywhere, with and without an exponent: each
// price reads to the bit as the general decoder reads it, whichever way the reader takes.
TEST(WsFrameReader, ReadsAnyDecimalAsTheGeneralDecoder) {
    std::mt19937 random(20260101);
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    BothForms reader;
    for (int i = 0; i < 4000; ++i) {
        std::string digits(size_t(1 + below(20)), '0');
        for (char& digit : digits)
            digit = char('0' + below(10));
        if (digits.size() > 1 && digits[0] == '0')
            digits[0] = char('1' + below(9));
        std::string number = below(4) == 0 ? "-" : "";
        const size_t point = size_t(below(int(digits.size()) + 1));
        number += point == 0 ? "0." + digits : point == digits.size() ? digits : digits.insert(point, ".");
        if (below(3) == 0)
            number += (below(2) == 0 ? "e-" : "e") + std::to_string(below(30));
        SCOPED_TRACE(number);
        const QString text = QString::fromStdString(R"({"symbol":"GOLD","bid":)" + number + "}");
        const WsFrame read = reader.read(text);
        EXPECT_EQ(exactFrameText(read), exactFrameText(generalRead(text)));
    }
    EXPECT_EQ(reader.plainReads(), 4000U);
}

// The feed's two plain forms are read from their characters without the parser; a frame at the
// edge of those forms (an odd number, text, nesting or end) is either read so or left whole to
// the parser, and gives the general decoder's frame either way: the scan giving up half-way
// leaves nothing behind for the next read.
TEST(WsFrameReader, ScansThePlainFormsAndLeavesTheRestToTheParser) {
    const struct {
        const char* text;
        bool scanned;
    } cases[] = {
        {R"({"symbol":"GOLD","bid":71250.5,"ask":71264.75,"ltp":71250.5,"change_percent":-0.0123})", true},
        {R"({"s":"GOLD","data":{"bp":1.0842,"ap":1.0844,"c":1.0843,"cp":2.5e-3}})", true},
        {" {\r\n\t\"s\" : \"GOLD\" ,\"data\" : { \"bp\" : 1 , \"c\" : -0 } } ", true},
        {R"({"symbol":" GOLD ","bid":"71250.5","ask":null,"ltp":true,"cp":false,"note":"x y"})", true},
        {R"({"symbol":"GOLD","bid":1E+2,"ask":0.5e-2,"ltp":123456789012345678901234,"tbq":12.9})", true},
        {R"({"s":"GOLD","data":{"data":7,"bp":1},"ltp":2})", true},
        {R"({"symbol":"GOLD","data":null,"bid":2})", true},
        {R"({"symbol":"GOLD","data":{},"bid":2})", false}, // no price in its "data": no tick
        {R"({"symbol":"GOLD","buy":4,"sell":5})", true},
        {R"({"symbol":"GO\"LD","bid":1})", false},
        {R"({"symbol":"GOLD","bid":1,"meta":[1]})", false},
        {R"({"symbol":"GOLD","bid":1,"meta":{"a":1}})", false},
        {R"({"s":"GOLD","data":{"bp":1,"depth":{"buy":[]}}})", true},
        {R"({"symbol":"GOLD","bid":1,"depth":2})", true},
        {R"({"symbol":"ÄPFEL","bid":1})", false},
        {"{\"symbol\":\"GOLD\x7f\",\"bid\":1}", false},
        {R"({"symbol":"GOLD","bid":1,"bid":2})", false},
        {R"({"s":"GOLD","data":{"bp":1},"data":{"bp":2}})", false},
        {R"({"symbol":"GOLD","bid":1e-400})", false},
        {R"({"symbol":"GOLD","bid":1e400})", false},
        {R"({"symbol":"GOLD","bid":-})", false},
        {R"({"symbol":"GOLD","bid":1.})", false},
        {R"({"symbol":"GOLD","bid":.5})", false},
        {R"({"symbol":"GOLD","bid":+1})", false},
        {R"({"symbol":"GOLD","bid":1e})", false},
        {R"({"symbol":"GOLD","bid":007})", false},
        {R"({"symbol":"GOLD","bid":1x})", false},
        {R"({"symbol":"GOLD","bid":nul})", false},
        {R"({"symbol":"GOLD","bid":1,})", false},
        {R"({"symbol":"GOLD","bid" 1})", false},
        {R"({"symbol":"GOLD","bid":1)", false},
        {R"({"symbol":"GOLD","bid":1}})", false},
        {R"({"symbol":"GOLD","bid":1} {"s":"A"})", false},
    };
    BothForms reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const quint64 before = reader.plainReads();
        // A tick of another symbol between the two reads: nothing of one frame stays for the next.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(reader.read(text), generalRead(text));
            EXPECT_EQ(exactFrameText(reader.read(text)), exactFrameText(generalRead(text)));
            reader.read(QStringLiteral(R"({"symbol":"SILVER","bid":3,"ask":4,"ltp":5,"cp":6})"));
        }
        EXPECT_EQ(reader.plainReads() - before, c.scanned ? 6U : 2U);
    }
}

// The feed's ticks with their book (the "depth" object of five levels a side, the day's figures)
// are read from their characters too, and so are the odd books the parser's walk settles; a book
// with anything the scan is not sure of goes whole to the parser. Either way the frame is the
// general decoder's, its levels' quantities included.
TEST(WsFrameReader, ScansTicksWithTheirBook) {
    const QString fiveLevels = QStringLiteral(
        R"("depth":{"buy":[{"price":71250.5,"quantity":17},{"price":71243.4,"quantity":3},{"price":71236.3,"quantity":200},{"price":71229.2,"quantity":1},{"price":71222.1,"quantity":88}],)"
        R"("sell":[{"price":71264.75,"quantity":5},{"price":71271.85,"quantity":42},{"price":71278.95,"quantity":9},{"price":71286.05,"quantity":150},{"price":71293.15,"quantity":61}]},)"
        R"("buy_qty":17,"sell_qty":5,"timestamp":1765869569123,"tbq":3549,"tsq":1869,"volume":41250,"average_price":71190.35,)"
        R"("open":71020,"high_24h":71300.5,"low_24h":70990.25,"prev_close":70665.1,"lower_circuit_limit":63598.6,"upper_circuit_limit":77731.6)");
    const struct {
        QString text;
        bool scanned;
    } cases[] = {
        // As the sandbox's price stream sends them, flat and nested.
        {QStringLiteral(R"({"symbol":"GOLD","bid":71250.5,"ask":71264.75,"ltp":71250.5,"change_percent":0.83,)") +
             fiveLevels + u'}',
         true},
        {QStringLiteral(R"({"s":"GOLD","data":{"bp":71250.5,"ap":71264.75,"c":71250.5,"cp":0.83,)") + fiveLevels +
             QStringLiteral("}}"),
         true},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{}})"), true},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[],"asks":[],"note":"x","sell":null}})"), true},
        {QStringLiteral(
             R"({"symbol":"GOLD","bid":1,"depth":{"bids":[{"p":"99.5","qty":"7"},{"price":null,"p":2,"size":" 8 "},{"q":true,"price":false}]}})"),
         true},
        {QStringLiteral(
             R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":null,"qty":4},{"price":1,"quantity":"1.5"},{"price":1,"x":[1]}]}})"),
         false}, // a list inside a level
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[1,"x",null,true,{"price":2,"quantity":3}]}})"),
         true},
        // Levels that start as the feed writes them and then differ.
        {QStringLiteral(
             R"({"symbol":"GOLD","bid":1,"depth":{"sell":[{"price":"5","quantity":3},{"price":1,"quantity":"3"},{"price":1,"quantity":3,"qty":4},{"price":1,"quantity":3 },{"price":1,"quantity":true},{"price":2,"quantity":4}]}})"),
         true},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1e400,"quantity":3}]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":3,"quantity":4}]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[[4]]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"meta":{"a":1}}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":[1]})"), false},
        // Quantities: whole reals are their integers up to 2^63, fractions and 2^63 count 0.
        {QStringLiteral(
             R"({"symbol":"GOLD","bid":1,"depth":{"sell":[{"price":1,"quantity":10.0},{"price":1,"quantity":1e2},{"price":1,"quantity":9.2e18},{"price":1,"quantity":9223372036854775807.0},{"price":1,"quantity":2.5},{"price":1,"quantity":-0},{"price":1,"quantity":-4},{"price":1,"quantity":123456789012345}]}})"),
         true},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":1234567890123456}]}})"),
         false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":99999999999999999999}]}})"),
         false},
        // A side's own key: a list is its levels (the "depth" object's come first), else a price.
        {QStringLiteral(
             R"({"symbol":"GOLD","buy":4,"bids":[{"price":3,"quantity":1}],"depth":{"bids":[{"price":9,"quantity":2}]}})"),
         true},
        {QStringLiteral(R"({"symbol":"GOLD","bid":2,"sell":[{"price":5,"quantity":1}]})"), true},
        {QStringLiteral(R"({"s":"GOLD","data":{"bp":1,"asks":[{"price":6,"quantity":2}],"bids":[]}})"), true},
        // Given twice: the general decoder decides which wins.
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"price":2}]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[],"buy":[]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{},"depth":{}})"), false},
        // Not JSON.
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":01}]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1},]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[,]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price" 1}]}})"), false},
        {QStringLiteral(R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1}}})"), false},
    };
    BothForms reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const quint64 before = reader.plainReads();
        for (int round = 0; round < 2; ++round) {
            const WsFrame read = reader.read(c.text);
            EXPECT_EQ(read, generalRead(c.text));
            EXPECT_EQ(exactFrameText(read), exactFrameText(generalRead(c.text)));
            // A plain tick between: no level of one frame stays for the next.
            EXPECT_TRUE(reader.read(QStringLiteral(R"({"symbol":"SILVER","bid":3})")).tick.bidLevels.isEmpty());
        }
        EXPECT_EQ(reader.plainReads() - before, c.scanned ? 4U : 2U);
    }
    // The sandbox's form carries every level and figure.
    const WsTick tick = reader.read(cases[1].text).tick;
    ASSERT_EQ(tick.bidLevels.size(), 5);
    ASSERT_EQ(tick.askLevels.size(), 5);
    EXPECT_EQ(tick.bidLevels[2], (WsDepthLevel{71236.3, 200}));
    EXPECT_EQ(tick.askLevels[4], (WsDepthLevel{71293.15, 61}));
    EXPECT_EQ(tick.totalBuyQty, 3549);
    EXPECT_EQ(tick.volume, 41250);
    EXPECT_EQ(tick.close, 70665.1);
}

TEST(WsFrameReader, LongPricesStayOnTheFastPathAndUnreadableOnesMakeNoTick) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const WsFrame read = reader.read(QStringLiteral(R"({"symbol":"GOLD","bid":0.8567123456789012345678,"ask":-0.0})"));
    ASSERT_TRUE(read.isTick());
    EXPECT_EQ(read.tick.bid, 0.8567123456789012);
    EXPECT_FALSE(std::signbit(read.tick.ask));
    EXPECT_EQ(reader.fastReads(), 1U);
    // QJsonDocument refuses the text: no tick on either path, the frame is kept as text.
    for (const char* text : {R"({"symbol":"GOLD","bid":1e-400})", R"({"symbol":"GOLD","bid":1,"x":[2.4e-324]})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(reader.read(QString::fromUtf8(text)).isText());
    }
    // A level's quantity written as a whole real is its integer up to 2^63.
    const WsFrame book = reader.read(QStringLiteral(
        R"({"symbol":"GOLD","bid":1,"depth":{"buy":[{"price":1,"quantity":9.2e18},{"price":1,"quantity":9223372036854775807.0}]}})"));
    ASSERT_TRUE(book.isTick());
    EXPECT_EQ(book.tick.bidLevels, (QList<WsDepthLevel>{{1, 9200000000000000000}, {1, 0}}));
}

TEST(WsFrameReader, ReadsTheBookOfATick) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const WsFrame frame = reader.read(QString::fromUtf8(
        R"({"symbol":"GOLD","bid":99.5,"depth":{"buy":[{"price":99.5,"quantity":10},{"p":"99","qty":"7"},{"price":98,"quantity":12.0},{"price":97,"quantity":2.5}],"sell":[{"price":100,"size":3}]},"volume":1200,"average_price":"99.7","lower_circuit_limit":90,"upper_circuit_limit":110})"));
    ASSERT_TRUE(frame.isTick());
    EXPECT_EQ(frame.tick.bidLevels,
              (QList<WsDepthLevel>{{99.5, 10}, {99, 7}, {98, 12}, {97, 0}})); // a fraction reads 0
    EXPECT_EQ(frame.tick.askLevels, (QList<WsDepthLevel>{{100, 3}}));
    EXPECT_EQ(frame.tick.volume, 1200);
    EXPECT_EQ(frame.tick.averagePrice, 99.7);
    EXPECT_EQ(frame.tick.lowerCircuit, 90);
    EXPECT_EQ(frame.tick.upperCircuit, 110);
    // A tick without a book carries empty lists.
    const WsFrame plain = reader.read(QString::fromUtf8(R"({"symbol":"GOLD","bid":1})"));
    EXPECT_TRUE(plain.tick.bidLevels.isEmpty());
    EXPECT_TRUE(plain.tick.askLevels.isEmpty());
}

TEST(WsFrameReader, ReadsTheTickValues) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    EXPECT_EQ(reader.read(QString::fromUtf8(R"({"s":" GOLD ","ltp":9,"data":{"bp":"1.5","ap":2,"cp":-0.5}})")),
              WsFrame::fromTick(WsTick{QStringLiteral("GOLD"), 1.5, 2, 9, -0.5}));
    // A longer frame after a short one must not read the short one's leftovers; a tick without
    // a change percent carries none (not 0 %).
    EXPECT_EQ(reader.read(QString::fromUtf8(R"({"symbol":"SILVER","bid":3})")).tick,
              (WsTick{QStringLiteral("SILVER"), 3, 0, 0, std::nullopt}));
    // A symbol without prices is no tick: it would wipe the quote.
    EXPECT_TRUE(reader.read(QString::fromUtf8(R"({"symbol":"S"})")).isObject());

    // The range and the quantities the market rows show, nested under "data" as the price
    // stream sends them; a quantity with a fraction is truncated, one as text with a fraction is 0.
    WsTick full{QStringLiteral("GOLD"), 1, 2, 3, 0.5, 9, 0.25, 1.5, 2.5, 10, 11, 12, 0};
    EXPECT_EQ(reader
                  .read(QString::fromUtf8(R"({"s":"GOLD","data":{"bid":1,"ask":2,"last":3,"cp":0.5,"high_24h":9,)"
                                          R"("low_24h":0.25,"open":1.5,"prev_close":2.5,"close":7,"buy_qty":10.9,)"
                                          R"("sell_qty":"11","tbq":12,"tsq":"13.5"}})"))
                  .tick,
              full);
    // A short tick after a full one reads none of the full one's values.
    EXPECT_EQ(reader.read(QString::fromUtf8(R"({"symbol":"GOLD","bid":1})")).tick,
              (WsTick{QStringLiteral("GOLD"), 1, 0, 0, std::nullopt}));
}

// Every reader gives a symbol's text one number, on its fast path and on the general one (a
// symbol sent as a number), and another text another number.
TEST(WsFrameReader, NumbersEachSymbolTextOnce) {
    WsFrameReader first(WsFrameReader::Mode::priceTicks);
    WsFrameReader second(WsFrameReader::Mode::priceTicks);
    const auto idOf = [](WsFrameReader& reader, const char* text) {
        const WsFrame frame = reader.read(QString::fromUtf8(text));
        EXPECT_TRUE(frame.isTick()) << text;
        return frame.tick.symbolId.value;
    };
    const quint32 gold = idOf(first, R"({"symbol":" GOLD ","bid":1})");
    EXPECT_NE(gold, 0u);
    EXPECT_EQ(idOf(first, R"({"symbol":"GOLD","bid":2})"), gold);
    EXPECT_EQ(idOf(second, R"({"s":"GOLD","ltp":3})"), gold);
    EXPECT_EQ(wsSymbolId(QStringLiteral("GOLD")).value, gold);
    const quint32 silver = idOf(second, R"({"symbol":"SILVER","bid":1})");
    EXPECT_NE(silver, 0u);
    EXPECT_NE(silver, gold);
    const quint32 numeric = idOf(first, R"({"symbol":500325,"bid":1})");
    EXPECT_EQ(numeric, wsSymbolId(QStringLiteral("500325")).value);
    EXPECT_NE(numeric, 0u);
    EXPECT_EQ(wsSymbolId(QString()).value, 0u);
}

// The feed's own time of a tick, which the market rows show as their last update.
TEST(WsFrameReader, ReadsTheTickTime) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const qint64 at = 1765869569123;
    const struct {
        const char* text;
        std::optional<qint64> timeMs;
    } cases[] = {
        {R"({"symbol":"GOLD","bid":1,"timestamp":1765869569123})", at},
        {R"({"s":"GOLD","data":{"bp":1,"timestamp":1765869569}})", at - 123}, // seconds
        {R"({"s":"GOLD","data":{"bp":1,"timestamp":1765869569.4}})", at - 123},
        {R"({"symbol":"GOLD","bid":1,"timestamp":"1765869569123"})", at},
        {R"({"symbol":"GOLD","bid":1,"timestamp":"2025-12-16T07:19:29.123Z"})", at},
        {R"({"symbol":"GOLD","bid":1,"timestamp":"2025-12-16T09:19:29.123+02:00"})", at},
        {R"({"symbol":"GOLD","bid":1,"timestamp":"soon"})", std::nullopt},
        {R"({"symbol":"GOLD","bid":1,"timestamp":1e20})", std::nullopt},
        {R"({"symbol":"GOLD","bid":1,"timestamp":null})", std::nullopt},
        {R"({"symbol":"GOLD","bid":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const WsFrame frame = reader.read(QString::fromUtf8(c.text));
        ASSERT_TRUE(frame.isTick());
        EXPECT_EQ(frame.tick.timeMs, c.timeMs);
    }
}

TEST(WsFrameReader, OtherConnectionsKeepTheObject) {
    WsFrameReader reader(WsFrameReader::Mode::frames);
    const QString text = QString::fromUtf8(R"({"symbol":"GOLD","bid":1})");
    EXPECT_EQ(reader.read(text), WsFrame::decode(text));
    EXPECT_TRUE(reader.read(text).isObject());
}

// A reader keeps a broker's symbols: the tick of a symbol read again after 5,000 others shares
// the text (and the number) of its first tick, as the price stream's ticks do.
TEST(WsFrameReader, ABrokersSymbolsKeepTheirTexts) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    auto tickOf = [&](const QString& symbol) {
        return reader.read(QStringLiteral(R"({"symbol":" %1","ltp":105})").arg(symbol)).tick;
    };
    const WsTick first = tickOf(QStringLiteral("GOLD"));
    for (int i = 0; i < 5000; ++i)
        tickOf(QStringLiteral("SYM%1").arg(i));
    const WsTick again = tickOf(QStringLiteral("GOLD"));
    EXPECT_EQ(again.symbol, QStringLiteral("GOLD"));
    EXPECT_TRUE(again.symbol.isSharedWith(first.symbol));
    EXPECT_EQ(again.symbolId.value, first.symbolId.value);
}

// A symbol's ticks after its first in a batch share one text of their own, shared with no tick of
// another batch (the thread a batch is handed to is then the only one counting that text's
// users); a symbol's one tick in a batch shares the text every batch does; the text and its
// number stay the symbol's own, on the plain and on the parser's path alike.
TEST(WsFrameReader, ABatchsTicksShareTextsOfTheirOwn) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    const QString plain = QStringLiteral(R"({"symbol":"GOLD","bid":1})");
    const QString withBook = QStringLiteral(R"({"symbol":"GOLD","bid":2,"depth":{"buy":[{"price":1,"quantity":2}]}})");
    const WsTick before = reader.read(plain).tick;
    reader.startBatch();
    const WsTick first = reader.read(plain).tick;
    const WsTick second = reader.read(withBook).tick;
    const WsTick third = reader.read(plain).tick;
    const WsTick other = reader.read(QStringLiteral(R"({"s":"SILVER","data":{"bp":3}})")).tick;
    reader.startBatch();
    const WsTick nextFirst = reader.read(plain).tick;
    const WsTick nextSecond = reader.read(plain).tick;
    EXPECT_EQ(reader.plainReads(), 7U);
    EXPECT_EQ(reader.fastReads(), 7U);
    for (const WsTick* tick : {&first, &second, &third, &nextFirst, &nextSecond}) {
        EXPECT_EQ(tick->symbol, QStringLiteral("GOLD"));
        EXPECT_EQ(tick->symbolId.value, before.symbolId.value);
    }
    EXPECT_TRUE(first.symbol.isSharedWith(before.symbol));
    EXPECT_TRUE(nextFirst.symbol.isSharedWith(before.symbol));
    EXPECT_TRUE(second.symbol.isSharedWith(third.symbol));
    EXPECT_FALSE(second.symbol.isSharedWith(before.symbol));
    EXPECT_FALSE(nextSecond.symbol.isSharedWith(second.symbol));
    EXPECT_FALSE(nextSecond.symbol.isSharedWith(before.symbol));
    EXPECT_EQ(other.symbol, QStringLiteral("SILVER"));
}

} // namespace
} // namespace brakenvale
