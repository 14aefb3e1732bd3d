// The operations' reply readers on replies a source may be handed: each either reads the reply
// or refuses it with a message a person can read, never an empty one.
#include "features/operations/data/binary_price_steer_repository.h"
#include "features/operations/data/external_setting_replies.h"
#include "features/operations/data/operations_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::operations {
namespace {

QJsonValue bodyOf(const char* text) {
    const QJsonArray wrapped = QJsonDocument::fromJson(QByteArray("[") + text + "]").array();
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

template <class T>
QString outcome(const Result<T>& read) {
    return read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : QStringLiteral("read");
}

TEST(OperationsReplies, EachReplyIsReadOrRefusedWithAMessage) {
    using Reader = std::function<QString(int, const QJsonValue&)>;
    const Reader ruleSave = [](int status, const QJsonValue& body) {
        const Result<QString> saved =
            ruleWriteOutcome(status, body, {"Rule saved.", "Failed to save rule.", "Failed to save rule ("});
        return saved.isFailure() ? outcome(saved) : saved.value();
    };
    const Reader messageSave = [](int status, const QJsonValue& body) {
        const Result<QString> saved =
            messageSettingSaved(status, body, QStringLiteral("Request failed (%1)."),
                                QStringLiteral("Failed to save message setting."), QStringLiteral("Saved."));
        return saved.isFailure() ? outcome(saved) : saved.value();
    };
    const Reader serverCreate = [](int status, const QJsonValue& body) {
        const Result<QString> created = serverCreatedFromReply(status, body);
        return created.isFailure() ? outcome(created) : created.value();
    };
    const Reader servers = [](int status, const QJsonValue& body) { return outcome(serversFromReply(status, body)); };
    const Reader messages = [](int, const QJsonValue& body) {
        return outcome(messageSettingsPageFromReply(body, QDateTime(), false));
    };
    const Reader tradeLimits = [](int status, const QJsonValue& body) {
        return outcome(tradeLimitsFromExternalSettingReply(
            externalSettingEnvelope(status, body, QStringLiteral("Failed to load"), QStringLiteral("Refused."))));
    };
    const Reader policiesSaved = [](int status, const QJsonValue& body) {
        return outcome(inactivityPoliciesSavedFromReply(status, body));
    };
    const Reader steers = [](int status, const QJsonValue& body) {
        return outcome(BinaryPriceSteerRepository::priceSteersFromReply(status, body));
    };
    struct Case {
        const char* name;
        Reader read;
        int status;
        const char* body;
        QString expected;
    };
    const Case cases[] = {
        // A blank "message" was shown as an empty error, or as an empty success text.
        {"a failed rule save with a blank message", ruleSave, 500, R"({"message": ""})",
         "refused: Failed to save rule (500)."},
        {"a rule saved with a blank message", ruleSave, 200, R"({"success": true, "message": " "})", "Rule saved."},
        {"a rule refused with its message", ruleSave, 200, R"({"success": false, "message": "Title taken."})",
         "refused: Title taken."},
        {"a failed message save with a blank message", messageSave, 400, R"({"message": ""})",
         "refused: Request failed (400)."},
        {"a message save whose body is a list", messageSave, 200, "[1]",
         "refused: API must return a JSON object (got array)."},
        {"a server refused with a blank message", serverCreate, 200, R"({"success": false, "message": ""})",
         "refused: Failed to create server."},
        {"a server list that is a text", servers, 200, R"("oops")", "refused: Failed to fetch servers."},
        {"a server list with success as a text", servers, 200, R"({"success": "true", "data": {"records": []}})",
         "refused: Failed to fetch servers."},
        {"a message page whose data is a number", messages, 200, R"({"success": true, "data": 3})",
         "refused: Message settings response is missing payload."},
        {"a trade-limit record with an unreadable interval", tradeLimits, 200,
         R"({"success": true, "data": {"records": [{"symbol_id": 1, "interval_time": "soon"}]}})",
         "refused: FormatException: Trade limits record has an unreadable \"interval_time\"."},
        {"a trade-limit page with no reply", tradeLimits, 0, "", "refused: Exception: Failed to load (0)."},
        {"a trade-limit request refused with its reason", tradeLimits, 404,
         R"({"success": false, "message": "Symbol not found."})", "refused: Exception: Symbol not found."},
        {"a trade-limit request refused with a blank reason", tradeLimits, 422, R"({"message": " "})",
         "refused: Exception: Failed to load (422)."},
        {"a trade-limit failure of the server keeps its own words out", tradeLimits, 500,
         R"({"message": "stack trace"})", "refused: Exception: Failed to load (500)."},
        {"policies refused with a blank message", policiesSaved, 200, R"({"success": false, "message": "  "})",
         "refused: Failed to save inactivity policies."},
        {"price steers failed with a null message", steers, 502, R"({"message": null})",
         "refused: Failed to load price settles (502)."},
        {"price steers as a bare number", steers, 200, "7", "refused: API must return a JSON object (got number)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.status, bodyOf(c.body)), c.expected) << c.name;
}

} // namespace
} // namespace brakenvale::operations
