/*
 * Reads the bill comparison reply and decides which bills disagree with their settlement.
 * readBillComparisonReply checks the envelope, then builds one entry per record; the bill helpers
 * choose between two key spellings and fall back to defaults instead of failing the page. An
 * unreadable difference is stored as 0 together with a flag, and the mismatch tests consult both,
 * so that 0 is not mistaken for agreement.
 */
#include "features/settlement/domain/bill_comparison_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <atomic>

namespace brakenvale {

namespace {

Q_LOGGING_CATEGORY(lcBillComparison, "brakenvale.settlement.bills")

// The first key's value, or the second's when the first is absent or null.
QJsonValue billValue(const QJsonObject& map, const char* first, const char* second) {
    const QJsonValue value = map.value(QLatin1String(first));
    if (!value.isNull() && !value.isUndefined())
        return value;
    // The second key may be a null pointer, for fields with one spelling. The result can be null
    // or undefined, and callers treat the two alike.
    return second ? map.value(QLatin1String(second)) : QJsonValue();
}

// Tells an amount that was not sent (0, flag clear) from one that was sent but did not parse (0,
// flag set).
struct BillRead {
    DecimalAmount amount;
    bool unreadable = false;
};

BillRead billAmount(const QJsonObject& map, const char* first, const char* second) {
    const QJsonValue value = billValue(map, first, second);
    if (value.isNull() || value.isUndefined())
        return {};
    if (const std::optional<DecimalAmount> amount = DecimalAmount::fromJson(value))
        return {*amount, false};
    // Said once per run: a server that sends one broken amount usually sends many.
    static std::atomic_bool said{false};
    // exchange sets the flag and returns its old value in one atomic step, so only one thread
    // logs. The flag is shared by all keys: after a warning for one, a broken amount under another
    // stays silent.
    if (!said.exchange(true))
        qCWarning(lcBillComparison) << "an unreadable amount under" << first << "reads as 0";
    return {DecimalAmount(), true};
}

// Unlike billValue, this moves on to the second key when the first holds only blanks: a "message"
// of spaces beside an "error" of "Closed" gives "Closed".
QString billText(const QJsonObject& map, const char* first, const char* second) {
    for (const char* key : {first, second}) {
        if (!key)
            continue;
        const QJsonValue value = map.value(QLatin1String(key));
        const QString text = jsonScalarText(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Takes a JSON number or a whole number sent as text: " 42 " gives 42, while "4.5", null or an
// absent value gives the fallback.
qint64 billInteger(const QJsonValue& value, qint64 fallback) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(fallback);
    bool ok = false;
    const qint64 parsed = value.toVariant().toString().trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

// The absolute value makes the test work in both directions: -0.0001 is a mismatch, 0.00009 is
// not. The threshold is parsed once, and its literal must stay readable by fromText because the
// result is dereferenced unchecked.
bool billDiffMismatch(const DecimalAmount& diff, bool unreadable) {
    static const DecimalAmount threshold = *DecimalAmount::fromText(u"0.0001");
    return unreadable || diff.abs() >= threshold;
}

} // namespace

BillComparisonEntry BillComparisonEntry::fromJson(const QJsonObject& map) {
    BillComparisonEntry e;
    e.profileId = billInteger(billValue(map, "profile_id", "profileId"), 0);
    const QJsonValue user = map.value(QLatin1String("username"));
    // Kept as sent when it is a string, without the trimming the two other names get. A number is
    // turned into text; any other type gives an empty name.
    e.username = user.isString() ? user.toString() : user.isDouble() ? jsonScalarText(user) : QString();
    e.parentUsername = billText(map, "parent_username", "parentUsername");
    e.rootMasterUsername = billText(map, "root_master_username", "rootMasterUsername");
    // For the six totals only the amount is kept, so an unreadable one shows as 0 and does not
    // affect the mismatch tests. The three differences below keep their flags.
    e.billTotal = billAmount(map, "bill_total", "billTotal").amount;
    e.billBrk = billAmount(map, "bill_brk", "billBrk").amount;
    e.billNetTotal = billAmount(map, "bill_net_total", "billNetTotal").amount;
    e.settlementTotal = billAmount(map, "settlement_total", "settlementTotal").amount;
    e.settlementBrk = billAmount(map, "settlement_brk", "settlementBrk").amount;
    e.settlementNetTotal = billAmount(map, "settlement_net_total", "settlementNetTotal").amount;
    const BillRead pl = billAmount(map, "pl_diff", "plDiff");
    const BillRead brk = billAmount(map, "brk_diff", "brkDiff");
    const BillRead net = billAmount(map, "net_diff", "netDiff");
    e.plDiff = pl.amount;
    e.plDiffUnreadable = pl.unreadable;
    e.brkDiff = brk.amount;
    e.brkDiffUnreadable = brk.unreadable;
    e.netDiff = net.amount;
    e.netDiffUnreadable = net.unreadable;
    return e;
}

bool BillComparisonEntry::isTotalMismatch() const {
    return billDiffMismatch(plDiff, plDiffUnreadable);
}

bool BillComparisonEntry::isBrokerageMismatch() const {
    return billDiffMismatch(brkDiff, brkDiffUnreadable);
}

bool BillComparisonEntry::isNetTotalMismatch() const {
    return billDiffMismatch(netDiff, netDiffUnreadable);
}

// One mismatch of the three is enough: differences of 0, 0 and 0.0002 give "Mismatch".
QString BillComparisonEntry::comparisonType() const {
    return isAllGood() ? QStringLiteral("ALL Good") : QStringLiteral("Mismatch");
}

QString billComparisonAmountText(const DecimalAmount& amount) {
    return amount.toFixed(4);
}

Result<BillComparisonPageData> readBillComparisonReply(const QJsonValue& body, int requestedPage) {
    if (!body.isObject())
        return ServerFailure(QStringLiteral("Failed to fetch settlement bill comparison."));
    const QJsonObject map = body.toObject();
    // Success must be the boolean true; a missing value, 1 or "true" fails. The failure uses the
    // body's "message", then its "error", then the fixed text.
    if (map.value(QLatin1String("success")) != QJsonValue(true)) {
        const QString message = billText(map, "message", "error");
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to fetch settlement bill comparison.")
                                               : message);
    }
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Bill comparison response is missing payload."));
    const QJsonObject d = data.toObject();
    BillComparisonPageData page;
    page.rows = jsonObjectList(d.value(QLatin1String("records")), &BillComparisonEntry::fromJson);
    page.totalRecordCount = billInteger(billValue(d, "totalRecordCount", "total_record_count"), 0);
    // If page 3 was asked for and the reply omits the number or sends an unreadable one, the page
    // reports 3.
    page.pageNumber = billInteger(d.value(QLatin1String("pageNumber")), requestedPage);
    page.pageSize = billInteger(d.value(QLatin1String("pageSize")), 100);
    page.hasNextPage = d.value(QLatin1String("hasNextPage")) == QJsonValue(true);
    return page;
}

} // namespace brakenvale
