/*
 * Builds credit history rows from three sources, page records, live credit messages and wallet
 * snapshots, and sums and prints their amounts. Rows from a page and from the stream share one key
 * format, so a movement that arrives both ways can be recognised as the same. A snapshot is first
 * turned into a credit message against the balance now shown, then takes the same path as a live
 * one. Sums go through whole ten-thousandths so that fractions do not drift.
 */
#include "features/audit_reports/domain/credit_history_records.h"

#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_first_given.h"
#include "features/account_stream/wallet_credit_rows.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale::credit_history {
namespace {

// Amounts and balances nearer to zero than this count as zero; it equals one unit of AmountSum.
constexpr double kTinyAmount = 0.0001;

QString creditRaw(const QJsonObject& record, std::initializer_list<const char*> keys) {
    return audit_query::firstText(record, keys);
}

} // namespace

// Both sides of a movement share its id, so the suffix is what keeps them apart in one list.
QString movementKey(const QString& movementId, bool isCredit) {
    return movementId.trimmed() + (isCredit ? QStringLiteral("-c") : QStringLiteral("-d"));
}

CreditHistory fromApiRecord(const QJsonObject& record, const QDateTime& now) {
    CreditHistory row;
    row.userName = creditRaw(record, {"user_name", "username"});
    row.parentName = creditRaw(record, {"parent_user_name", "parentUserName", "parent_username", "parent_name"});
    const QJsonValue at = jsonFirstGiven(record, {"created_at", "date_time"});
    row.time = DateFormatter::parseApiDateTime(at.toVariant()).value_or(now);
    row.timeLabel = DateFormatter::formatToPipeDateTime(row.time);
    const QString display = creditRaw(record, {"display_type"}).trimmed();
    row.type = !display.isEmpty() ? display : creditRaw(record, {"type"}).trimmed();
    // With balance 1300, a signed amount of 1300 and an amount of 200 give 200, while a signed
    // amount of -200 is kept. An amount of 0 does not replace a signed amount that equals the
    // balance.
    const double signedAmount = lenientRealFromJson(record.value(u"signed_amount"));
    const double amount = lenientRealFromJson(record.value(u"amount"));
    row.balance = lenientRealFromJson(record.value(u"balance"));
    // A signed amount of 0, or one that repeats a non-zero balance, is not the movement.
    row.amount = signedAmount == 0.0 || (row.balance != 0.0 && signedAmount == row.balance && amount != 0.0)
                     ? amount
                     : signedAmount;
    row.comment = creditRaw(record, {"comment"}).trimmed();
    row.createdById = audit_query::firstInt(record, {"createdById", "created_by_id"}, 0);
    row.createdByUsername = creditRaw(record, {"createdByUsername", "created_by_username"}).trimmed();
    const QJsonValue created = record.value(u"created_at");
    const std::optional<QDateTime> createdAt = DateFormatter::parseApiDateTime(created.toVariant());
    row.createdAtLabel = createdAt ? DateFormatter::formatToPipeDateTime(*createdAt) : QString();
    // The side: the record's type when it names one, else the sign of its amount.
    const bool debit = row.type.compare(u"debit", Qt::CaseInsensitive) == 0;
    // A type of "debit" wins over the sign: id 77 with type "Debit" and amount 200 is keyed
    // "77-d". An amount of 0 without that type is keyed as a credit.
    row.id = movementKey(QString::number(lenientIntFromJson(record.value(u"id"), 0)),
                         !debit && (row.isCredit() || row.amount >= 0));
    return row;
}

std::optional<CreditHistoryPage> pageFromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    CreditHistoryPage page;
    // Read once, so all rows of the page without a readable time share the same one.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue& element : data.value(u"records").toArray())
        if (element.isObject())
            page.items.append(fromApiRecord(element.toObject(), now));
    page.pageNumber = int(audit_query::firstInt(data, {"pageNumber"}, 1));
    // The item count is the fallback, so the items must be read before this line.
    page.totalRecordCount = int(audit_query::firstInt(data, {"totalRecordCount"}, page.items.size()));
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true);
    const QJsonObject summary = data.value(u"credit_summary").toObject();
    page.summary.totalReceived = lenientRealFromJson(summary.value(u"total_received"));
    page.summary.totalSent = lenientRealFromJson(summary.value(u"total_sent"));
    page.summary.totalWithdrawn = lenientRealFromJson(summary.value(u"total_withdrawn"));
    return page;
}

