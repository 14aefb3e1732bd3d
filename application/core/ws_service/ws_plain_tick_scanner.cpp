#include "core/ws_service/ws_frame_reader_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace brakenvale::ws_tick {

namespace {

// The frame's characters still to read, and where the next text or number token is copied to.
struct PlainCursor {
    const char16_t* at;
    const char16_t* end;
    char* out;
};

inline bool isJsonSpace(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

inline bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline void skipSpace(PlainCursor& c) {
    while (c.at < c.end && isJsonSpace(*c.at))
        ++c.at;
}

// A text after its opening quote, copied as it is into the scratch: printable ASCII only, no
// escape. The same bytes as its UTF-8 form, so the slot holds what the parser would give.
inline bool scanText(PlainCursor& c, std::string_view& text) {
    char* const begin = c.out;
    while (c.at < c.end) {
        const char16_t ch = *c.at++;
        if (ch == u'"') {
            text = std::string_view(begin, size_t(c.out - begin));
            return true;
        }
        if (ch < 0x20 || ch > 0x7e || ch == u'\\')
            return false;
        *c.out++ = char(ch);
    }
    return false;
}

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number token by JSON's grammar, read as the on-demand reader settles one (readFrameNumber):
// its correctly rounded double, every zero +0; false for one beyond the doubles' range or one not
// zero that rounds to zero, which the general decoder refuses.
inline bool scanNumber(PlainCursor& c, double& out) {
    const char16_t* const token = c.at;
    const char16_t* p = c.at;
    // The digits as one whole number while it stays exact in a double, and the power of ten it
    // is to be scaled by (kept only while no digit was dropped).
    quint64 digits = 0;
    int dropped = 0; // digits left out of `digits`, the number being too long for it
    int scale = 0;
    constexpr quint64 kExactLimit = quint64(1) << 53;
    auto readDigits = [&] {
        const char16_t* const first = p;
        for (; p < c.end && isDigit(*p); ++p) {
            if (digits < kExactLimit / 10 + 1)
                digits = digits * 10 + quint64(*p - u'0');
            else
                ++dropped;
        }
        return int(p - first);
    };
    const bool negative = p < c.end && *p == u'-';
    p += negative ? 1 : 0;
    if (p == c.end || !isDigit(*p))
        return false;
    if (*p == u'0') {
        ++p;
        if (p < c.end && isDigit(*p))
            return false; // a leading zero
    } else {
        readDigits();
    }
    if (p < c.end && *p == u'.') {
        ++p;
        const int read = readDigits();
        if (read == 0)
            return false;
        scale -= read;
    }
    if (p < c.end && (*p == u'e' || *p == u'E')) {
        ++p;
        const bool negativeExponent = p < c.end && *p == u'-';
        p += p < c.end && (*p == u'+' || *p == u'-') ? 1 : 0;
        const char16_t* const first = p;
        int exponent = 0;
        for (; p < c.end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + int(*p - u'0'), 100000);
        if (p == first)
            return false;
        scale += negativeExponent ? -exponent : exponent;
    }
    c.at = p;
    // Digits are dropped only once `digits` is far above 0: it is 0 exactly when every digit is.
    if (digits == 0) {
        out = 0;
        return true;
    }
    // A whole number up to 2^53 and a power of ten up to 10^22 are both exact: one division or
    // multiplication rounds their quotient or product correctly, as a full reading would.
    if (dropped == 0 && digits <= kExactLimit && scale >= -22 && scale <= 22) {
        const double whole = double(digits);
        out = scale < 0 ? whole / kExactPowersOfTen[-scale] : whole * kExactPowersOfTen[scale];
        out = negative ? -out : out;
        return true;
    }
    // Any other: its token read in full.
    char* const begin = c.out;
    char* end = begin;
    for (const char16_t* q = token; q < p; ++q)
        *end++ = char(*q);
    const auto [stop, error] = std::from_chars(begin, end, out);
    return error == std::errc() && stop == end && std::isfinite(out) && out != 0;
}

inline bool scanWord(PlainCursor& c, std::u16string_view word) {
    if (size_t(c.end - c.at) < word.size() || std::u16string_view(c.at, word.size()) != word)
        return false;
    c.at += word.size();
    return true;
}

// One value that is no object and no list, into `slot` as captureTickValue fills it.
inline bool scanValue(PlainCursor& c, TickSlot& slot) {
    if (c.at == c.end)
        return false;
    switch (*c.at) {
    case u'"':
        ++c.at;
        slot.state = TickSlot::State::text;
        return scanText(c, slot.text);
    case u't':
        slot.state = TickSlot::State::boolean;
        slot.number = 1;
        return scanWord(c, u"true");
    case u'f':
        slot.state = TickSlot::State::boolean;
        slot.number = 0;
        return scanWord(c, u"false");
    case u'n':
        slot.state = TickSlot::State::null;
        return scanWord(c, u"null");
    case u'{':
    case u'[':
        return false;
    default:
        slot.state = TickSlot::State::number;
        return scanNumber(c, slot.number);
    }
}

// The fields of one object after its opening brace, as walkTickObject keeps them: `nested` and
// `data` are given for the frame's own object only.
bool scanObject(PlainCursor& c, TickSlots& slots, TickSlots* nested, NestedData* data) {
    skipSpace(c);
    if (c.at < c.end && *c.at == u'}') {
        ++c.at;
        return true;
    }
    for (;;) {
        skipSpace(c);
        if (c.at == c.end || *c.at != u'"')
            return false;
        ++c.at;
        char* const mark = c.out;
        std::string_view key;
        if (!scanText(c, key))
            return false;
        const int index = tickKeyIndex(key);
        c.out = mark;
        skipSpace(c);
        if (c.at == c.end || *c.at != u':')
            return false;
        ++c.at;
        skipSpace(c);
        if (c.at == c.end)
            return false;
        TickSlot unread;
        if (index == tkData && nested) {
            if (*data != NestedData::none)
                return false;
            if (*c.at == u'{') {
                ++c.at;
                *data = NestedData::object;
                if (!scanObject(c, *nested, nullptr, nullptr))
                    return false;
            } else {
                *data = NestedData::notObject;
                if (!scanValue(c, unread))
                    return false;
                c.out = mark;
            }
        } else if (index < 0 || index == tkData) {
            if (!scanValue(c, unread))
                return false;
            c.out = mark;
        } else {
            // A book is the parser's to read.
            if (slots.has(index) || index == tkDepth)
                return false;
            slots.seen |= quint64(1) << index;
            if (!scanValue(c, slots.slot[size_t(index)]))
                return false;
        }
        skipSpace(c);
        if (c.at == c.end)
            return false;
        if (*c.at == u'}') {
            ++c.at;
            return true;
        }
        if (*c.at++ != u',')
            return false;
    }
}

} // namespace

bool scanPlainTick(QStringView text, std::string& scratch, TickSlots& outer, TickSlots& nested, NestedData& data) {
    // Every character copied took one of the frame's: the scratch never grows while the slots
    // point into it.
    if (qsizetype(scratch.size()) < text.size())
        scratch.resize(size_t(text.size()));
    PlainCursor c{text.utf16(), text.utf16() + text.size(), scratch.data()};
    skipSpace(c);
    if (c.at == c.end || *c.at != u'{')
        return false;
    ++c.at;
    if (!scanObject(c, outer, &nested, &data))
        return false;
    skipSpace(c);
    return c.at == c.end;
}

} // namespace brakenvale::ws_tick
