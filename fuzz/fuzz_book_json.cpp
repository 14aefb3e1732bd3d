// The books' lenient readers (orders, positions, deals): numbers sent as text, keys read one
// "else" another, numbers that never fail, over structured JSON built from the fuzz bytes.
#include "features/orders/domain/book_json.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kBookKeys = fuzzKeys("id qty quantity price page lot_size a b");
    // The last byte picks the form: a reply's text as the server sends it (the seeds), or JSON
    // built from the bytes.
    const QJsonObject map = fuzzObjectOrText(data, kBookKeys);
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue value = it.value();
        BV_FUZZ_CHECK(bookjson::isPresent(value) == !(value.isNull() || value.isUndefined()));
        const QString text = bookjson::textOf(value);
        BV_FUZZ_CHECK(bookjson::isPresent(value) || text.isEmpty());
        const qint64 integer = bookjson::integerOf(value, -1);
        // A whole number read from a double is that double.
        BV_FUZZ_CHECK(!value.isDouble() || integer == -1 || double(integer) == value.toDouble());
        const std::optional<qint64> optional = bookjson::optionalIntegerOf(value);
        BV_FUZZ_CHECK(bookjson::isPresent(value) || !optional);
        const double number = bookjson::numberOf(value);
        BV_FUZZ_CHECK(value.isDouble() || std::isfinite(number));
        (void)bookjson::flagOf(value);
        BV_FUZZ_CHECK(std::isfinite(bookjson::amountOf(text)));
        const std::optional<double> amount = bookjson::amountOrNone(text);
        BV_FUZZ_CHECK(!amount || std::isfinite(*amount));
    }
    const QString first = bookjson::firstNonEmpty(map, {"id", "qty", "a", "b"});
    BV_FUZZ_CHECK(first == first.trimmed() && first != QLatin1String("null"));
    const QJsonValue present = bookjson::firstPresent(map, {"price", "quantity", "qty"});
    BV_FUZZ_CHECK(present.isUndefined() || bookjson::isPresent(present));
    BV_FUZZ_CHECK(bookjson::textElse(map, {"price", "quantity", "qty"}) == bookjson::textOf(present));
}
