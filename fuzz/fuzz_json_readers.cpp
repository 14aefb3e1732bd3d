// The lenient JSON readers shared by the data sources: paging flags, ids as text, filter
// values, the reply envelope and the shared readers of figures, over structured JSON built from
// the fuzz bytes.
#include "core/errors/app_exception.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;

// One value built from the input goes through every reader, and the checks mostly set two readers
// of the same thing against each other, so a reader changed alone shows up as a disagreement.
BV_FUZZ_TARGET(data) {
    static const QStringList kReaderKeys = fuzzKeys("hasNextPage has_next_page success message error code data id ids");
    // ConsumeBool takes its bit from the last byte: odd reads the bytes before it as JSON text, so
    // a seed is a body followed by "1".
    const bool asText = data.ConsumeBool();
    QJsonValue value;
    if (asText) {
        const std::string rest = data.ConsumeRemainingBytesAsString();
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(rest));
        // A text that does not parse gives a null document, whose array() is empty, so "{" goes on
        // as [] and not as null.
        value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    } else {
        value = fuzzJsonValue(data, kReaderKeys);
    }

    // Anything but an object turns into an empty map here, so the map readers also meet a body
    // without keys.
    const QJsonObject map = value.toObject();
    (void)pagedHasNextFromApi(map);
    const QString id = stringIdFromJson(value);
    const auto nullableId = nullableStringIdFromJson(value);
    // Null and undefined have no id; for every other kind, objects and arrays included, both
    // readers must give the same text.
    BV_FUZZ_CHECK(value.isNull() || value.isUndefined() ? !nullableId : nullableId && *nullableId == id);
    const QStringList ids = stringIdListFromJson(value);
    const auto nullableIds = nullableStringIdListFromJson(value);
    BV_FUZZ_CHECK(value.isArray() ? nullableIds && *nullableIds == ids : !nullableIds && ids.isEmpty());
    // No element may be dropped or merged: [1,null,1] has to give three ids.
    BV_FUZZ_CHECK(!value.isArray() || ids.size() == value.toArray().size());

    const std::optional<QString> filter = value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    const auto normalized = normalizeFilterValue(filter);
    BV_FUZZ_CHECK(isAllFilterValue(filter) == !normalized.has_value());
    const auto stored = storeFilterSelection(filter);
    // Even an empty filter text has to be stored as something non-empty.
    BV_FUZZ_CHECK(!filter || (stored && !stored->isEmpty()));
    // isNull, not isEmpty: an empty text passes, a null QString does not.
    BV_FUZZ_CHECK(!dropdownFilterValue(filter).isNull());

    const auto message = ApiJsonHelpers::apiMessage(map);
    BV_FUZZ_CHECK(!message || (!message->isEmpty() && *message == message->trimmed()));
    (void)ApiJsonHelpers::apiErrorCode(map);
    BV_FUZZ_CHECK(!ApiJsonHelpers::typeName(value).isEmpty());
    BV_FUZZ_CHECK(ApiJsonHelpers::messageOr(value, QStringLiteral("x")) == message.value_or(QStringLiteral("x")));
    // Both may be false, but never both true.
    BV_FUZZ_CHECK(!(ApiJsonHelpers::succeeded(value) && ApiJsonHelpers::refused(value)));
    BV_FUZZ_CHECK(value.isObject() || ApiJsonHelpers::dataOf(value).isUndefined());
    try {
        const QJsonObject object = ApiJsonHelpers::asMap(value);
        BV_FUZZ_CHECK(value.isObject() && object == map);
    } catch (const FormatException&) {
        // The exception is allowed only for a value that is not an object.
        BV_FUZZ_CHECK(!value.isObject());
    }

    // A figure is finite or none, in both forms; a text reads as its JSON string does.
    for (const NumberText form : {NumberText::plain, NumberText::grouped}) {
        const std::optional<double> real = realFromJson(value, form);
        // 1e400 overflows a double and may not come back as infinity.
        BV_FUZZ_CHECK(!real || std::isfinite(*real));
        BV_FUZZ_CHECK(!value.isString() || real == realFromText(value.toString(), form));
        const std::optional<DecimalAmount> amount = amountFromJson(value, form);
        BV_FUZZ_CHECK(!value.isString() || amount == amountFromText(value.toString(), form));
    }
}