std::optional<CreditHistory> liveRow(const WalletCreditStreamMessage& message, std::optional<qint64> profileId,
                                     const QString& userName, const QDateTime& now) {
    // Tested without the sign, so debits pass too; an amount of exactly 0.0001 is still listed.
    if (!message.isSupportedTxnType() || std::fabs(message.amount) < kTinyAmount)
        return std::nullopt;
    std::optional<CreditHistory> row = profileId && *profileId > 0
                                           ? WalletCreditRows::creditHistoryRow(message, *profileId, userName, now)
                                           : WalletCreditRows::unfilteredCreditHistoryRow(message, now);
    if (row) {
        // The key is set after the row is built because the row decides the side, and each side
        // has its own entry id.
        const QString entry = row->isCredit() ? message.creditEntryId : message.debitEntryId;
        row->id = movementKey(entry.trimmed().isEmpty() ? message.transactionId : entry, row->isCredit());
    }
    return row;
}

double runningBalance(const QList<CreditHistory>& rows) {
    return runningBalance(rows.isEmpty() ? nullptr : &rows.first(), sumAmounts(rows));
}

double runningBalance(const CreditHistory* newest, double sum) {
    if (!newest)
        return 0;
    // A negative balance counts as well: -250 is returned as it is. A balance of 0 is taken as not
    // given, so rows of 300 and -100 show 200.
    if (std::fabs(newest->balance) > kTinyAmount)
        return newest->balance;
    return sum;
}

// Rounds each amount to four places: 12.34567 adds 123457 units. Amounts that are not finite or
// reach 9.0e14 are skipped, since times 10000 they must fit the 64-bit result of llround.
void AmountSum::add(double amount) {
    if (std::isfinite(amount) && std::fabs(amount) < 9.0e14)
        m_units += std::llround(amount * 10000.0);
}

double AmountSum::total() const {
    return double(m_units) / 10000.0;
}

// `running` is the balance now shown, against which the snapshot's movement is worked out. A
// missing profile, one below 1 or one other than the snapshot's gives none.
std::optional<CreditHistory> snapshotRow(const WalletUpdatedStreamMessage& snapshot, std::optional<qint64> profileId,
                                         const QString& userName, double running, const QDateTime& now) {
    if (!profileId || *profileId < 1 || *profileId != snapshot.profileId)
        return std::nullopt;
    const std::optional<WalletCreditStreamMessage> message =
        WalletCreditRows::fromSnapshot(snapshot, running, now.toUTC());
    if (!message)
        return std::nullopt;
    return liveRow(*message, profileId, userName, now);
}

double sumAmounts(const QList<CreditHistory>& rows) {
    AmountSum sum;
    for (const CreditHistory& row : rows)
        sum.add(row.amount);
    return sum.total();
}

// The bound keeps the cast to a 64-bit integer in range.
QString amountText(double amount) {
    if (amount == std::trunc(amount) && std::fabs(amount) < 9.0e15)
        return QString::number(qint64(amount));
    QString text = realToFixed(amount, 4);
    // The decimal point stops the loop, so zeros of the whole part survive: 100.00001 prints as
    // "100.0000", shrinks to "100." and ends as "100".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// A whole total is passed without decimals, 1300 as "1300", so that no fraction is spelt.
QString totalInWords(double total) {
    const bool whole = total == std::trunc(total) && std::fabs(total) < 9.0e15;
    const QString text = whole ? QString::number(qint64(total)) : realToFixed(total);
    return NumberToWords::fromNumericString(text).value_or(realToFixed(total));
}

} // namespace brakenvale::credit_history

namespace brakenvale {

// Summed in units, 0.3 received less 0.1 sent and 0.2 withdrawn is exactly 0; plain doubles would
// leave a tiny remainder.
double CreditHistorySummary::netAmount() const {
    credit_history::AmountSum sum;
    sum.add(totalReceived);
    sum.add(-totalSent);
    sum.add(-totalWithdrawn);
    return sum.total();
}

} // namespace brakenvale
