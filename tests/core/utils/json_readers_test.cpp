/*
 * Pins down how loosely typed API JSON becomes plain values: envelopes, paging flags, ids, merged
 * pages, number and flag readers, object lists and filter choices. Most tests walk a table and
 * hand each row to one or more readers, so a new rule is usually a new row. Where a column is
 * optional, std::nullopt stands for "nothing given", which the readers keep apart from an empty or
 * zero value. The tests share no state and may run in any order.
 */
#include "core/errors/app_exception.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/lost_answer_words.h"
#include "core/utils/number_to_text.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace brakenvale {
namespace {

TEST(ApiJsonHelpers, EnvelopeReaders) {
    EXPECT_EQ(ApiJsonHelpers::asMap(QJsonObject{{QStringLiteral("a"), 1}}).value(QStringLiteral("a")).toInt(), 1);
    try {
        // FAIL() returns from the test, so if the list were accepted the table below would not run
        // either.
        ApiJsonHelpers::asMap(QJsonArray{1, 2});
        FAIL() << "a list is not an object";
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("API must return a JSON object (got array)."));
    }

    // In each row std::nullopt means the reader finds nothing. A top-level message is trimmed and
    // wins unless blank, and then error.message is tried. Codes may be numbers or numeric text,
    // and a fraction is cut toward zero: 2014.7 gives 2014 and -3.9 gives -3. The last two rows
    // sit on the edge of qint64: 2^63 is one past its maximum and gives no code, while -2^63 is
    // exactly its minimum and is kept.
    struct Case {
        const char* json;
        std::optional<QString> message;
        std::optional<qint64> code;
    } cases[] = {
        {R"({"message":"  Saved  "})", QStringLiteral("Saved"), std::nullopt},
        {R"({"message":"  ","error":{"message":" inner ","code":"2014"}})", QStringLiteral("inner"), 2014},
        {R"({"error":{"code":2014.7}})", std::nullopt, 2014},
        {R"({"error":{"code":-3.9}})", std::nullopt, -3},
        {R"({"error":{"code":"x1"}})", std::nullopt, std::nullopt},
        {R"({"error":"text","message":null})", std::nullopt, std::nullopt},
        // The request layer's account of a lost answer is passed on whole.
        {R"({"error":"No answer came from the server, and whether the request was carried out is not known. )"
         R"(Check before trying again.","message":" "})",
         QString(lost_answer::kOutcomeUnknown), std::nullopt},
        {R"({"error":"No answer came from the server, and the request never reached it: nothing was done."})",
         QString(lost_answer::kNothingDone), std::nullopt},
        {R"({"message":12})", QStringLiteral("12"), std::nullopt},
        // Numbers no integer holds fall back to "no code", as an unparsable text does.
        {R"({"error":{"code":1e300}})", std::nullopt, std::nullopt},
        {R"({"error":{"code":-1e300}})", std::nullopt, std::nullopt},
        {R"({"error":{"code":9223372036854775808}})", std::nullopt, std::nullopt},
        {R"({"error":{"code":-9223372036854775808}})", std::nullopt, std::numeric_limits<qint64>::min()},
    };
    // Every row goes through both readers, so a row written for the message also shows what the
    // code reader makes of the same body, and the other way round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ApiJsonHelpers::apiMessage(jsonObject(c.json)), c.message);
        EXPECT_EQ(ApiJsonHelpers::apiErrorCode(jsonObject(c.json)), c.code);
    }
}

