// The symbol settings' reply readers on replies a source may be handed: each reads the reply or
// refuses it with a message a person can read, and no count is shown as another number.
#include "features/symbol_settings/data/symbol_settings_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::symbol_settings {
namespace {

// The text is parsed inside an array so that a bare text such as "ok" goes through the same path
// as an object. A body that does not parse gives an empty array, and the reader is then handed a
// null value.
QJsonValue bodyOf(const char* text) {
    const QJsonArray wrapped = QJsonDocument::fromJson(QByteArray("[") + text + "]").array();
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

// Turns either end of a reader into one string, so that a case can state its whole expectation in
// one field. `shown` runs on success alone, since a failed result has no value to show. Callers
// name T themselves: it cannot be deduced from a lambda passed where a std::function is expected.
template <class T>
QString outcome(const Result<T>& read, std::function<QString(const T&)> shown) {
    return read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : shown(read.value());
}

TEST(SymbolSettingsReplies, EachReplyIsReadOrRefusedAndNoCountWraps) {
    using Reader = std::function<QString(int, const QJsonValue&)>;
    // An absent count reads as "none", so it cannot be taken for a count of 0.
    const Reader rollover = [](int status, const QJsonValue& body) {
        return outcome<PagedListResult<RolloverMapping>>(
            readRolloverMappingsPageReply(body, status, 1, 50), [](const PagedListResult<RolloverMapping>& page) {
                return page.totalRecordCount ? QString::number(*page.totalRecordCount) : QStringLiteral("none");
            });
    };
    // Both session cases expect a refusal, so a reply let through by mistake shows up as "read" in
    // the failed comparison.
    const Reader session = [](int status, const QJsonValue& body) {
        return outcome<IndianMarketSessionStatus>(
            readSessionStatusReply(body, status),
            [](const IndianMarketSessionStatus&) { return QStringLiteral("read"); });
    };
    // The return type is spelled out so that the joined pieces end as a QString, even in a build
    // where Qt's operator+ yields a string-builder object.
    const Reader import = [](int status, const QJsonValue& body) {
        return outcome<SymbolExcelImportResult>(
            readSymbolImportReply(body, status), [](const SymbolExcelImportResult& r) -> QString {
                return QString::number(r.createdCount) + u'/' + QString::number(r.updatedCount);
            });
    };
    const Reader edit = [](int status, const QJsonValue& body) {
        return outcome<SymbolSetting>(readSymbolEditReply(body, status),
                                      [](const SymbolSetting&) { return QStringLiteral("saved"); });
    };
    // The reply in the first bulk case has no message, so "Done." comes from the texts handed in
    // here. Its failures list has three entries, of which the bare 5 and the object without a
    // symbol_id are dropped, and the outcome is "Done. 1".
    const Reader bulk = [](int status, const QJsonValue& body) {
        return outcome<SymbolBulkUpdateResult>(
            readSymbolBulkReply(body, status,
                                {QStringLiteral("Done."), QStringLiteral("Refused."), QStringLiteral("Failed"), true}),
            [](const SymbolBulkUpdateResult& r) -> QString {
                return r.message + u' ' + QString::number(r.failures.size());
            });
    };
    // Shows the number of rows read, not a count stated by the reply. Records given as an object
    // are therefore an empty page, "0", and not a refusal.
    const Reader dates = [](int status, const QJsonValue& body) {
        return outcome<PagedListResult<DateSetting>>(
            readDateSettingsPageReply(body, status, 1, 50, QString(), false),
            [](const PagedListResult<DateSetting>& page) { return QString::number(page.items.size()); });
    };
    struct Case {
        const char* name;
        Reader read;
        int status;
        const char* body;
        QString expected;
    };
    // The large counts are picked to wrap: 4294967396 is 2^32 + 100 and would become 100 in 32
    // bits, while 3000000000 is above 2147483647 and would become -1294967296. The rollover reader
    // looks into a count given as a text, whereas the import reader refuses one, even "2". For
    // refusals a message of spaces or a tab counts as no message, and a real one is trimmed before
    // it is shown.
    const Case cases[] = {
        {"a rollover count", rollover, 200, R"({"success": true, "data": {"records": [], "totalRecordCount": 120}})",
         "120"},
        // Beyond an int the count was shown as a wrapped, negative number.
        {"a rollover count beyond an int", rollover, 200,
         R"({"success": true, "data": {"records": [], "totalRecordCount": 4294967396}})",
         "refused: Rollover mappings count is out of range."},
        {"a rollover count beyond an int as a text", rollover, 200,
         R"({"success": true, "data": {"records": [], "total_record_count": "3000000000"}})",
         "refused: Rollover mappings count is out of range."},
        {"a negative rollover count", rollover, 200,
         R"({"success": true, "data": {"records": [], "totalRecordCount": -3}})",
         "refused: Rollover mappings count is out of range."},
        // A blank message was shown as an empty error.
        {"a session status refused with a blank message", session, 200, R"({"success": false, "message": " "})",
         "refused: Failed to load session status."},
        {"a session status that is a list", session, 200, "[]", "refused: Unexpected response format."},
        {"an import with counts", import, 200, R"({"success": true, "data": {"created_count": 2, "updated_count": 3}})",
         "2/3"},
        {"an import count as a text", import, 200, R"({"success": true, "data": {"created_count": "2"}})",
         "refused: Unexpected response format."},
        {"an import count beyond a whole number", import, 200, R"({"success": true, "data": {"updated_count": 1e300}})",
         "refused: Unexpected response format."},
        // A refusal whose texts are blank was an empty error: the status is told instead.
        {"an edit refused with a blank message", edit, 422, R"({"success": false, "message": " "})",
         "refused: Symbol update failed (422)."},
        {"an edit refused with a blank inner message", edit, 500, R"({"message": "", "error": {"message": "\t"}})",
         "refused: Symbol update failed (500)."},
        {"an edit refused in a blank text", edit, 502, R"(" ")", "refused: Symbol update failed (502)."},
        {"an import refused with a blank error", import, 400, R"({"message": null, "error": "  "})",
         "refused: Import failed (400)."},
        {"an edit refused with a padded message", edit, 409, R"({"message": " Symbol is locked. "})",
         "refused: Symbol is locked."},
        {"a bulk write with its failures", bulk, 200,
         R"({"success": true, "data": {"failures": [{"symbol_id": 4, "reason": "x"}, 5, {"reason": "no id"}]}})",
         "Done. 1"},
        {"a bulk write whose body is a text", bulk, 200, R"("ok")", "refused: Unexpected response format."},
        {"a date settings page whose records are an object", dates, 200,
         R"({"success": true, "data": {"records": {"id": 1}}})", "0"},
    };
    // EXPECT rather than ASSERT, so one wrong reply does not hide the cases after it; the name
    // tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.status, bodyOf(c.body)), c.expected) << c.name;
}

} // namespace
} // namespace brakenvale::symbol_settings
