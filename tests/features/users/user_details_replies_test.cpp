// A user's details replies on replies a source may be handed: a spread import's saved count is
// told only when it is one, and a section save's verdict is read from the sections.
#include "features/users/data/user_details_replies.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Feeds hand-written reply bodies to the two reply readers and compares what comes out as plain
// text. Each body is parsed by objectOf and passed with its HTTP status; a failure is turned into
// "refused: " plus its message, so one expected string covers both outcomes. The same case table
// shape serves the spread import, whose success is a count, and the section save, whose success is
// "saved".
QJsonValue objectOf(const char* text) {
    // object() gives an empty object when the text doesn't parse, so a typing slip in a body would
    // act as an empty reply.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(UserDetailsReplies, SpreadImportCountsAndSectionVerdicts) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        QString expected;
    };
    // The count is read under saved_count and savedCount alike: the -4 arrives under the second
    // name and is still found and refused. A missing count is 0, while 1e30 fits no integer and is
    // refused as no number.
    const Case imports[] = {
        {"a count", 200, R"({"success": true, "data": {"saved_count": 12}})", "12"},
        {"no count", 200, R"({"success": true, "data": {}})", "0"},
        // A count below 0 was told to the person as rows saved.
        {"a count below 0", 200, R"({"success": true, "data": {"savedCount": -4}})",
         "refused: The spread import's saved count is out of range."},
        {"a count beyond a whole number", 200, R"({"success": true, "data": {"saved_count": 1e30}})",
         "refused: The spread import's saved count is not a number."},
        {"a refusal", 422, R"({"success": false, "message": "Bad header"})", "refused: Bad header"},
    };
    for (const Case& c : imports) {
        const Result<UserDetailsSpreadSettingsImportResult> read = spreadImportFromReply(c.status, objectOf(c.body));
        EXPECT_EQ(read.isFailure() ? QStringLiteral("refused: ") + read.failure().message()
                                   : QString::number(read.value().savedCount),
                  c.expected)
            << c.name;
    }
    // Here the replies say success with status 200 throughout, so the verdict has to come from
    // is_valid. The issues are told when there are some, otherwise a message naming the
    // section_key.
    const Case sections[] = {
        {"every section valid", 200, R"({"success": true, "data": {"sections": [{"is_valid": true}]}})", "saved"},
        {"an invalid section with its issues", 200,
         R"({"success": true, "data": {"sections": [{"is_valid": false, "section_key": "trade_settings",
             "validation_errors": {"issues": ["Margin above the parent's"]}}]}})",
         "refused: Margin above the parent's"},
        {"an invalid section without issues", 200,
         R"({"success": true, "data": {"sections": [{"is_valid": false, "section_key": "trade_settings"}]}})",
         "refused: Validation failed for trade_settings."},
    };
    for (const Case& c : sections) {
        // The validating check is what makes the section entries count towards the verdict.
        const Result<Unit> read = userSectionChecked(c.status, objectOf(c.body), UserSectionCheck::validating);
        EXPECT_EQ(read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : QStringLiteral("saved"),
                  c.expected)
            << c.name;
    }
}

} // namespace
} // namespace brakenvale
