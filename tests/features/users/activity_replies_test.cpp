// A user's trade import and rejection replies on replies a source may be handed: each reads the
// reply or refuses it with a message a person can read.
#include "features/user_activity/data/activity_reply_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QJsonValue bodyOf(const char* text) {
    const QJsonArray wrapped = QJsonDocument::fromJson(QByteArray("[") + text + "]").array();
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

TEST(UserActivityReplies, ATradeImportReplyIsReadOrRefusedWithAMessage) {
    struct Case {
        const char* name;
        int status;
        QJsonValue body;
        QString expected;
    };
    const Case cases[] = {
        {"no body", 200, QJsonValue(), "Trades imported successfully."},
        {"a reply's text that is an object", 200, QStringLiteral(R"({"message": "3 rows read"})"), "3 rows read"},
        {"a reply's text that is a list", 200, QStringLiteral("[1]"),
         "refused: Exception: Trade import reply is not an object."},
        {"a body that is a number", 200, 4, "refused: Exception: Trade import reply is not an object."},
        // A blank message was shown as an empty error.
        {"a refusal with a blank message", 200, bodyOf(R"({"success": false, "message": " "})"),
         "refused: Exception: Import failed."},
        {"a failed status with a blank message and an error", 422, bodyOf(R"({"message": "", "error": "Bad row"})"),
         "refused: Exception: Bad row"},
        {"a failed status with nothing to say", 502, bodyOf(R"({"message": "  "})"),
         "refused: Exception: Import failed (502)."},
    };
    for (const Case& c : cases) {
        const Result<TradeImportResult> read = tradeImportFromReply(c.status, c.body);
        EXPECT_EQ(read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : read.value().message,
                  c.expected)
            << c.name;
    }
}

} // namespace
} // namespace brakenvale
