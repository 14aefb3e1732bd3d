// The surveillance reply readers on replies a source may be handed: each reads the reply or
// refuses it with a message a person can read.
#include "features/surveillance/data/surveillance_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::surveillance {
namespace {

// Wraps the text in brackets before parsing, since QJsonDocument is built around a top-level
// object or array. A bare "done" or 5 thus parses as the only element and comes back as the value
// a reader would be handed.
QJsonValue bodyOf(const char* text) {
    const QJsonArray wrapped = QJsonDocument::fromJson(QByteArray("[") + text + "]").array();
    // Text that does not parse leaves the array empty; the result is then a JSON null, and first()
    // is not called on an empty array.
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

// Turns success and refusal into one text so that a table can expect either. Callers name T
// outright, because it cannot be deduced from a lambda passed for the std::function.
template <class T>
QString outcome(const Result<T>& read, std::function<QString(const T&)> shown) {
    return read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : shown(read.value());
}

TEST(SurveillanceReplies, EachReplyIsReadOrRefusedWithAMessage) {
    using Reader = std::function<QString(int, const QJsonValue&)>;
    // 7 is the id of the alert asked about. A reply carrying id 8 is refused even though its
    // success flag is true.
    const Reader investigate = [](int status, const QJsonValue& body) {
        return outcome<SurveillanceAlert>(investigatedAlertFromReply(status, body, 7),
                                          [](const SurveillanceAlert& a) { return QString::number(a.id); });
    };
    const Reader markRead = [](int status, const QJsonValue& body) {
        return outcome<qint64>(alertsMarkedReadFromReply(status, body, QStringLiteral("Failed to mark."), 1),
                               [](const qint64& n) { return QString::number(n); });
    };
    // The last argument is the fallback count. 1e300 lies far beyond the 64-bit limit of about
    // 9.2e18, so that case expects 2 and not a clamped number.
    const Reader saved = [](int status, const QJsonValue& body) {
        return outcome<qint64>(
            settingsChangedFromReply(status, body, QStringLiteral("Failed to save."), "upsertedCount", 2),
            [](const qint64& n) { return QString::number(n); });
    };
    // The shape of the body is judged before the status: a 500 with the body 5 is refused as no
    // JSON object, not with "Import failed."
    const Reader imported = [](int status, const QJsonValue& body) {
        return outcome<QString>(settingsImportedFromReply(status, body), [](const QString& m) { return m; });
    };
    struct Case {
        const char* name;
        // Each case brings its own reader, so replies with different result types can share one
        // table.
        Reader read;
        int status;
        const char* body;
        QString expected;
    };
    const Case cases[] = {
        {"the alert investigated", investigate, 200, R"({"success": true, "data": {"alert": {"id": 7}}})", "7"},
        // The screen put the returned record in the place of the one saved.
        {"a reply naming another alert", investigate, 200, R"({"success": true, "data": {"alert": {"id": 8}}})",
         "refused: FormatException: Investigation response names another alert."},
        {"an alert that is a list", investigate, 200, R"({"success": true, "data": {"alert": [7]}})",
         "refused: FormatException: Investigation response is missing the updated alert."},
        // A blank message was shown as an empty error.
        {"a refusal with a blank message", investigate, 409, R"({"success": false, "message": "  "})",
         "refused: Failed to update alert investigation (409)."},
        {"a body that is a text", markRead, 200, R"("done")",
         "refused: FormatException: API must return a JSON object (got string)."},
        {"a count as a text", markRead, 200, R"({"success": true, "data": {"updatedCount": "3"}})", "3"},
        {"a count beyond a whole number is the fallback", saved, 200,
         R"({"success": true, "data": {"upsertedCount": 1e300}})", "2"},
        {"an import refused with a blank message", imported, 200, R"({"success": false, "message": ""})",
         "refused: Import failed."},
        {"an import failed as a number", imported, 500, "5",
         "refused: FormatException: API must return a JSON object (got number)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.status, bodyOf(c.body)), c.expected) << c.name;
}

} // namespace
} // namespace brakenvale::surveillance
