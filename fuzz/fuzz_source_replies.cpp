// The replies as the features' sources hand them to their readers, status and body together:
// the surveillance alerts, investigations, mark-read counts, settings and imports. Each reader is
// given any JSON body (a reply's text when the last byte is odd) with any status, and either reads
// it or refuses it with a message.
#include "features/surveillance/data/surveillance_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

template <class T>
void checkRead(const Result<T>& read) {
    if (read.isFailure())
        BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
}

void surveillanceReplies(int status, const QJsonValue& body, qint64 id) {
    using namespace brakenvale::surveillance;
    checkRead(alertPageFromReply(status, body, QStringLiteral("Failed."), QStringLiteral("Missing.")));
    const Result<SurveillanceAlert> alert = investigatedAlertFromReply(status, body, id);
    checkRead(alert);
    if (!alert.isFailure())
        BV_FUZZ_CHECK(alert.value().id == id);
    checkRead(alertsMarkedReadFromReply(status, body, QStringLiteral("Failed."), 1));
    checkRead(settingsFromReply(status, body, QStringLiteral("TRADE")));
    checkRead(settingsChangedFromReply(status, body, QStringLiteral("Failed."), "upsertedCount", 2));
    checkRead(settingsImportedFromReply(status, body));
}

} // namespace

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message error records alert alerts id updatedCount upsertedCount deletedCount "
                 "settings totalRecordCount pageNumber pageSize status investigateStatus investigateComment");
    const int status = fuzzStatus(data);
    const qint64 id = fuzzIntegralOr<qint64>(data, 7);
    const QJsonValue body = fuzzBody(data, kKeys);

    for (const QJsonValue& value : fuzzBodies(body))
        for (const int given : {status, 200})
            surveillanceReplies(given, value, id);
}
