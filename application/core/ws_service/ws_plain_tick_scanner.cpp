#include "core/ws_service/ws_frame_reader_internal.h"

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

// A number token by JSON's grammar, read as the on-demand reader settles one (readFrameNumber):
// its correctly rounded double, every zero +0; false for one beyond the doubles' range or one not
// zero that rounds to zero, which the general decoder refuses.
inline bool scanNumber(PlainCursor& c, double& out) {
    char* const begin = c.out;
    const char16_t* p = c.at;
    bool nonZeroDigit = false;
    auto copyDigits = [&] {
        const char16_t* const first = p;
        while (p < c.end && isDigit(*p)) {
            nonZeroDigit = nonZeroDigit || *p != u'0';
            *c.out++ = char(*p++);
        }
        return p != first;
    };
    if (p < c.end && *p == u'-')
        *c.out++ = char(*p++);
    if (p == c.end || !isDigit(*p))
        return false;
    if (*p == u'0') {
        *c.out++ = char(*p++);
        if (p < c.end && isDigit(*p))
            return false; // a leading zero
    } else {
        copyDigits();
    }
    if (p < c.end && *p == u'.') {
        *c.out++ = char(*p++);
        if (!copyDigits())
            return false;
    }
    if (p < c.end && (*p == u'e' || *p == u'E')) {
        *c.out++ = char(*p++);
        if (p < c.end && (*p == u'+' || *p == u'-'))
            *c.out++ = char(*p++);
        const bool nonZeroBefore = nonZeroDigit;
        if (!copyDigits())
            return false;
        nonZeroDigit = nonZeroBefore; // the exponent's digits do not make the number other than zero
    }
    const char* const tokenEnd = c.out;
    c.out = begin; // the token is not kept
    const auto [stop, error] = std::from_chars(begin, tokenEnd, out);
    if (error != std::errc() || stop != tokenEnd || !std::isfinite(out))
        return false;
    if (out == 0) {
        if (nonZeroDigit)
            return false;
        out = 0;
    }
    c.at = p;
    return true;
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
