// The replies as the features' sources hand them to their readers, status and body together:
// the surveillance alerts, investigations, mark-read counts, settings and imports; the symbol
// master's bulk writes, edits, imports, rollover pages, date settings, the exchange looked up by
// name and the Indian market session; the tools' exchanges, session slots, open exchanges,
// holidays and total volume; the trade settings' pages, saves and bulk updates and the symbol
// groups with their symbols; the users' lists, tree, updates, brokers, details, section saves and
// spread imports. Each reader is given any JSON body (a reply's text when the last
// byte is odd) with any status, and either reads it or refuses it with a message.
#include "features/surveillance/data/surveillance_replies.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"
#include "features/tools/data/tools_replies.h"
#include "features/trade_settings/data/trade_settings_replies.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/user_details_replies.h"
#include "features/users/data/user_list_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

// A refusal says something; the line of the reader that did not is printed with the failure.
template <class T>
void checkReadAt(int line, const Result<T>& read) {
    // Printed ahead of the check because the check aborts: its own message names this template's
    // line, the same for every reader, while `line` is the caller's.
    if (read.isFailure() && read.failure().message().trimmed().isEmpty())
        std::fprintf(stderr, "an empty refusal from the reader at line %d\n", line);
    // Trimmed, so a refusal made only of blanks fails too. A successful read passes here, and its
    // value is left to the caller.
    if (read.isFailure())
        BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
}
// A macro, since __LINE__ has to expand where the reader is called. The argument is evaluated
// once, so a call can be written inside it.
#define BV_CHECK_READ(read) checkReadAt(__LINE__, read)
void surveillanceReplies(int status, const QJsonValue& body, qint64 id) {
    using namespace brakenvale::surveillance;
    BV_CHECK_READ(alertPageFromReply(status, body, QStringLiteral("Failed."), QStringLiteral("Missing.")));
    const Result<SurveillanceAlert> alert = investigatedAlertFromReply(status, body, id);
    BV_CHECK_READ(alert);
    // An accepted reply must answer for the alert that was asked about, whatever id the body
    // holds; `id` itself can be zero or negative.
    if (!alert.isFailure())
        BV_FUZZ_CHECK(alert.value().id == id);
    BV_CHECK_READ(alertsMarkedReadFromReply(status, body, QStringLiteral("Failed."), 1));
    BV_CHECK_READ(settingsFromReply(status, body, QStringLiteral("TRADE")));
    BV_CHECK_READ(settingsChangedFromReply(status, body, QStringLiteral("Failed."), "upsertedCount", 2));
    BV_CHECK_READ(settingsImportedFromReply(status, body));
}

void symbolSettingsReplies(int status, const QJsonValue& body, bool named) {
    using namespace brakenvale::symbol_settings;
    const Result<SymbolBulkUpdateResult> bulk = readSymbolBulkReply(
        body, status, {QStringLiteral("Done."), QStringLiteral("Refused."), QStringLiteral("Failed"), named});
    BV_CHECK_READ(bulk);
    if (!bulk.isFailure())
        BV_FUZZ_CHECK(!bulk.value().message.isEmpty());
    BV_CHECK_READ(readSymbolEditReply(body, status));
    BV_CHECK_READ(readSymbolImportReply(body, status));
    const Result<PagedListResult<RolloverMapping>> rollover = readRolloverMappingsPageReply(body, status, 1, 50);
    BV_CHECK_READ(rollover);
    // The total is optional: a page without one passes, a page with a negative one does not.
    if (!rollover.isFailure() && rollover.value().totalRecordCount)
        BV_FUZZ_CHECK(*rollover.value().totalRecordCount >= 0);
    // `named` picks one of two calls: "NSE" with false, or an empty name with true. An id of 7 is
    // odd, so it gives the second.
    BV_CHECK_READ(readDateSettingsPageReply(body, status, 1, 50, named ? QStringLiteral("NSE") : QString(), !named));
    QSet<QString> seen;
    const ExchangeNamePage page = readExchangeNamePage(body, status, QStringLiteral("NSE"), seen);
    // The page comes back bare, with no refusal to check, so its counts are compared instead:
    // `fresh` may equal the record count but not pass it.
    BV_FUZZ_CHECK(page.fresh <= page.recordCount);
    if (page.found)
        BV_FUZZ_CHECK(*page.found > 0);
    BV_CHECK_READ(readSessionStatusReply(body, status));
    BV_CHECK_READ(readSessionUpdateReply(body, status));
}

// These readers take no status, so the target runs them once per body and not once per status.
void toolsReplies(const QJsonValue& body) {
    using namespace brakenvale::tools;
    const Result<QList<ExchangeModel>> exchanges = marketExchangesFromReply(body, "Failed.");
    BV_CHECK_READ(exchanges);
    // An accepted list may be empty, but no row with a zero id or an empty name may reach it.
    if (!exchanges.isFailure())
        for (const ExchangeModel& exchange : exchanges.value())
            BV_FUZZ_CHECK(exchange.id != 0 && !exchange.name.isEmpty());
    BV_CHECK_READ(marketSessionSlotsFromReply(body));
    const Result<QList<OpenExchangeRecord>> open = openExchangesFromReply(body);
    BV_CHECK_READ(open);
    if (!open.isFailure())
        for (const OpenExchangeRecord& record : open.value())
            BV_FUZZ_CHECK(!record.key.isEmpty() && !record.name.isEmpty());
    BV_CHECK_READ(marketHolidaysFromReply(body));
    BV_CHECK_READ(totalVolumeFromReply(body, QStringLiteral("NSE")));
}

