#include "core/ws_service/ws_frame_reader_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace brakenvale::ws_tick {

namespace {

// The frame's characters still to read (UTF-16 units or UTF-8 bytes), and where the next text
// or number token is copied to.
template <class Char>
struct PlainCursor {
    const Char* at;
    const Char* end;
    char* out;
};

// A character as a number from 0: a byte of 0x80 and above is no ASCII either way.
template <class Char>
inline unsigned unitOf(Char c) {
    return unsigned(std::make_unsigned_t<Char>(c));
}

template <class Char>
inline bool isJsonSpace(Char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

template <class Char>
inline bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <class Char>
inline void skipSpace(PlainCursor<Char>& c) {
    while (c.at < c.end && isJsonSpace(*c.at))
        ++c.at;
}

// A text after its opening quote, copied as it is into the scratch: printable ASCII only, no
// escape. The same bytes as its UTF-8 form, so the slot holds what the parser would give.
template <class Char>
inline bool scanText(PlainCursor<Char>& c, std::string_view& text) {
    if constexpr (std::is_same_v<Char, char>) {
        // UTF-8 bytes already are that form: the text is left where it is, in the frame.
        const char* const start = c.at;
        for (; c.at < c.end; ++c.at) {
            const unsigned ch = unitOf(*c.at);
            if (ch == '"') {
                text = std::string_view(start, size_t(c.at - start));
                ++c.at;
                return true;
            }
            if (ch < 0x20 || ch > 0x7e || ch == '\\')
                return false;
        }
        return false;
    }
    char* const begin = c.out;
    while (c.at < c.end) {
        const unsigned ch = unitOf(*c.at++);
        if (ch == '"') {
            text = std::string_view(begin, size_t(c.out - begin));
            return true;
        }
        if (ch < 0x20 || ch > 0x7e || ch == '\\')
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
template <class Char>
inline bool scanNumber(PlainCursor<Char>& c, double& out) {
    const Char* const token = c.at;
    const Char* p = c.at;
    // The digits as one whole number while it stays exact in a double, and the power of ten it
    // is to be scaled by (kept only while no digit was dropped).
    quint64 digits = 0;
    int dropped = 0; // digits left out of `digits`, the number being too long for it
    int scale = 0;
    constexpr quint64 kExactLimit = quint64(1) << 53;
    auto readDigits = [&] {
        const Char* const first = p;
        for (; p < c.end && isDigit(*p); ++p) {
            if (digits < kExactLimit / 10 + 1)
                digits = digits * 10 + quint64(*p - '0');
            else
                ++dropped;
        }
        return int(p - first);
    };
    const bool negative = p < c.end && *p == '-';
    p += negative ? 1 : 0;
    if (p == c.end || !isDigit(*p))
        return false;
    if (*p == '0') {
        ++p;
        if (p < c.end && isDigit(*p))
            return false; // a leading zero
    } else {
        readDigits();
    }
    if (p < c.end && *p == '.') {
        ++p;
        const int read = readDigits();
        if (read == 0)
            return false;
        scale -= read;
    }
    if (p < c.end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < c.end && *p == '-';
        p += p < c.end && (*p == '+' || *p == '-') ? 1 : 0;
        const Char* const first = p;
        int exponent = 0;
        for (; p < c.end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + int(*p - '0'), 100000);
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
    for (const Char* q = token; q < p; ++q)
        *end++ = char(*q);
    const auto [stop, error] = std::from_chars(begin, end, out);
    return error == std::errc() && stop == end && std::isfinite(out) && out != 0;
}

// `word` (ASCII) next in the frame, passed over; false, with the cursor where it was, otherwise.
template <class Char>
inline bool scanWord(PlainCursor<Char>& c, std::string_view word) {
    if (size_t(c.end - c.at) < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (unitOf(c.at[i]) != unitOf(word[i]))
            return false;
    }
    c.at += word.size();
    return true;
}

// One value that is no object and no list, into `slot` as captureTickValue fills it.
template <class Char>
inline bool scanValue(PlainCursor<Char>& c, TickSlot& slot) {
    if (c.at == c.end)
        return false;
    switch (*c.at) {
    case '"':
        ++c.at;
        slot.state = TickSlot::State::text;
        return scanText(c, slot.text);
    case 't':
        slot.state = TickSlot::State::boolean;
        slot.number = 1;
        return scanWord(c, "true");
    case 'f':
        slot.state = TickSlot::State::boolean;
        slot.number = 0;
        return scanWord(c, "false");
    case 'n':
        slot.state = TickSlot::State::null;
        return scanWord(c, "null");
    case '{':
    case '[':
        return false;
    default:
        slot.state = TickSlot::State::number;
        return scanNumber(c, slot.number);
    }
}

// What follows a member of an object or a list: another one (after its comma), the end of the
// object or list (`close`, passed over), or anything else, which is not JSON.
enum class After { next, closed, bad };

template <class Char>
inline After afterMember(PlainCursor<Char>& c, char close) {
    skipSpace(c);
    if (c.at == c.end)
        return After::bad;
    if (*c.at == close) {
        ++c.at;
        return After::closed;
    }
    return *c.at++ == ',' ? After::next : After::bad;
}

// The fields of an object after its opening brace: `field(key)` reads each field's value from the
// cursor. The key is in the scratch where the value's own texts go: `field` looks it up first.
template <class Char, class Field>
inline bool scanFields(PlainCursor<Char>& c, Field&& field) {
    skipSpace(c);
    if (c.at < c.end && *c.at == '}') {
        ++c.at;
        return true;
    }
    for (;;) {
        skipSpace(c);
        if (c.at == c.end || *c.at != '"')
            return false;
        ++c.at;
        char* const mark = c.out;
        std::string_view key;
        if (!scanText(c, key))
            return false;
        c.out = mark;
        skipSpace(c);
        if (c.at == c.end || *c.at != ':')
            return false;
        ++c.at;
        skipSpace(c);
        if (c.at == c.end || !field(key))
            return false;
        if (const After after = afterMember(c, '}'); after != After::next)
            return after == After::closed;
    }
}

// A value that is read only to be passed over; its texts leave nothing in the scratch.
template <class Char>
inline bool skipValue(PlainCursor<Char>& c) {
    char* const mark = c.out;
    TickSlot unread;
    const bool read = scanValue(c, unread);
    c.out = mark;
    return read;
}

// A quantity of a level written as a number, read as the parser's walk keeps it (readLevel): an
// integer token exactly, a real as its integer when whole and within 64 bits (`whole`, `value`).
// False for JSON that is not valid, and for an integer token too long to be sure of in a double,
// which is the parser's.
template <class Char>
inline bool scanQuantityNumber(PlainCursor<Char>& c, double& number, bool& whole, qint64& value) {
    const Char* const token = c.at;
    if (!scanNumber(c, number))
        return false;
    const bool real = std::any_of(token, c.at, [](Char ch) { return ch == '.' || ch == 'e' || ch == 'E'; });
    if (real)
        whole = isWholeInt64(number);
    else if (c.at - token > 15) // with its sign: every integer of 15 digits is exact in a double
        return false;
    else
        whole = true;
    value = whole ? qint64(number) : 0;
    return true;
}

template <class Char>
inline bool scanLevelQuantity(PlainCursor<Char>& c, LevelSlots& level, int key) {
    double number = 0;
    bool whole = false;
    qint64 value = 0;
    if (!scanQuantityNumber(c, number, whole, value))
        return false;
    level.setQuantityNumber(key, number, whole, value);
    return true;
}

// A level as the feed writes it, {"price":<number>,"quantity":<number>} with no space, after its
// opening brace, read without looking its keys up. False for any other level, with the cursor
// where it was: the caller reads that one field by field.
template <class Char>
inline bool scanFeedLevel(PlainCursor<Char>& c, WsDepthLevel& level) {
    const Char* const start = c.at;
    double price = 0;
    double number = 0;
    bool whole = false;
    qint64 quantity = 0;
    if (scanWord(c, "\"price\":") && c.at < c.end && *c.at != '"' && scanNumber(c, price) &&
        scanWord(c, ",\"quantity\":") && scanQuantityNumber(c, number, whole, quantity) && scanWord(c, "}")) {
        level = WsDepthLevel{price, quantity};
        return true;
    }
    c.at = start;
    return false;
}

// The levels a side of a book usually has: room for them is made at the first.
constexpr qsizetype kUsualLevels = 5;

// A level object after its opening brace, field by field.
template <class Char>
bool scanLevelFields(PlainCursor<Char>& c, WsDepthLevel& out) {
    char* const mark = c.out;
    LevelSlots level;
    const bool read = scanFields(c, [&](std::string_view key) {
        const int index = LevelSlots::keyIndex(key);
        if (index < 0)
            return skipValue(c);
        if (!level.take(index))
            return false;
        const Char first = *c.at;
        if (index >= LevelSlots::quantity && (first == '-' || isDigit(first)))
            return scanLevelQuantity(c, level, index);
        return scanValue(c, level.slots[size_t(index)]);
    });
    if (read)
        out = level.level();
    c.out = mark;
    return read;
}

// A level list after its opening bracket: each object a level, any other value passed over (a
// list in it is the parser's).
template <class Char>
bool scanLevels(PlainCursor<Char>& c, TickLevels& levels) {
    skipSpace(c);
    if (c.at < c.end && *c.at == ']') {
        ++c.at;
        return true;
    }
    for (;;) {
        skipSpace(c);
        if (c.at == c.end)
            return false;
        if (*c.at == '{') {
            ++c.at;
            WsDepthLevel level;
            if (!scanFeedLevel(c, level) && !scanLevelFields(c, level))
                return false;
            if (levels.capacity() == 0)
                levels.reserve(kUsualLevels);
            levels.push_back(level);
        } else if (!skipValue(c)) {
            return false;
        }
        if (const After after = afterMember(c, ']'); after != After::next)
            return after == After::closed;
    }
}

// A level list's key and its value, into `book` as the parser's walk keeps it: a list is the
// side's levels, any other value is passed over.
template <class Char>
inline bool scanLevelField(PlainCursor<Char>& c, TickBook& book, int list) {
    if (*c.at != '[')
        return skipValue(c);
    ++c.at;
    book.seen |= quint8(1U << list);
    return scanLevels(c, book.lists[size_t(list)]);
}

// The "depth" object after its opening brace: its four lists; any other key's value is passed
// over (an object or a list there is the parser's).
template <class Char>
bool scanDepth(PlainCursor<Char>& c, TickBook& book) {
    quint8 lists = 0;
    return scanFields(c, [&](std::string_view key) {
        const int list = levelListOf(tickKeyIndex(key));
        if (list < 0)
            return skipValue(c);
        if ((lists >> list) & 1U)
            return false;
        lists |= quint8(1U << list);
        return scanLevelField(c, book, list);
    });
}

// The fields of one object after its opening brace, as walkTickObject keeps them: `nested` and
// `data` are given for the frame's own object only.
template <class Char>
bool scanObject(PlainCursor<Char>& c, TickSlots& slots, TickSlots* nested, NestedData* data) {
    return scanFields(c, [&](std::string_view key) {
        const int index = tickKeyIndex(key);
        if (index == tkData && nested) {
            if (*data != NestedData::none)
                return false;
            if (*c.at == '{') {
                ++c.at;
                *data = NestedData::object;
                return scanObject(c, *nested, nullptr, nullptr);
            }
            *data = NestedData::notObject;
            return skipValue(c);
        }
        if (index < 0 || index == tkData)
            return skipValue(c);
        if (slots.has(index))
            return false;
        slots.seen |= quint64(1) << index;
        TickSlot& slot = slots.slot[size_t(index)];
        // A book: the "depth" object, or a level list under a side's own key ("buy" or "sell"
        // otherwise being a price).
        if (index == tkDepth) {
            slot.state = TickSlot::State::other;
            if (*c.at != '{')
                return skipValue(c);
            ++c.at;
            return scanDepth(c, slots.ensureBooks().depth);
        }
        if (const int list = levelListOf(index); list >= 0 && *c.at == '[') {
            slot.state = TickSlot::State::other;
            return scanLevelField(c, slots.ensureBooks().levels, list);
        }
        return scanValue(c, slot);
    });
}

template <class Char>
bool scanPlainTickOf(const Char* begin, qsizetype size, std::string& scratch, TickSlots& outer, TickSlots& nested,
                     NestedData& data) {
    // Every character copied took one of the frame's: the scratch never grows while the slots
    // point into it.
    if (qsizetype(scratch.size()) < size)
        scratch.resize(size_t(size));
    PlainCursor<Char> c{begin, begin + size, scratch.data()};
    skipSpace(c);
    if (c.at == c.end || *c.at != '{')
        return false;
    ++c.at;
    if (!scanObject(c, outer, &nested, &data))
        return false;
    skipSpace(c);
    return c.at == c.end;
}

} // namespace

bool scanPlainTick(QStringView text, std::string& scratch, TickSlots& outer, TickSlots& nested, NestedData& data) {
    return scanPlainTickOf(text.utf16(), text.size(), scratch, outer, nested, data);
}

bool scanPlainTick(QByteArrayView utf8, std::string& scratch, TickSlots& outer, TickSlots& nested, NestedData& data) {
    return scanPlainTickOf(utf8.data(), utf8.size(), scratch, outer, nested, data);
}

} // namespace brakenvale::ws_tick
