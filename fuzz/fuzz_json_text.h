#pragma once
// Shared by the differential fuzz targets: JSON text built from fuzz bytes, rich in the numbers
// two readers may read differently (long digits, exponents near the doubles' bounds, -0, whole
// reals, 64-bit bounds) and now and then slightly malformed, so that both readers' refusals are
// compared too.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

namespace brakenvale::fuzz {

// The words of `list`, split at its commas (a word may hold spaces); views into `list`, which
// outlives them (a literal).
inline std::vector<std::string_view> fuzzWords(std::string_view list) {
    std::vector<std::string_view> words;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        words.push_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return words;
        start = comma + 1;
    }
}

inline std::string fuzzDigits(FuzzedDataProvider& data, size_t maxCount, bool firstNonZero) {
    const size_t count = data.ConsumeIntegralInRange<size_t>(1, maxCount);
    std::string digits;
    for (size_t i = 0; i < count; ++i) {
        const char lowest = (i == 0 && firstNonZero) ? '1' : '0';
        digits += char(data.ConsumeIntegralInRange<int>(lowest, '9'));
    }
    return digits;
}

inline std::string fuzzNumberToken(FuzzedDataProvider& data) {
    static const char* const kNumbers[] = {"0.8567123456789012345678",
                                           "0.85671234567890123456",
                                           "1e-400",
                                           "-1e-400",
                                           "2.4e-324",
                                           "4.9e-324",
                                           "1e400",
                                           "-0",
                                           "-0.0",
                                           "0e-999",
                                           "12.0",
                                           "1e2",
                                           "9.2e18",
                                           "9223372036854775807",
                                           "9223372036854775808",
                                           "-9223372036854775808",
                                           "-9223372036854775809",
                                           "9223372036854775807.0",
                                           "9007199254740993",
                                           "9007199254740993.0",
                                           "1e17",
                                           "18446744073709551616",
                                           "1.7976931348623157e308",
                                           "1.7976931348623159e308",
                                           "2.2250738585072011e-308"};
    switch (data.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
        return kNumbers[data.ConsumeIntegralInRange<size_t>(0, std::size(kNumbers) - 1)];
    case 1: { // slightly malformed: what both readers must refuse alike
        static const char* const kBroken[] = {"01", "1.",   ".5",   "-",   "1e",       "1e+",
                                              "+1", "0x10", "1.e5", "--1", "Infinity", "NaN"};
        return kBroken[data.ConsumeIntegralInRange<size_t>(0, std::size(kBroken) - 1)];
    }
    default: {
        std::string number = data.ConsumeBool() ? "-" : "";
        number += data.ConsumeBool() ? std::string("0") : fuzzDigits(data, 25, true);
        if (data.ConsumeBool()) {
            number += '.';
            if (data.ConsumeIntegralInRange<int>(0, 7) == 0)
                number += std::string(data.ConsumeIntegralInRange<size_t>(0, 340), '0');
            number += fuzzDigits(data, 30, false);
        }
        if (data.ConsumeBool()) {
            number += data.ConsumeBool() ? 'e' : 'E';
            const int sign = data.ConsumeIntegralInRange<int>(0, 2);
            number += sign == 0 ? "" : (sign == 1 ? "-" : "+");
            number += std::to_string(data.ConsumeIntegralInRange<int>(0, 420));
        }
        return number;
    }
    }
}

inline std::string fuzzStringToken(FuzzedDataProvider& data, const std::vector<std::string_view>& words) {
    std::string text;
    if (!words.empty() && data.ConsumeBool())
        text = words[data.ConsumeIntegralInRange<size_t>(0, words.size() - 1)];
    else if (data.ConsumeBool())
        text = fuzzNumberToken(data); // a number as text
    else
        text = data.ConsumeRandomLengthString(12);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A JSON value; `keys` are the object keys (and texts) the reader under test looks for.
inline void appendFuzzJson(FuzzedDataProvider& data, const std::vector<std::string_view>& keys, std::string& out,
                           int depth = 0) {
    const int kind = data.ConsumeIntegralInRange<int>(0, depth >= 4 ? 5 : 8);
    switch (kind) {
    case 0:
    case 1:
    case 2:
        out += fuzzNumberToken(data);
        return;
    case 3:
        out += fuzzStringToken(data, keys);
        return;
    case 4: {
        static const char* const kLiterals[] = {"true", "false", "null"};
        out += kLiterals[data.ConsumeIntegralInRange<size_t>(0, 2)];
        return;
    }
    case 5:
        out += fuzzNumberToken(data);
        return;
    case 6: {
        out += '[';
        const int count = data.ConsumeIntegralInRange<int>(0, 5);
        for (int i = 0; i < count && data.remaining_bytes() > 0; ++i) {
            if (i)
                out += ',';
            appendFuzzJson(data, keys, out, depth + 1);
        }
        out += ']';
        return;
    }
    default: {
        out += '{';
        const int count = data.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < count && data.remaining_bytes() > 0; ++i) {
            if (i)
                out += data.ConsumeIntegralInRange<int>(0, 15) == 0 ? " , " : ",";
            out += fuzzStringToken(data, keys);
            out += ':';
            appendFuzzJson(data, keys, out, depth + 1);
        }
        out += '}';
        return;
    }
    }
}

// The input as JSON text. The last byte odd: the bytes before it as they are, so that seeds are
// written as a frame or a body followed by "1"; even: text built from the bytes.
inline std::string fuzzJsonText(FuzzedDataProvider& data, const std::vector<std::string_view>& keys, bool object) {
    if (data.ConsumeBool())
        return data.ConsumeRemainingBytesAsString();
    std::string text;
    if (object) {
        text += '{';
        const int count = data.ConsumeIntegralInRange<int>(1, 10);
        for (int i = 0; i < count && data.remaining_bytes() > 0; ++i) {
            if (i)
                text += ',';
            text += fuzzStringToken(data, keys);
            text += ':';
            appendFuzzJson(data, keys, text, 1);
        }
        text += '}';
    } else {
        appendFuzzJson(data, keys, text, 0);
    }
    return text;
}

} // namespace brakenvale::fuzz