void tradeSettingsReplies(int status, const QJsonValue& body) {
    using namespace brakenvale::trade_settings;
    BV_CHECK_READ(groupsFromReply(status, body));
    BV_CHECK_READ(exchangeGroupsFromReply(status, body, QStringLiteral("NSE")));
    BV_CHECK_READ(groupAddedFromReply(status, body));
    BV_CHECK_READ(groupUpdatedFromReply(status, body));
    BV_CHECK_READ(groupDeletedFromReply(status, body));
    const Result<GroupSymbolsPage> symbols =
        groupSymbolsPageFromReply(status, body, QStringLiteral("1"), QStringLiteral("2"), 500);
    BV_CHECK_READ(symbols);
    if (!symbols.isFailure()) {
        // The page size must stay above zero even when the body's own "page_size" is zero,
        // negative or not a number.
        BV_FUZZ_CHECK(symbols.value().pageSize > 0);
        BV_FUZZ_CHECK(!symbols.value().total || *symbols.value().total >= 0);
    }
    BV_CHECK_READ(groupSymbolUpdatedFromReply(status, body));
    BV_CHECK_READ(groupSymbolsImportedFromReply(status, body));
    BV_CHECK_READ(tradeBulkReply(status, body));
    BV_CHECK_READ(tradeSaveReply(status, body));
    BV_CHECK_READ(tradeSettingsFromReply(status, body));
    const auto page = tradeSettingsSymbolsPageFromReply(status, body, 1, 100);
    BV_CHECK_READ(page);
    if (!page.isFailure() && page.value().totalRecordCount)
        BV_FUZZ_CHECK(*page.value().totalRecordCount >= 0);
    BV_CHECK_READ(exchangeSettingsFromReply(status, body));
}

// The calls cast to void have no result checked: they are run for a crash or for a soft assert,
// which initFuzzProcess makes fatal. A body that is not an object reaches them through toObject()
// as an empty one.
void usersReplies(int status, const QJsonValue& body) {
    BV_CHECK_READ(BrokerListItemModel::listFromReply(status, body));
    BV_CHECK_READ(CreatedBrokerModel::fromReply(status, body, CreateBrokerRequest{}));
    BV_CHECK_READ(userDetailsRoot(status, body, QStringLiteral("Failed.")));
    for (const UserSectionCheck check :
         {UserSectionCheck::plain, UserSectionCheck::validating, UserSectionCheck::trigger})
        BV_CHECK_READ(userSectionChecked(status, body, check));
    (void)brokerageConstraintsOfDetails(body.toObject());
    const Result<UserDetailsSpreadSettingsImportResult> spreads = spreadImportFromReply(status, body);
    BV_CHECK_READ(spreads);
    if (!spreads.isFailure())
        BV_FUZZ_CHECK(spreads.value().savedCount >= 0);
    const Result<UserListPage> page = readUserListPage(status, body, 1, 100);
    if (!page.isFailure() && page.value().totalRecords)
        BV_FUZZ_CHECK(*page.value().totalRecords >= 0);
    (void)userTreeBody(status, body, QStringLiteral("masters"));
    (void)userRecordIsMaster(body.toObject());
    (void)readUserUpdateReply(status, body, QStringLiteral("Failed."));
    (void)hierarchyNodeUserAliases(body.toObject());
}

} // namespace

BV_FUZZ_TARGET(data) {
    // Built once per process. Each piece but the last ends in a space, or two keys would join into
    // one. A key listed twice, as "reason" is, has two places to be drawn from.
    static const QStringList kKeys = fuzzKeys(
        "success data message error records alert alerts id updatedCount upsertedCount deletedCount "
        "settings totalRecordCount total_record_count pageNumber pageSize hasNextPage status investigateStatus "
        "investigateComment failures symbol_id reason created_count updated_count name exchange_id "
        "exchangeId ok is_deleted is_active sequence settings value start_at_ist startAtIst reason turnover quantity "
        "trade_count week_start week_end groups meta total symbols page_size symbol_name quantity_max lot_max "
        "updated_count updated_symbol_ids updated_exchange_ids is_default is_hidden sections section_key "
        "validation_errors issues is_valid saved_count savedCount totalRecords total_records totalPageCount "
        "has_next_page users user type user_type role parent_id broker_id");
    // Drawn before the body, since a body read as text takes all the bytes left. Numbers come off
    // the end of the input, two bytes for the status and eight for the id, so the eleventh byte
    // from the end chooses between text and a built body. Two bytes worth 1000 give 1000 % 600 =
    // 400.
    const int status = fuzzStatus(data);
    // An empty input still runs: status 200, id 7 and a null body.
    const qint64 id = fuzzIntegralOr<qint64>(data, 7);
    const QJsonValue body = fuzzBody(data, kKeys);

    // A body of 5 gives 5, an undefined value and an empty object; {"data":[1]} gives itself, [1]
    // and itself again.
    for (const QJsonValue& value : fuzzBodies(body)) {
        toolsReplies(value);
        // Only 100 of the 600 statuses that can be drawn are 2xx, so each body is also read with a
        // 200, whatever the input drew.
        for (const int given : {status, 200}) {
            surveillanceReplies(given, value, id);
            symbolSettingsReplies(given, value, id % 2 == 0);
            tradeSettingsReplies(given, value);
            usersReplies(given, value);
        }
    }
}
