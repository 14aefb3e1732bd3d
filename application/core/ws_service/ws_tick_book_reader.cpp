/*
 * Turns the order-book fields of a tick into lists of price and quantity levels in one forward
 * pass over the JSON. captureBookField is the entry: it sends a top-level list straight to
 * captureLevels and a depth object through walkDepthObject, which hands its lists to captureLevels
 * as well. Below that, readLevels walks an array and readLevel gathers one object's keys in a
 * LevelSlots, whose level() chooses price and quantity once the object is complete. A failure at
 * any depth passes straight up, and levels already read stay in the book, so a failed read can
 * leave it partly filled.
 */
#include "core/ws_service/ws_frame_reader_internal.h"

#include <string_view>
#include <utility>

namespace brakenvale::ws_tick {

namespace {

// One level object, into the level it gives (LevelSlots).
[[gnu::noinline, gnu::cold]] bool readLevel(sj::object object, WsDepthLevel& level) {
    LevelSlots slots;
    for (auto entry : object) {
        sj::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        const int index = LevelSlots::keyIndex(key);
        if (index < 0) {
            if (!consumeTickValue(field.value()))
                return false;
            continue;
        }
        if (!slots.take(index))
            return false;
        sj::value value = field.value();
        // Quantity keys keep an exact integer beside the double; a price, or a quantity that is
        // not a JSON number, takes the general capture below.
        if (index >= LevelSlots::quantity) {
            sj::json_type type;
            if (value.type().get(type))
                return false;
            if (type == sj::json_type::number) {
                // As the general decoder keeps numbers: an integer exactly, a real whose value is
                // whole and within 64 bits as that integer (12.0 and 1e2 are 12 and 100, 9.2e18
                // too), anything else (a fraction, 2^63 and beyond) as no integer.
                sj::number_type kind;
                if (value.get_number_type().get(kind))
                    return false;
                if (kind == sj::number_type::signed_integer) {
                    int64_t whole = 0;
                    if (value.get_int64().get(whole))
                        return false;
                    // The integer travels separately because a double is exact only up to 2^53:
                    // 9007199254740993 would come back as 9007199254740992.
                    slots.setQuantityNumber(index, double(whole), true, whole);
                } else {
                    double number = 0;
                    if (!readFrameNumber(value, number))
                        return false;
                    // The range test must come before the cast, since converting a double outside
                    // 64 bits to qint64 is undefined.
                    const bool whole = kind == sj::number_type::floating_point_number && isWholeInt64(number);
                    slots.setQuantityNumber(index, number, whole, whole ? qint64(number) : 0);
                }
                continue;
            }
        }
        if (!captureTickValue(value, slots.slots[size_t(index)]))
            return false;
    }
    level = slots.level();
    return true;
}

[[gnu::noinline, gnu::cold]] bool readLevels(sj::value value, TickLevels& out) {
    sj::array array;
    if (value.get_array().get(array))
        return false;
    for (auto entry : array) {
        sj::value element;
        if (std::move(entry).get(element))
            return false;
        sj::json_type type;
        if (element.type().get(type))
            return false;
        // Elements that are not objects are skipped without failing the list: [7, {}] gives one
        // level, with price 0.
        if (type != sj::json_type::object) {
            if (!consumeTickValue(element))
                return false;
            continue;
        }
        sj::object object;
        WsDepthLevel level;
        if (element.get_object().get(object) || !readLevel(object, level))
            return false;
        out.push_back(level);
    }
    return true;
}

// A field that may hold a level list: read as one when it is an array.
[[gnu::noinline, gnu::cold]] bool captureLevels(sj::value value, TickBook& book, int list, bool* wasArray) {
    sj::json_type type;
    if (value.type().get(type))
        return false;
    *wasArray = type == sj::json_type::array;
    if (!*wasArray)
        return true;
    // Marked before reading, so an empty array still counts as a list that was present; list 2
    // sets bit 4.
    book.seen |= quint8(1U << list);
    return readLevels(value, book.lists[size_t(list)]);
}

// The "depth" object: its four lists; anything else in it is skipped.
[[gnu::noinline, gnu::cold]] bool walkDepthObject(sj::object object, TickBook& book) {
    quint8 keys = 0;
    for (auto entry : object) {
        sj::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        const int list = levelListOf(tickKeyIndex(key));
        if (list < 0) {
            if (!consumeTickValue(field.value()))
                return false;
            continue;
        }
        // A list named twice in one depth object fails the read, even when its first value was not
        // an array and so left no mark in book.seen.
        if ((keys >> list) & 1U)
            return false;
        keys |= quint8(1U << list);
        bool wasArray = false;
        if (!captureLevels(field.value(), book, list, &wasArray))
            return false;
        // captureLevels only looked at the type of a non-array, so the value is still unread and
        // must be passed over here.
        if (!wasArray && !consumeTickValue(field.value()))
            return false;
    }
    return true;
}

} // namespace

// A null counts as absent: with price null and p 5, the level's price is 5.
WsDepthLevel LevelSlots::level() const {
    auto present = [this](int i) { return ((seen >> i) & 1U) && slots[size_t(i)].state != TickSlot::State::null; };
    WsDepthLevel level;
    const int priceKey = present(price) ? price : (present(p) ? p : -1);
    level.price = priceKey < 0 ? 0 : tickSlotNumber(&slots[size_t(priceKey)]);
    for (int i = quantity; i < count; ++i) {
        if (!present(i))
            continue;
        const TickSlot& slot = slots[size_t(i)];
        if (slot.state == TickSlot::State::number)
            level.quantity = integer[size_t(i)] ? wholeValues[size_t(i)] : 0;
        else if (slot.state == TickSlot::State::text)
            level.quantity = tickSlotQuantity(&slot);
        // The first present quantity key decides, even when it gives nothing usable: 2.5 there
        // yields 0, and later keys are not tried.
        break;
    }
    return level;
}

// Expects index to be tkDepth or a key that levelListOf maps to a list, as the result is used as a
// shift and an array index.
BookField captureBookField(sj::value value, TickSlots& slots, int index) {
    sj::json_type type;
    if (value.type().get(type))
        return BookField::failed;
    if (index == tkDepth) {
        slots.slot[size_t(index)].state = TickSlot::State::other;
        if (type == sj::json_type::object) {
            sj::object inner;
            if (value.get_object().get(inner) || !walkDepthObject(inner, slots.ensureBooks().depth))
                return BookField::failed;
        } else if (!consumeTickValue(value)) {
            return BookField::failed;
        }
        return BookField::taken;
    }
    // Returned with the value and its slot untouched, so the caller can still read it as an
    // ordinary field.
    if (type != sj::json_type::array)
        return BookField::notBook; // "buy" or "sell" as a price
    bool wasArray = false;
    if (!captureLevels(value, slots.ensureBooks().levels, levelListOf(index), &wasArray))
        return BookField::failed;
    slots.slot[size_t(index)].state = TickSlot::State::other;
    return BookField::taken;
}

} // namespace brakenvale::ws_tick