// The answer has three states: true, false and not told. hasNextPage decides whenever it holds a
// usable value, even against has_next_page, as the last row shows; a null passes the question on
// to has_next_page. Any non-zero number is true, while text is trimmed and compared without case,
// so " TRUE " counts but "yes" tells nothing.
TEST(JsonReaders, HasNextFlag) {
    struct Case {
        const char* json;
        std::optional<bool> expected;
    } cases[] = {
        {R"({"hasNextPage":true})", true},
        {R"({"hasNextPage":0})", false},
        {R"({"hasNextPage":2})", true},
        {R"({"hasNextPage":" TRUE "})", true},
        {R"({"hasNextPage":"0"})", false},
        {R"({"hasNextPage":null,"has_next_page":"1"})", true},
        {R"({"has_next_page":false})", false},
        {R"({"hasNextPage":"yes"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"hasNextPage":"false","has_next_page":true})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(pagedHasNextFromApi(jsonObject(c.json)), c.expected);
    }
}

TEST(JsonReaders, AppendPagedItemsMergesByKey) {
    // The version tells a replaced item from a kept one, since both carry the same key. The
    // defaulted comparison covers both fields, so a merge that kept the stale version would fail.
    struct Item {
        QString key;
        int version;
        bool operator==(const Item&) const = default;
    };
    // An empty key is reported as no key at all; otherwise every keyless item would count as the
    // same one and overwrite the last.
    const auto keyOf = [](const Item& i) -> std::optional<QString> {
        return i.key.isEmpty() ? std::nullopt : std::optional<QString>(i.key);
    };
    const QList<Item> existing{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}};
    // The new "b" replaces the old one where it stood instead of moving to the end, so rows
    // already listed keep their order; only "c" is added.
    EXPECT_EQ(appendPagedItems(existing, QList<Item>{{QStringLiteral("b"), 2}, {QStringLiteral("c"), 1}}, keyOf),
              (QList<Item>{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 1}}));
    EXPECT_EQ(appendPagedItems(existing, {}, keyOf), existing);
    // Keyless items always append; a key repeated within one page appends once, then updates.
    EXPECT_EQ(appendPagedItems(
                  existing,
                  QList<Item>{{QString(), 1}, {QStringLiteral("d"), 1}, {QString(), 2}, {QStringLiteral("d"), 2}},
                  keyOf),
              (QList<Item>{{QStringLiteral("a"), 1},
                           {QStringLiteral("b"), 1},
                           {QString(), 1},
                           {QStringLiteral("d"), 2},
                           {QString(), 2}}));
}

