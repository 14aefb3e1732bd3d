/*
 * Turns wallet ledger replies into the rows a user's credit history shows, and builds and reads
 * the requests that book a credit or debit. Reading goes in steps: the page reader checks the
 * reply, each record is parsed with its amounts kept as text, and the mapper then turns those
 * texts into exact amounts and picks the row's direction for the profile being viewed. Rows
 * gathered from several pages can then be passed through the de-duplication at the end. Nothing
 * here keeps state between calls, and bad optional fields fall back to defaults rather than
 * failing the page.
 */
#include "features/user_activity/data/wallet_transaction_record.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/orders/domain/book_json.h"
#include "features/user_activity/data/activity_reply_reader.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace brakenvale {

namespace {

QString walletText(const QJsonValue& value) {
    return jsonScalarText(value).trimmed();
}

// A missing or unreadable integer becomes 0, so after parsing an absent id cannot be told from a
// real 0.
qint64 walletWhole(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value).value_or(0);
}

// Accepts a JSON number or a numeric text. Null, a missing key or a boolean reads as an empty text
// and gives the fallback, as does a text that is not a whole int: "25" gives 25, "2.5" the
// fallback.
int walletPageInt(const QJsonValue& value, int fallback) {
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    bool ok = false;
    const int whole = value.toString().trimmed().toInt(&ok);
    return ok ? whole : fallback;
}

// Text that does not parse counts as zero, which `resolvedAmount` relies on to recognise a missing
// signed amount.
DecimalAmount walletAmountText(const QString& text) {
    return DecimalAmount::fromText(text).value_or(DecimalAmount());
}

// An explicit book wins when it is one of the two known names. Any other value is ignored and the
// transaction type decides, with "FUTURES" as the default, so the result is one of the two names
// and never empty.
QString walletCreditBook(const QJsonObject& json) {
    const QString book = walletText(jsonFirstGiven(json, {"credit_book", "creditBook"})).toUpper();
    if (book == u"EQUITY" || book == u"FUTURES")
        return book;
    const QString txnType = walletText(jsonFirstGiven(json, {"txn_type", "txnType"})).toUpper();
    if (txnType == u"EQUITY_CREDIT_TRANSFER" || txnType == u"EQUITY_CREDIT_WITHDRAW")
        return QStringLiteral("EQUITY");
    return QStringLiteral("FUTURES");
}

// Matches on part of the text, so "Client withdrawal" gives "Debit". Text with neither word, such
// as "TRANSFER", gives "Credit".
QString walletNormalizedType(const QString& text) {
    const QString upper = text.trimmed().toUpper();
    return upper.contains(u"DEBIT") || upper.contains(u"WITHDRAW") ? QStringLiteral("Debit") : QStringLiteral("Credit");
}

// The sources are tried from the most explicit to the least: display type, type, entry side, then
// the two profile ids. The first non-empty display type or type settles the matter, even when its
// wording is unknown, because `walletNormalizedType` always answers.
QString walletDisplayType(const WalletTransactionRecordApiModel& record, qint64 viewingProfileId) {
    if (!record.displayType.isEmpty())
        return walletNormalizedType(record.displayType);
    if (!record.type.isEmpty())
        return walletNormalizedType(record.type);
    const QString side = record.entrySide.toUpper();
    if (side == u"DEBIT")
        return QStringLiteral("Debit");
    if (side == u"CREDIT")
        return QStringLiteral("Credit");
    // The sender is tested first, so a record whose two ids both equal the viewing profile is a
    // debit.
    if (viewingProfileId == record.fromProfileId)
        return QStringLiteral("Debit");
    // The sign counts only when the viewing profile is not the receiver. With sender 7, receiver 9
    // and signed amount "-50", profile 9 sees a credit, while an unrelated profile 12 sees a
    // debit.
    if (viewingProfileId != record.toProfileId && record.parsedSignedAmount().isNegative())
        return QStringLiteral("Debit");
    return QStringLiteral("Credit");
}

} // namespace

