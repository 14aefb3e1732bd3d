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

// What follows a member of an object or a list: another one (after its comma), the end of the
// object or list (`close`, passed over), or anything else, which is not JSON.
enum class After { next, closed, bad };

inline After afterMember(PlainCursor& c, char16_t close) {
    skipSpace(c);
    if (c.at == c.end)
        return After::bad;
    if (*c.at == close) {
        ++c.at;
        return After::closed;
    }
    return *c.at++ == u',' ? After::next : After::bad;
}

// The fields of an object after its opening brace: `field(key)` reads each field's value from the
// cursor. The key is in the scratch where the value's own texts go: `field` looks it up first.
template <class Field>
inline bool scanFields(PlainCursor& c, Field&& field) {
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
        c.out = mark;
        skipSpace(c);
        if (c.at == c.end || *c.at != u':')
            return false;
        ++c.at;
        skipSpace(c);
        if (c.at == c.end || !field(key))
            return false;
        if (const After after = afterMember(c, u'}'); after != After::next)
            return after == After::closed;
    }
}

// A value that is read only to be passed over; its texts leave nothing in the scratch.
inline bool skipValue(PlainCursor& c) {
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
inline bool scanQuantityNumber(PlainCursor& c, double& number, bool& whole, qint64& value) {
    const char16_t* const token = c.at;
    if (!scanNumber(c, number))
        return false;
    const std::u16string_view written(token, size_t(c.at - token));
    if (written.find_first_of(u".eE") != std::u16string_view::npos)
        whole = isWholeInt64(number);
    else if (written.size() > 15) // with its sign: every integer of 15 digits is exact in a double
        return false;
    else
        whole = true;
    value = whole ? qint64(number) : 0;
    return true;
}

inline bool scanLevelQuantity(PlainCursor& c, LevelSlots& level, int key) {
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
inline bool scanFeedLevel(PlainCursor& c, WsDepthLevel& level) {
    const char16_t* const start = c.at;
    double price = 0;
    double number = 0;
    bool whole = false;
    qint64 quantity = 0;
    if (scanWord(c, u"\"price\":") && c.at < c.end && *c.at != u'"' && scanNumber(c, price) &&
        scanWord(c, u",\"quantity\":") && scanQuantityNumber(c, number, whole, quantity) && scanWord(c, u"}")) {
        level = WsDepthLevel{price, quantity};
        return true;
    }
    c.at = start;
    return false;
}

// The levels a side of a book usually has: room for them is made at the first.
constexpr qsizetype kUsualLevels = 5;

// A level object after its opening brace, field by field.
bool scanLevelFields(PlainCursor& c, WsDepthLevel& out) {
    char* const mark = c.out;
    LevelSlots level;
    const bool read = scanFields(c, [&](std::string_view key) {
        const int index = LevelSlots::keyIndex(key);
        if (index < 0)
            return skipValue(c);
        if (!level.take(index))
            return false;
        const char16_t first = *c.at;
        if (index >= LevelSlots::quantity && (first == u'-' || isDigit(first)))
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
bool scanLevels(PlainCursor& c, TickLevels& levels) {
    skipSpace(c);
    if (c.at < c.end && *c.at == u']') {
        ++c.at;
        return true;
    }
    for (;;) {
        skipSpace(c);
        if (c.at == c.end)
            return false;
        if (*c.at == u'{') {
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
        if (const After after = afterMember(c, u']'); after != After::next)
            return after == After::closed;
    }
}

// A level list's key and its value, into `book` as the parser's walk keeps it: a list is the
// side's levels, any other value is passed over.
inline bool scanLevelField(PlainCursor& c, TickBook& book, int list) {
    if (*c.at != u'[')
        return skipValue(c);
    ++c.at;
    book.seen |= quint8(1U << list);
    return scanLevels(c, book.lists[size_t(list)]);
}

// The "depth" object after its opening brace: its four lists; any other key's value is passed
// over (an object or a list there is the parser's).
bool scanDepth(PlainCursor& c, TickBook& book) {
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
bool scanObject(PlainCursor& c, TickSlots& slots, TickSlots* nested, NestedData* data) {
    return scanFields(c, [&](std::string_view key) {
        const int index = tickKeyIndex(key);
        if (index == tkData && nested) {
            if (*data != NestedData::none)
                return false;
            if (*c.at == u'{') {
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
            if (*c.at != u'{')
                return skipValue(c);
            ++c.at;
            return scanDepth(c, slots.ensureBooks().depth);
        }
        if (const int list = levelListOf(index); list >= 0 && *c.at == u'[') {
            slot.state = TickSlot::State::other;
            return scanLevelField(c, slots.ensureBooks().levels, list);
        }
        return scanValue(c, slot);
    });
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