// The two id readers differ only for null: one gives empty text, the other std::nullopt. Whole
// numbers are written without a fraction or an exponent, so 5.0 gives "5" and 1e17 gives all
// eighteen digits. Text is passed on untouched, spaces included.
TEST(JsonReaders, IdsAsText) {
    struct Case {
        QJsonValue value;
        QString id;
        std::optional<QString> nullable;
    } cases[] = {
        {QJsonValue(QJsonValue::Null), QString(), std::nullopt},
        {QJsonValue(), QString(), std::nullopt},
        {QJsonValue(12), QStringLiteral("12"), QStringLiteral("12")},
        {QJsonValue(5.0), QStringLiteral("5"), QStringLiteral("5")},
        {QJsonValue(1e17), QStringLiteral("100000000000000000"), QStringLiteral("100000000000000000")},
        {QJsonValue(2.5), QStringLiteral("2.5"), QStringLiteral("2.5")},
        {QJsonValue(QStringLiteral(" x ")), QStringLiteral(" x "), QStringLiteral(" x ")},
        {QJsonValue(true), QStringLiteral("true"), QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(stringIdFromJson(c.value), c.id);
        EXPECT_EQ(nullableStringIdFromJson(c.value), c.nullable);
    }
    // A null element becomes empty text instead of being dropped, so the result keeps the length
    // and positions of the source list.
    EXPECT_EQ(stringIdListFromJson(QJsonArray{1, QStringLiteral("b"), QJsonValue::Null}),
              (QStringList{QStringLiteral("1"), QStringLiteral("b"), QString()}));
    // A value that is no list reads as an empty list here, while the nullable reader below answers
    // std::nullopt, so its caller can tell "no list" from "an empty one".
    EXPECT_EQ(stringIdListFromJson(QJsonValue(3)), QStringList());
    EXPECT_EQ(nullableStringIdListFromJson(QJsonValue(3)), std::nullopt);
    // The sum is not the double nearest to 0.3, so the text needs all seventeen digits to read
    // back as the same value; a shorter one would name another number.
    EXPECT_EQ(numberToText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(numberToText(-42.0), QStringLiteral("-42"));
}

TEST(JsonReaders, FirstGivenSkipsMissingAndNullNames) {
    const QJsonObject row = jsonObject(R"({"a": null, "b": 0, "c": "x", "e": ""})");
    EXPECT_EQ(jsonFirstGiven(row, {"a", "b", "c"}), QJsonValue(0)); // a null name is passed over
    EXPECT_EQ(jsonFirstGiven(row, {"missing", "c"}), QJsonValue(QStringLiteral("x")));
    EXPECT_EQ(jsonFirstGiven(row, {"e", "c"}), QJsonValue(QString())); // an empty text is present
    // Undefined, not null, is the answer when no name gives a value, even though "a" is there with
    // a null. An empty list of names ends the same way.
    EXPECT_TRUE(jsonFirstGiven(row, {"a", "missing"}).isUndefined());
    EXPECT_TRUE(jsonFirstGiven(row, {}).isUndefined());
}

// Zero is the answer for everything unreadable, so a caller cannot tell it from a real 0. Text is
// trimmed but must be a number as a whole: "12abc" gives 0, not 12, and "1e400", too large for a
// double, gives 0 and not infinity. A boolean is not counted as 1.
TEST(JsonReaders, LenientRealReadsNumbersAndNumericTextOnly) {
    const struct {
        QJsonValue value;
        double read;
    } cases[] = {
        {QJsonValue(2.5), 2.5},
        {QJsonValue(QStringLiteral(" -3.25 ")), -3.25},
        {QJsonValue(QStringLiteral("12abc")), 0},
        {QJsonValue(QStringLiteral("1e400")), 0},
        {QJsonValue(true), 0},
        {QJsonValue(), 0},
        {QJsonValue(QJsonArray{1}), 0},
    };
    // The value is wrapped in a list for the failure text because a QJsonDocument is built from an
    // object or an array, not from a bare value.
    for (const auto& c : cases)
        EXPECT_EQ(lenientRealFromJson(c.value), c.read) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
}

// Unlike the paging flag there is no third state: whatever is not clearly true is false. Numbers
// and text follow different rules, so the number 0.5 is true but the text "2" is false, since only
// "true" and "1" count as text.
TEST(JsonReaders, LenientFlagTrueOnlyForTrueOneAndNonZero) {
    const struct {
        QJsonValue value;
        bool read;
    } cases[] = {
        {QJsonValue(true), true},
        {QJsonValue(false), false},
        {QJsonValue(0.5), true},
        {QJsonValue(0), false},
        {QJsonValue(QStringLiteral(" TRUE ")), true},
        {QJsonValue(QStringLiteral("1")), true},
        {QJsonValue(QStringLiteral("yes")), false},
        {QJsonValue(QStringLiteral("2")), false},
        {QJsonValue(), false},
        {QJsonValue(QJsonArray{true}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonLenientFlag(c.value), c.read) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
}

// Elements that are not objects are skipped, not mapped from an empty object, so five elements
// give two results here. A value that is not a list gives an empty result.
TEST(JsonReaders, ObjectListReadsOnlyTheObjectsInOrder) {
    const auto name = [](const QJsonObject& o) { return o.value(QStringLiteral("n")).toString(); };
    const QJsonObject body = jsonObject(R"({"rows": [{"n": "a"}, 3, null, "x", {"n": "b"}], "one": {"n": "c"}})");
    EXPECT_EQ(jsonObjectList(body.value(QStringLiteral("rows")), name), QList<QString>({"a", "b"}));
    EXPECT_TRUE(jsonObjectList(body.value(QStringLiteral("one")), name).isEmpty()); // an object is no list
    EXPECT_TRUE(jsonObjectList(body.value(QStringLiteral("missing")), name).isEmpty());
    const QList<QJsonObject> plain = jsonObjectsOf(body.value(QStringLiteral("rows")));
    // The size must hold before at(1) is called, because at() requires an index inside the list.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.at(1), jsonObject(R"({"n": "b"})"));
}

// The columns differ in when they trim. Normalizing, and with it the dropdown, compares the text
// as it stands, so " All " is not the "all" choice there and is passed on with its spaces. Storing
// trims first, so " All " and blank text both become "All" and " NSE " becomes "NSE". No value at
// all is stored as no value, though the dropdown shows "All" for it.
TEST(JsonReaders, AllFilterConvention) {
    struct Case {
        std::optional<QString> value;
        std::optional<QString> normalized;
        std::optional<QString> stored;
        QString dropdown;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("All")},
        {QString(), std::nullopt, QStringLiteral("All"), QStringLiteral("All")},
        {QStringLiteral("ALL"), std::nullopt, QStringLiteral("All"), QStringLiteral("All")},
        {QStringLiteral(" All "), QStringLiteral(" All "), QStringLiteral("All"), QStringLiteral(" All ")},
        {QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("All"), QStringLiteral("  ")},
        {QStringLiteral(" NSE "), QStringLiteral(" NSE "), QStringLiteral("NSE"), QStringLiteral(" NSE ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(normalizeFilterValue(c.value), c.normalized);
        // This has no column of its own: a value is the "all" choice exactly when normalizing
        // leaves nothing.
        EXPECT_EQ(isAllFilterValue(c.value), !c.normalized.has_value());
        EXPECT_EQ(storeFilterSelection(c.value), c.stored);
        EXPECT_EQ(dropdownFilterValue(c.value), c.dropdown);
    }
}

} // namespace
} // namespace brakenvale