WalletTransactionRecordApiModel WalletTransactionRecordApiModel::fromJson(const QJsonObject& json) {
    WalletTransactionRecordApiModel record;
    record.id = walletWhole(json.value(QLatin1String("id")));
    record.fromProfileId = walletWhole(json.value(QLatin1String("from_profile_id")));
    record.toProfileId = walletWhole(json.value(QLatin1String("to_profile_id")));
    record.amount = walletText(json.value(QLatin1String("amount")));
    record.signedAmount = walletText(json.value(QLatin1String("signed_amount")));
    record.balance = walletText(json.value(QLatin1String("balance")));
    record.comment = walletText(json.value(QLatin1String("comment")));
    record.displayType = walletText(json.value(QLatin1String("display_type")));
    record.entrySide = walletText(json.value(QLatin1String("entry_side")));
    record.type = walletText(json.value(QLatin1String("type")));
    record.dateTime =
        DateFormatter::parseApiDateTimeOrNow(jsonFirstGiven(json, {"created_at", "date_time"}).toVariant());
    record.dateTimeLabel = DateFormatter::formatToPipeDateTime(record.dateTime);
    record.createdById = walletWhole(jsonFirstGiven(json, {"createdById", "created_by_id"}));
    record.createdByUsername = walletText(jsonFirstGiven(json, {"createdByUsername", "created_by_username"}));
    // Unlike `dateTime`, this label comes from "created_at" alone and stays empty when that does
    // not parse, so a substitute time is not shown as the creation time.
    if (const auto createdAt = DateFormatter::parseApiDateTime(json.value(QLatin1String("created_at")).toVariant()))
        record.createdAtLabel = DateFormatter::formatToPipeDateTime(*createdAt);
    record.creditBook = walletCreditBook(json);
    return record;
}

DecimalAmount WalletTransactionRecordApiModel::parsedAmount() const {
    return walletAmountText(amount);
}
DecimalAmount WalletTransactionRecordApiModel::parsedSignedAmount() const {
    return walletAmountText(signedAmount);
}
DecimalAmount WalletTransactionRecordApiModel::parsedBalance() const {
    return walletAmountText(balance);
}

// Signed "-120" gives 120. An empty signed text parses to zero, so amount "-75" is then used and
// gives 75.
DecimalAmount WalletTransactionRecordApiModel::resolvedAmount() const {
    const DecimalAmount signedValue = parsedSignedAmount();
    return signedValue.isZero() ? parsedAmount().abs() : signedValue.abs();
}

WalletCreditSummaryApiModel WalletCreditSummaryApiModel::fromJson(const QJsonObject& json) {
    const auto read = [&](const char* key) {
        return DecimalAmount::fromJson(json.value(QLatin1String(key))).value_or(DecimalAmount());
    };
    // The order must follow the fields of the struct (received, sent, withdrawn), since the values
    // are assigned by position.
    return {read("total_received"), read("total_sent"), read("total_withdrawn")};
}

Result<WalletTransactionsPageApiModel> readWalletTransactionsPage(const QJsonValue& reply) {
    const Result<QJsonObject> data =
        activityReplyData(reply, FailureKind::cache, QStringLiteral("Failed to fetch wallet transactions."),
                          QStringLiteral("Wallet transactions response is missing data."));
    if (data.isFailure())
        return data.failure();
    const QJsonObject& page = data.value();
    WalletTransactionsPageApiModel out;
    out.records = bookjson::recordsOf(page, WalletTransactionRecordApiModel::fromJson);
    const QJsonValue summary = page.value(QLatin1String("credit_summary"));
    // Without a summary object the totals keep their zero defaults and the page still succeeds.
    if (summary.isObject())
        out.creditSummary = WalletCreditSummaryApiModel::fromJson(summary.toObject());
    out.pageNumber = walletPageInt(page.value(QLatin1String("pageNumber")), 1);
    // A reply without usable counts describes itself: with 40 records and no sizes, both the page
    // size and the total become 40.
    out.pageSize = walletPageInt(page.value(QLatin1String("pageSize")), int(out.records.size()));
    out.totalRecordCount = walletPageInt(page.value(QLatin1String("totalRecordCount")), int(out.records.size()));
    // Only the JSON value true counts. The text "true" or the number 1 gives false, which tells
    // the caller there is no further page.
    out.hasNextPage = page.value(QLatin1String("hasNextPage")) == QJsonValue(true);
    return out;
}

// The viewing profile matters because one transfer, when it carries no type or side, is a debit
// for its sender and a credit for its receiver. The amount loses its sign here, so `type` alone
// carries the direction.
UserCreditTransaction WalletTransactionToUserCreditMapper::fromApiRecord(const WalletTransactionRecordApiModel& record,
                                                                         qint64 viewingProfileId) {
    UserCreditTransaction row;
    row.id = QString::number(record.id);
    row.dateTime = record.dateTime;
    row.dateTimeLabel = record.dateTimeLabel;
    row.type = walletDisplayType(record, viewingProfileId);
    row.amount = record.resolvedAmount();
    row.balance = record.parsedBalance();
    row.comment = record.comment;
    row.createdById = record.createdById;
    row.createdByUsername = record.createdByUsername;
    row.createdAtLabel = record.createdAtLabel;
    row.creditBook = record.creditBook;
    return row;
}

