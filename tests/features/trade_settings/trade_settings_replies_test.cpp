// The trade settings' and groups' reply readers on replies a source may be handed: a count the
// paging trusts is never one below 0, and a refusal always says something.
#include "features/trade_settings/data/trade_settings_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::trade_settings {
namespace {

// The text is parsed inside array brackets because QJsonDocument::fromJson takes an object or an
// array at the top, and one case is a bare string. Empty text becomes "[]", whose array has no
// element, so the reader gets a null value. Text that does not parse ends the same way.
QJsonValue bodyOf(const char* text) {
    const QJsonArray wrapped = QJsonDocument::fromJson(QByteArray("[") + text + "]").array();
    return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
}

// Folds a read into one text so that a single table can hold cases of different result types. The
// prefix keeps a refusal apart from a shown value, and shown runs only on success. Callers name T
// themselves, since a lambda does not let it be deduced through std::function.
template <class T>
QString outcome(const Result<T>& read, std::function<QString(const T&)> shown) {
    return read.isFailure() ? QStringLiteral("refused: ") + read.failure().message() : shown(read.value());
}

// An absent count reads "none", which keeps it apart from a real count of 0.
QString countText(std::optional<qint64> count) {
    return count ? QString::number(*count) : QStringLiteral("none");
}

TEST(TradeSettingsReplies, CountsBelowZeroAreNoneAndRefusalsSaySomething) {
    using Reader = std::function<QString(int, const QJsonValue&)>;
    const Reader symbolsPage = [](int status, const QJsonValue& body) {
        return outcome<PagedListResult<TradeSetting>>(
            tradeSettingsSymbolsPageFromReply(status, body, 1, 100), [](const PagedListResult<TradeSetting>& page) {
                return countText(page.totalRecordCount ? std::optional<qint64>(*page.totalRecordCount) : std::nullopt);
            });
    };
    // The reader is handed a page size of 500, and the text shows total and page size together. A
    // reply with "pageSize": 50 reads "none/50", while "many" falls back to the 500 handed in.
    const Reader groupSymbols = [](int status, const QJsonValue& body) {
        return outcome<GroupSymbolsPage>(
            groupSymbolsPageFromReply(status, body, QStringLiteral("1"), QStringLiteral("2"), 500),
            [](const GroupSymbolsPage& page) -> QString {
                return countText(page.total) + u'/' + QString::number(page.pageSize);
            });
    };
    const Reader groupDelete = [](int status, const QJsonValue& body) {
        return outcome<QString>(groupDeletedFromReply(status, body), [](const QString& m) { return m; });
    };
    const Reader groups = [](int status, const QJsonValue& body) {
        return outcome<QList<Group>>(groupsFromReply(status, body),
                                     [](const QList<Group>& rows) { return QString::number(rows.size()); });
    };
    const Reader bulk = [](int status, const QJsonValue& body) {
        return outcome<TradeSettingsBulkUpdateResult>(tradeBulkReply(status, body),
                                                      [](const TradeSettingsBulkUpdateResult& r) { return r.message; });
    };
    // The readers take one shared signature, so a case differs only in its status, its body and
    // the text it expects.
    struct Case {
        const char* name;
        Reader read;
        int status;
        const char* body;
        QString expected;
    };
    // 5e9 lies above the int limit of 2147483647 and so counts as no total, just like -1 or the
    // text "-20". In the refusals the status shows in the fallback message when it is not 200: 409
    // gives "(409)" and 0 gives "(null)".
    const Case cases[] = {
        {"a symbols total", symbolsPage, 200, R"({"data": {"records": [], "totalRecordCount": 250}})", "250"},
        // A total below 0 ended the paging at once: a bulk update left the later symbols as they were.
        {"a symbols total below 0", symbolsPage, 200, R"({"data": {"records": [], "totalRecordCount": -1}})", "none"},
        {"a symbols total below 0 as a text", symbolsPage, 200,
         R"({"data": {"records": [], "total_record_count": "-20"}})", "none"},
        {"a symbols total beyond an int", symbolsPage, 200, R"({"data": {"records": [], "totalRecordCount": 5e9}})",
         "none"},
        {"a group's symbols total below 0", groupSymbols, 200,
         R"({"data": {"records": [], "totalRecordCount": -3, "pageSize": 50}})", "none/50"},
        {"a group's symbols page size that is no number", groupSymbols, 200,
         R"({"data": {"records": [], "pageSize": "many"}})", "none/500"},
        // A blank message was shown as an empty error.
        {"a group delete refused with a blank message", groupDelete, 200, R"({"success": false, "message": " "})",
         "refused: Failed to delete group."},
        {"a group delete failed with a blank error", groupDelete, 409, R"({"error": "  "})",
         "refused: Failed to delete group (409)."},
        {"a bulk update answered with a blank text", bulk, 200, R"(" ")", "refused: Trade settings update failed."},
        {"groups with no reply", groups, 0, "", "refused: Failed to fetch groups (null)."},
        {"groups refused with a blank message", groups, 200, R"({"success": false, "message": ""})",
         "refused: Failed to fetch groups."},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the streamed name tells which
    // row it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.status, bodyOf(c.body)), c.expected) << c.name;
}

} // namespace
} // namespace brakenvale::trade_settings
