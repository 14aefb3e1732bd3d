// The audit reports' readers: the profile and back-office activity categories and change pages
// through their envelopes, banned scripts, credit history, the expiry and spread reports and the
// shared page fields, over any JSON body or a reply's text.
#include "features/audit_reports/data/activity_query.h"
#include "features/audit_reports/data/activity_replies.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_report_replies.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"
#include "features/audit_reports/domain/banned_scripts_records.h"
#include "features/audit_reports/domain/credit_history_records.h"
#include "features/audit_reports/domain/expiry_report_records.h"
#include "features/audit_reports/domain/profile_activity_records.h"
#include "features/audit_reports/domain/spread_report_records.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

// Reads one fuzzed body in two passes: first as JSON values of any type, then as the objects found
// in it, since the record readers take only objects. The numbers and options drawn before the
// loops stay the same for the whole input. Most results are thrown away, so there a reader only
// has to return. The two report replies must also give a message with visible text whenever they
// fail.
BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records items category categories subcategory subcategories name key label "
                 "count id field old_value new_value changed_by changed_at created_at exchange exchange_name symbol "
                 "level ban_type banned_by amount balance type remark expiry expiry_date month spread bid ask buy sell "
                 "enabled pageNumber pageSize totalRecords total hasNextPage has_next");
    // Taken once, so the credit history records of one input are all read against the same time.
    const QDateTime now = fuzzNow();
    const QJsonValue body = fuzzBody(data, kKeys);
    const int itemsRead = fuzzIntegralOr<uint8_t>(data, 0);
    // The byte's parity decides whether a level is given: 4 leaves it empty, 7 gives "client".
    // Both banned script readers below get the same choice.
    const std::optional<QString> level =
        fuzzIntegralOr<uint8_t>(data, 0) % 2 == 0 ? std::optional<QString>() : QStringLiteral("client");
    const QString fallback = QStringLiteral("Could not load the report.");

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)activity_query::trimmedText(value);
        (void)activity_query::envelopeFailure(value, fallback);
        (void)activity_replies::readProfileCategories(value);
        (void)activity_replies::readBackOfficeCategories(value);
        (void)activity_replies::readProfileChanges(value);
        (void)activity_replies::readBackOfficeChanges(value);
        (void)spread_report::formatSpread(value);
        (void)spread_report::asBool(value);
        // The byte lies in 0 to 255, so this reader gets 1 to 256 and never zero. The page field
        // reader in the second loop gets the byte as it is, zero included.
        const Result<ActivityReportPage> activity = activityReportFromReply(value, itemsRead + 1);
        // A success passes at once; failure() is asked for only when the reply failed. Trimming
        // makes a message of spaces alone count as empty.
        BV_FUZZ_CHECK(!activity.isFailure() || !activity.failure().message().trimmed().isEmpty());
        const Result<SpraedReportPage> spreads = spreadReportFromReply(value);
        BV_FUZZ_CHECK(!spreads.isFailure() || !spreads.failure().message().trimmed().isEmpty());
    }
    // These readers get each object whatever its shape, so a page reader also meets single records
    // and a record reader also meets whole replies.
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)activity_query::readPageFields(object, itemsRead);
        (void)audit_query::firstText(object, {"name", "symbol"});
        (void)audit_query::firstInt(object, {"id", "count"}, -1);
        (void)audit_query::strictHasNext(object);
        (void)BackOfficeActivityChange::fromJson(object);
        (void)ProfileActivityChange::fromJson(object);
        (void)ProfileActivityChange::resolveExchange(object);
        (void)BanScriptEntity::fromApiRecord(object, level);
        (void)BanScriptPage::fromApiRoot(object, level);
        (void)credit_history::fromApiRecord(object, now);
        (void)credit_history::pageFromApiRoot(object);
        (void)ExpiryReportModel::fromApiRecord(object);
        (void)ExpiryReportPage::fromApiRoot(object);
        (void)SpraedReportEntity::fromApiRecord(object);
        (void)SpraedReportPage::fromApiData(object);
    }
}