UserCreditWriteRequest userCreditWriteRequest(qint64 profileId, const SubmitUserCreditParams& params) {
    // The comparison is exact, so the book must arrive in upper case; any other text takes the
    // futures prefixes and sends no "credit_book".
    const bool equity = params.book == u"EQUITY";
    const bool transfer = params.action == UserCreditActionType::credit;
    // Sent as text, not as a JSON number: 2500.5 goes out as "2501".
    const QString amount = QString::number(params.amount.roundedWhole().value_or(0));
    const QString prefix = transfer ? (equity ? QStringLiteral("eq-xfer-") : QStringLiteral("xfer-"))
                                    : (equity ? QStringLiteral("eq-wd-") : QStringLiteral("wcw-"));
    QJsonObject body;
    body.insert(transfer ? QStringLiteral("to_profile_id") : QStringLiteral("from_profile_id"), profileId);
    body.insert(QStringLiteral("amount"), amount);
    // The entry key goes in unchanged, so sending the same entry again with the same action and
    // book repeats the same idempotency key. Changing either one changes the prefix and so makes a
    // new key.
    body.insert(QStringLiteral("idempotency_key"), QString(prefix + params.entryKey));
    // The equity transfer carries its note as "comment"; every other body as "note".
    body.insert(transfer && equity ? QStringLiteral("comment") : QStringLiteral("note"), params.comment.trimmed());
    if (equity)
        body.insert(QStringLiteral("credit_book"), QStringLiteral("EQUITY"));
    return {transfer, body};
}

Result<QString> readUserCreditWriteReply(const QJsonValue& reply, bool answered, const QString& successText) {
    // Checked before the reply is judged, because a write with no answer has an unknown outcome
    // and must stay distinct from a refusal by the server.
    if (!answered) {
        const QString message = activityReplyMessage(reply);
        return UnknownFailure(message.isEmpty() ? QStringLiteral("No answer from the server.") : message);
    }
    return activityWriteReply(reply, FailureKind::cache, successText, QStringLiteral("Failed to update credit."));
}

namespace {

// The row's keys into `keys` (at most three); gives how many. No set per row: the ledger
// de-duplicates tens of thousands of rows at once.
int creditDedupKeys(const UserCreditTransaction& row, std::array<QString, 3>& keys) {
    int count = 0;
    const QString id = row.id.trimmed();
    if (!id.isEmpty()) {
        keys[count++] = QStringLiteral("id:") + id;
        // "41-c" gives both "id:41-c" and "id:41", so it meets a row whose id is plain "41".
        if (id.endsWith(u"-c") || id.endsWith(u"-d"))
            keys[count++] = QStringLiteral("id:") + id.chopped(2);
    }
    const QString upper = row.type.trimmed().toUpper();
    const bool debit = upper.contains(u"DEBIT") || upper.contains(u"WITHDRAW");
    // The fingerprint is added for every row, so the count is at least 1 even with an empty id.
    // The balance is part of it so that two equal credits of 500 stay apart when they leave
    // balances of 1500 and 2000. The time is not part of it.
    keys[count++] = QStringLiteral("fp:") + (debit ? u"debit" : u"credit") + u'|' + row.amount.toText() + u'|' +
                    row.balance.toText() + u'|' + row.comment.trimmed() + u'|' + row.creditBook;
    return count;
}

} // namespace

QSet<QString> userCreditTransactionDedupKeys(const UserCreditTransaction& row) {
    std::array<QString, 3> keys;
    const int count = creditDedupKeys(row, keys);
    // Only the first `count` entries are filled; taking the whole array could add an empty key to
    // the set.
    return QSet<QString>(keys.begin(), keys.begin() + count);
}

QList<UserCreditTransaction> uniqueUserCreditTransactions(const QList<UserCreditTransaction>& rows) {
    QSet<QString> seen;
    seen.reserve(rows.size() * 2);
    QList<UserCreditTransaction> out;
    out.reserve(rows.size());
    // Reused for every row to avoid new arrays, so entries from `count` onward may still hold an
    // earlier row's keys and must not be read.
    std::array<QString, 3> keys;
    for (const UserCreditTransaction& row : rows) {
        const int count = creditDedupKeys(row, keys);
        if (std::any_of(keys.begin(), keys.begin() + count, [&](const QString& key) { return seen.contains(key); }))
            continue;
        // Only kept rows add their keys. If B is dropped for sharing an id with A, a later C that
        // shares just B's fingerprint is still kept.
        for (int i = 0; i < count; ++i)
            seen.insert(keys[i]);
        out.append(row);
    }
    return out;
}

} // namespace brakenvale
