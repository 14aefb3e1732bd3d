// The look-up of a lost answer's outcome ("GET /requests/{key}") and the texts the request layer
// reads from an answer it got or made up: a kept outcome is a whole HTTP status, and no text read
// is blank.
#include "core/network/request_outcome_reader.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys = fuzzKeys("data status body replayed error message detail errMessage success code");
    QJsonValue value;
    if (data.ConsumeBool()) {
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString()));
        value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    } else {
        value = fuzzJsonValue(data, kKeys);
    }
    if (const std::optional<KeptOutcome> kept = readKeptOutcome(value))
        BV_FUZZ_CHECK(kept->status >= 100 && kept->status <= 599);
    if (const std::optional<QString> error = lostAnswerErrorText(value))
        BV_FUZZ_CHECK(!error->isEmpty());
    if (const std::optional<QString> message = refusalMessageText(value))
        BV_FUZZ_CHECK(!message->isEmpty() && *message == message->trimmed());
    BV_FUZZ_CHECK(!isKeyReuseRefusal(value) || value.isObject());
}
