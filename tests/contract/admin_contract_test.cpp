// The administration endpoints' contracts: messages, rules and regulations, external settings,
// inactivity policies, trading servers and the activity and trade logs, each through the
// client's own data source and the sandbox's own routes.
#include "features/audit_reports/data/activity_log_data_source.h"
#include "features/audit_reports/data/trade_logs_data_source.h"
#include "features/operations/data/external_setting_remote_data_source.h"
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/data/rules_remote_data_source.h"
#include "features/operations/data/server_remote_data_source.h"
#include "tests/contract/contract_table.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;
using test::ContractRow;

// The rows append ids or sub-paths to these three, and the setup and read-back helpers use the
// first two, so a changed route is edited in one place.
const QString kMessages = QStringLiteral("/api/v1/admin/message-settings");
const QString kRules = QStringLiteral("/api/v1/admin/rules-and-regulations");
const QString kExternal = QStringLiteral("/api/v1/admin/external-settings");

// Setup for the rows that list, edit or delete a message; the create row goes without it. The type
// and audience match what the list row asks for, so changing either here would put this message
// outside that row's filter.
void addMessage(ContractFixture& f) {
    f.send(QStringLiteral("POST"), kMessages,
           QJsonObject{{"message_type", "announcement"},
                       {"language_code", "ENGLISH"},
                       {"title", "Holiday"},
                       {"content", "<p>Closed</p>"},
                       {"sequence", 2},
                       {"audience_type", "client"}});
}

// Setup for the rows that list, edit or remove a rule. Its language is the one the list row asks
// for, and its title, content and sequence all differ from those the edit row sends.
void addRule(ContractFixture& f) {
    f.send(
        QStringLiteral("POST"), kRules,
        QJsonObject{{"language", "ENGLISH"}, {"title", "Margins"}, {"content", "<p>Keep margin</p>"}, {"sequence", 3}});
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class AdminContract : public ContractFixture {};

TEST_F(AdminContract, MessagesAndRules) {
    using operations::MessageSettingsListRemoteDataSourceImpl;
    using operations::MessageSettingsRemoteDataSourceImpl;
    using operations::RulesRemoteDataSourceImpl;
    // The message list source takes a clock, and this one stands still at noon UTC, so what the
    // source works out from it does not depend on the day of the run.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // The write rows below hand over one of these two reads, so that the stored list can be
    // fetched after the write.
    const auto messages = [](ContractFixture& f) { return f.get(kMessages); };
    const auto rules = [](ContractFixture& f) { return f.get(kRules); };
    // A row gives a name, the method, the path, the client call, a read for after a write, and
    // notes on fields. Each note written out here has the field's path before the colon and the
    // reason after it. Setup, where a row needs it, comes two places after the notes. The entries
    // go by position, so an unused one in the middle still needs its empty braces.
    checkAll({
        {"GET /admin/message-settings",
         "GET",
         kMessages,
         [now](ContractFixture& f) {
             // The data source lives in a shared pointer held by the inner lambda. It therefore
             // lasts as long as that lambda does, even after this outer function has returned,
             // which a reference to a local would not. The other rows follow the same pattern.
             return contractCall<Result<QList<operations::MessageSettingRecordModel>>>(
                 [s = std::make_shared<MessageSettingsListRemoteDataSourceImpl>(
                      f.requests().apiType(), f.requests().api(), [now] { return now; })] {
                     // The same type and audience as in addMessage, so the message added by the
                     // setup belongs to the list asked for.
                     return s->getMessageSettings(QStringLiteral("announcement"), QStringLiteral("client"), true);
                 });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount,
          "data.records[].audience_type: the list is asked for one audience, the one the page shows",
          "data.records[].message_type: the list is asked for one type, the one the page shows"},
         {},
         addMessage},
        {"POST /admin/message-settings",
         "POST",
         kMessages,
         [](ContractFixture& f) {
             return contractCall<Result<QString>>([s = std::make_shared<MessageSettingsRemoteDataSourceImpl>(
                                                       f.requests().apiType(), f.requests().api())] {
                 // The order is content, language, type, sequence, title, audience. Most of these
                 // are plain strings, so the compiler does not notice two that are swapped.
                 return s->createMessageSetting(QStringLiteral("<p>Hi</p>"), QStringLiteral("ENGLISH"),
                                                QStringLiteral("message"), 4, QStringLiteral("Greeting"),
                                                QStringLiteral("master"));
             });
         },
         messages,
         {test::kSavedEcho}},
        {"PUT /admin/message-settings/{id}",
         "PUT",
         kMessages + QStringLiteral("/1"),
         [](ContractFixture& f) {
             return contractCall<Result<QString>>([s = std::make_shared<MessageSettingsRemoteDataSourceImpl>(
                                                       f.requests().apiType(), f.requests().api())] {
                 // The order differs from the create call: the id comes second and there is no
                 // audience. Content, language, sequence and title all differ from the message the
                 // setup adds (sequence 2 becomes 5, ENGLISH becomes HINDI), so a later read can
                 // tell the edited message from the old one.
                 return s->updateMessageSetting(QStringLiteral("<p>Open</p>"), QStringLiteral("1"),
                                                QStringLiteral("HINDI"), QStringLiteral("announcement"), 5,
                                                QStringLiteral("Reopened"));
             });
         },
         messages,
         {test::kSavedEcho},
         {},
         addMessage},
        {"DELETE /admin/message-settings/{id}",
         "DELETE",
         kMessages + QStringLiteral("/1"),
         [](ContractFixture& f) {
             return contractCall<Result<QString>>([s = std::make_shared<MessageSettingsRemoteDataSourceImpl>(
                                                       f.requests().apiType(), f.requests().api())] {
                 // The id has to match the "/1" at the end of the row's path; the same holds for
                 // the other rows that address one record.
                 return s->deleteMessageSetting(QStringLiteral("1"));
             });
         },
         messages,
         {},
         {},
         addMessage},
        {"GET /admin/rules-and-regulations",
         "GET",
         kRules,
         [](ContractFixture& f) {
             return contractCall<Result<QList<operations::RuleEntity>>>(
                 [s = std::make_shared<RulesRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // ENGLISH is also the language of the rule the setup adds; with another one
                     // the list asked for would not cover it.
                     return s->getRules(QStringLiteral("ENGLISH"));
                 });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount},
         {},
         addRule},
        {"POST /admin/rules-and-regulations",
         "POST",
         kRules,
         [](ContractFixture& f) {
             return contractCall<Result<QString>>(
                 [s = std::make_shared<RulesRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // The order is content, language, sequence, title, so the sequence comes
                     // before the title, as in the message calls.
                     return s->createRule(QStringLiteral("<p>Pay</p>"), QStringLiteral("ENGLISH"), 2,
                                          QStringLiteral("Dues"));
                 });
         },
         rules,
         {test::kSavedEcho}},
        {"PUT /admin/rules-and-regulations/{id}",
         "PUT",
         kRules + QStringLiteral("/1"),
         [](ContractFixture& f) {
             return contractCall<Result<QString>>(
                 [s = std::make_shared<RulesRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // All four values differ from the rule the setup adds: the language, the
                     // title, the content, and the sequence, which goes from 3 to 4.
                     return s->updateRule(QStringLiteral("<p>Pay by 5</p>"), QStringLiteral("1"),
                                          QStringLiteral("HINDI"), 4, QStringLiteral("Dues"));
                 });
         },
         rules,
         {test::kSavedEcho},
         {},
         addRule},
        {"PUT /admin/rules-and-regulations/{id} (remove)",
         "PUT",
         kRules + QStringLiteral("/1"),
         [](ContractFixture& f) {
             return contractCall<Result<QString>>(
                 [s = std::make_shared<RulesRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // Removing a rule is a PUT to the same path as editing it, unlike messages,
                     // which have a DELETE. The "(remove)" in the row's name tells the two apart.
                     return s->deactivateRule(QStringLiteral("1"));
                 });
         },
         rules,
         {test::kSavedEcho},
         {},
         addRule},
    });
}

TEST_F(AdminContract, ExternalSettingsAndInactivity) {
    using operations::ExternalSettingRemoteDataSource;
    using operations::InactivityPoliciesRemoteDataSourceImpl;
    // Makes a new data source at each call from the fixture that is passed in. It captures
    // nothing, so the rows can copy it freely.
    const auto source = [](ContractFixture& f) {
        return std::make_shared<ExternalSettingRemoteDataSource>(f.requests().apiType(), f.requests().api());
    };
    checkAll({
        {"GET /admin/external-settings/vpn-restriction",
         "GET",
         kExternal + QStringLiteral("/vpn-restriction"),
         [source](ContractFixture& f) {
             return contractCall<Result<operations::ExternalSettingVpn>>(
                 [s = source(f)] { return s->getVpnRestriction(); });
         },
         {},
         {test::kReadMessage}},
        {"PUT /admin/external-settings/vpn-restriction",
         "PUT",
         kExternal + QStringLiteral("/vpn-restriction"),
         [source](ContractFixture& f) {
             // The two flags differ, so swapping them on the way would change the result; with
             // equal values it would go unnoticed.
             return contractCall<Result<operations::ExternalSettingVpn>>(
                 [s = source(f)] { return s->putVpnRestriction(true, false); });
         },
         [](ContractFixture& f) { return f.get(kExternal + QStringLiteral("/vpn-restriction")); },
         {test::kWriteMessage}},
        {"GET /admin/external-settings/spot-index",
         "GET",
         kExternal + QStringLiteral("/spot-index"),
         [source](ContractFixture& f) {
             return contractCall<Result<QList<operations::SpotIndexEntry>>>(
                 [s = source(f)] { return s->getSpotIndexSelection(); });
         },
         {},
         {test::kReadMessage}},
        {"PUT /admin/external-settings/spot-index",
         "PUT",
         kExternal + QStringLiteral("/spot-index"),
         [source](ContractFixture& f) {
             return contractCall<Result<QList<operations::SpotIndexEntry>>>([s = source(f)] {
                 // The larger number comes first, so a list that was sorted on the way can be told
                 // from one that kept its order.
                 return s->putSpotIndexSelection({4, 1});
             });
         },
         [](ContractFixture& f) { return f.get(kExternal + QStringLiteral("/spot-index")); },
         {test::kWriteMessage}},
        {"GET /admin/external-settings/trade-limits",
         "GET",
         kExternal + QStringLiteral("/trade-limits"),
         [source](ContractFixture& f) {
             // The second function turns the page read into the value handed on, here a pair of
             // the rows and the raw record count. Other members of the page read take no part.
             return contractCall<Result<operations::ExternalSettingPageRead>>(
                 [s = source(f)] { return s->getTradeLimitsPage(QStringLiteral("1"), 1); },
                 [](const Result<operations::ExternalSettingPageRead>& read) {
                     return read.map([](const operations::ExternalSettingPageRead& page) {
                         return std::pair(page.data, page.rawRecordCount);
                     });
                 });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount,
          "data.records[].id: the row is keyed by its symbol_id, which the client reads"}},
        {"PUT /admin/external-settings/trade-limits/bulk",
         "PUT",
         kExternal + QStringLiteral("/trade-limits/bulk"),
         [source](ContractFixture& f) {
             // One limit has a fraction and one is whole, so a limit cut down to an integer would
             // show as 3 instead of 3.5. The write goes to the bulk path, while the read after it
             // uses the paged list.
             return contractCall<Result<Unit>>([s = source(f)] { return s->putTradeLimitsBulk({{4, 3.5}, {1, 4}}); });
         },
         [](ContractFixture& f) { return f.get(kExternal + QStringLiteral("/trade-limits?pageNumber=1&pageSize=5")); },
         {test::kWriteMessage}},
        {"GET /admin/inactivity-policies",
         "GET",
         QStringLiteral("/api/v1/admin/inactivity-policies"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<operations::InactivityPolicy>>>(
                 [s = std::make_shared<InactivityPoliciesRemoteDataSourceImpl>(
                      f.requests().apiType(), f.requests().api())] { return s->fetchPolicies(); });
         },
         {},
         {test::kReadMessage}},
        {"PUT /admin/inactivity-policies",
         "PUT",
         QStringLiteral("/api/v1/admin/inactivity-policies"),
         [](ContractFixture& f) {
             // The two numbers differ, so a swap between them would show. This row's note on
             // apply_now stands one place after the usual notes, in the same position that other
             // rows leave empty.
             return contractCall<Result<operations::InactivityPoliciesUpdateResult>>(
                 [s = std::make_shared<InactivityPoliciesRemoteDataSourceImpl>(
                      f.requests().apiType(), f.requests().api())] { return s->updatePolicies(12, 40); },
                 [](const Result<operations::InactivityPoliciesUpdateResult>& read) {
                     return read.map([](const operations::InactivityPoliciesUpdateResult& r) {
                         // The message is kept beside the policies, and this row lists no
                         // test::kWriteMessage, unlike the external settings writes above.
                         // Dropping the message here would leave it out of the result.
                         return std::pair(r.message, r.policies);
                     });
                 });
         },
         [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/admin/inactivity-policies")); },
         {},
         {"apply_now: always true; the sandbox applies a policy the moment it is saved"}},
    });
}

TEST_F(AdminContract, ServersAndLogs) {
    using operations::ServerRemoteDataSourceImpl;
    checkAll({
        {"GET /servers",
         "GET",
         QStringLiteral("/api/v1/servers"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<operations::ServerEntity>>>(
                 [s = std::make_shared<ServerRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // The row's notes list the record fields this read does without; if the
                     // client starts to read one of them, its note no longer holds.
                     return s->getServers();
                 });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount,
          "data.records[].created_at: the list shows name, logo and status only",
          "data.records[].created_by.*: the list shows name, logo and status only",
          "data.records[].updated_by.*: the list shows name, logo and status only",
          "data.records[].is_deleted: the server sends no deleted server in the list"}},
        {"PUT /servers/{id} (status)",
         "PUT",
         QStringLiteral("/api/v1/servers/2"),
         [](ContractFixture& f) {
             return contractCall<Result<Unit>>(
                 [s = std::make_shared<ServerRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api())] {
                     // Only the id and the new status are passed, and the call returns no data.
                     // That is why the row has a note for the whole reply body and, at its end,
                     // notes for the name and the logo.
                     return s->updateServerStatus(QStringLiteral("2"), false);
                 });
         },
         [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/servers")); },
         {test::kWriteMessage, "data.*: the list is read again after a change of status"},
         {},
         {},
         {},
         {},
         test::ContractSides::both,
         {"server_name: a change of status leaves the name as it is",
          "logo: a change of status leaves the logo as it is"}},
        {"GET /admin/activity-logs",
         "GET",
         QStringLiteral("/api/v1/admin/activity-logs"),
         [](ContractFixture& f) {
             // The range starts and ends today, because the entries come from calls that the row's
             // setup makes during the run.
             return contractCall<Result<ActivityReportPage>>(
                 [s = std::make_shared<ActivityReportRemoteDataSource>(f.requests().apiType(), f.requests().api(), [] {
                      // Gives the source a user id at once, so the case where no id is known is
                      // not covered by this row.
                      return std::optional<qint64>(1);
                  })] { return s->getActivityReport(QDate::currentDate(), QDate::currentDate(), 1); });
         },
         {},
         {test::kReadMessage, test::kPageSizeEcho},
         {},
         [](ContractFixture& f) {
             // Calls of the super administrator for its log.
             f.get(QStringLiteral("/api/v1/servers"));
             // This read and the one before it exist only to leave entries in the activity log;
             // their replies are ignored.
             f.get(QStringLiteral("/api/v1/admin/inactivity-policies"));
         }},
        {"GET /admin/trade-logs",
         "GET",
         QStringLiteral("/api/v1/admin/trade-logs"),
         [](ContractFixture& f) {
             return contractCall<Result<TradeLogPage>>(
                 [s = std::make_shared<TradeLogRemoteDataSource>(
                      f.requests().apiType(), f.requests().api(),
                      [](QString) -> QCoro::Task<Result<std::optional<qint64>>> {
                          // Answers 2 whatever text is asked for. The co_return also makes this
                          // lambda a coroutine, which is how it comes to return a Task.
                          co_return std::optional<qint64>(2);
                      })] {
                     // As with the activity log, the range is today only, since the row's setup
                     // places the trades during the run.
                     return s->getTradeLogs(TradeLogQuery{QDate::currentDate(), QDate::currentDate(),
                                                          QStringLiteral("MCX"), QString(), 1});
                 },
                 [](const Result<TradeLogPage>& read) {
                     return read.map([](const TradeLogPage& p) {
                         // The paging values are carried along with the records, and this row,
                         // unlike the other paged lists, has no notes for them. Taking one out of
                         // the tuple would leave that value out of the result.
                         return std::tuple(p.records, p.totalRecordCount, p.pageNumber, p.pageSize, p.hasNextPage);
                     });
                 });
         },
         {},
         {test::kReadMessage},
         {},
         [](ContractFixture& f) { f.placeClientTrades(); }},
    });
}

} // namespace
} // namespace brakenvale
