/*
 * Finds a credit transfer inside a loosely shaped stream event, reads it into one message, and
 * turns that message into list rows. findTransaction locates and flattens the transfer;
 * fromEventMap then settles the type before the direction, because the direction falls back on the
 * type. Row builders read the message from one profile's side or, unfiltered, from its own
 * direction flag. A wallet snapshot is read more strictly, and can also yield a transfer from the
 * change in its credit balance. No state is kept between calls, and input that can't be read gives
 * nullopt instead of a partial message.
 */
#include "features/account_stream/data/ws_wallet_payload_mapper.h"

#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace brakenvale {
namespace {

using streamjson::textOf;
using WalletKeys = std::initializer_list<const char*>;

// The order is the priority, since walletField stops at the first usable key: with both "amount"
// and "signed_amount" sent, "amount" is read.
constexpr WalletKeys kWalletAmountKeys = {"amount",       "signed_amount",   "signedAmount",  "credit_amount",
                                          "creditAmount", "transfer_amount", "transferAmount"};
constexpr WalletKeys kWalletTransferProfileKeys = {"from_profile_id", "fromProfileId", "to_profile_id", "toProfileId",
                                                   "from_user_id",    "fromUserId",    "to_user_id",    "toUserId"};
// Bare "id" is left out on purpose of detection: almost any object may carry one, so it doesn't
// mark a transfer. kWalletTxnIdKeys accepts it once a transfer has been found.
constexpr WalletKeys kWalletTxnIdDetectKeys = {
    "transaction_id",      "transactionId",   "txn_id",        "txnId",          "wallet_transaction_id",
    "walletTransactionId", "credit_entry_id", "creditEntryId", "debit_entry_id", "debitEntryId"};
constexpr WalletKeys kWalletNestedKeys = {"data",   "payload", "transaction", "transfer", "wallet",
                                          "record", "entry",   "credit",      "debit"};
constexpr WalletKeys kWalletSenderKeys = {"from_profile_id", "fromProfileId", "sender_profile_id",
                                          "senderProfileId", "from_user_id",  "fromUserId"};
constexpr WalletKeys kWalletReceiverKeys = {"to_profile_id",     "toProfileId", "receiver_profile_id",
                                            "receiverProfileId", "to_user_id",  "toUserId"};
constexpr WalletKeys kWalletOwnKeys = {"profile_id", "profileId", "user_id", "userId"};
constexpr WalletKeys kWalletTxnIdKeys = {
    "transaction_id",        "transactionId",       "txn_id",      "txnId",
    "wallet_transaction_id", "walletTransactionId", "id",          "credit_entry_id",
    "creditEntryId",         "debit_entry_id",      "debitEntryId"};
constexpr WalletKeys kWalletNestedSenderKeys = {"from", "from_profile", "fromProfile", "sender", "source"};
constexpr WalletKeys kWalletNestedReceiverKeys = {"to", "to_profile", "toProfile", "receiver", "destination"};
constexpr WalletKeys kWalletNestedIdKeys = {"profile_id", "profileId", "id", "user_id", "userId"};
constexpr WalletKeys kWalletDirectionKeys = {"credit_action", "display_type", "entry_side", "direction", "type"};

// The raw value of the first key whose value is present and whose trimmed text is neither empty
// nor "null".
std::optional<QJsonValue> walletField(const QJsonObject& map, WalletKeys keys) {
    for (const char* key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!streamjson::isPresent(value))
            continue;
        const QString text = textOf(value).trimmed();
        if (text.isEmpty() || text.compare(u"null", Qt::CaseInsensitive) == 0)
            continue;
        return value;
    }
    return std::nullopt;
}

double walletMoney(const std::optional<QJsonValue>& value) {
    return value ? lenientRealFromJson(*value) : 0.0;
}
qint64 walletId(const std::optional<QJsonValue>& value) {
    return value ? streamjson::wholeOf(*value) : 0;
}
QString walletText(const std::optional<QJsonValue>& value) {
    return value ? textOf(*value).trimmed() : QString();
}

// An amount or a transfer profile is proof enough in both modes. A transaction id alone counts
// only when not strict.
bool hasTransferFields(const QJsonObject& map, bool strict = false) {
    if (map.isEmpty())
        return false;
    if (walletField(map, kWalletAmountKeys) || walletField(map, kWalletTransferProfileKeys))
        return true;
    return !strict && walletField(map, kWalletTxnIdDetectKeys).has_value();
}

// Looks one level down and lays the first nested transfer over a copy of the outer map. Nested
// values win on equal keys and outer-only keys survive: {"balance": 750, "transfer": {"amount":
// 250}} yields both the balance and the amount at the top level.
QJsonObject unwrapTransfer(const QJsonObject& map) {
    for (const char* key : kWalletNestedKeys) {
        const QJsonObject nested = streamjson::mapOrJsonTextOf(map.value(QLatin1String(key)));
        if (!nested.isEmpty() && hasTransferFields(nested)) {
            QJsonObject out = map;
            for (auto it = nested.begin(); it != nested.end(); ++it)
                out.insert(it.key(), it.value());
            return out;
        }
    }
    return map;
}

// An array gives its first element that holds a transfer, searched recursively; later transfers in
// the same array are not read. An empty object means nothing was found.
QJsonObject extractTransferMap(const QJsonValue& value) {
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            QJsonObject found = extractTransferMap(element);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    const QJsonObject map = streamjson::mapOrJsonTextOf(value);
    if (map.isEmpty())
        return {};
    const QJsonObject unwrapped = unwrapTransfer(map);
    if (hasTransferFields(unwrapped))
        return unwrapped;
    if (hasTransferFields(map))
        return map;
    return {};
}

// The envelope keys are tried in this order, before the event itself, so an inner transfer beats
// fields that merely sit beside it.
QJsonObject findTransaction(const QJsonObject& event) {
    for (const char* key : {"data", "payload", "result", "body"}) {
        QJsonObject found = extractTransferMap(event.value(QLatin1String(key)));
        if (!found.isEmpty())
            return found;
    }
    // The whole event is held to the strict test: a transaction id at the top level, without an
    // amount or transfer profile, doesn't make the event a transfer.
    const QJsonObject whole = unwrapTransfer(event);
    if (hasTransferFields(whole, true))
        return whole;
    return {};
}

// Takes a type only if it is in the supported list, asking the txn_type keys before the more
// general ones. Within a group just the first usable key is looked at, so an unsupported "type"
// hides a "display_type" next to it and the event name decides.
std::optional<QString> resolveTxnType(const QJsonObject& txn, const QString& eventName) {
    for (WalletKeys keys : {WalletKeys{"txn_type", "txnType"}, WalletKeys{"type", "display_type", "displayType"}}) {
        const QString type = walletText(walletField(txn, keys)).toUpper();
        if (WalletCreditStreamMessage::supportedTxnTypes().contains(type))
            return type;
    }
    // "debit" is tested first, so a name with both words gives DEBIT. A name with none of the
    // words leaves the type open, and fromEventMap then drops the event.
    const QString name = eventName.toLower();
    if (name.contains(u"debit"))
        return QStringLiteral("DEBIT");
    if (name.contains(u"credit") || name.contains(u"transfer"))
        return QStringLiteral("CREDIT");
    return std::nullopt;
}

// The first direction key whose text names a side decides; a text with neither word is passed
// over. Only then do the resolved type and the event name count.
bool resolveIsDebit(const QJsonObject& txn, const QString& txnType, const QString& eventName) {
    for (const char* key : kWalletDirectionKeys) {
        const QString text = textOf(txn.value(QLatin1String(key))).trimmed().toUpper();
        if (text.isEmpty())
            continue;
        if (text.contains(u"DEBIT"))
            return true;
        if (text.contains(u"CREDIT"))
            return false;
    }
    // WITHDRAW is needed besides DEBIT: a txnType of "EQUITY_CREDIT_WITHDRAW" has no DEBIT in it
    // but takes money out.
    const QString type = txnType.toUpper();
    if (type.contains(u"DEBIT") || type.contains(u"WITHDRAW"))
        return true;
    return eventName.toLower().contains(u"debit");
}

// Reads the profile from an object such as {"from": {"id": 12}}. An object without a positive id
// is skipped and the next key is tried; 0 means unknown.
qint64 nestedProfileId(const QJsonObject& txn, WalletKeys keys) {
    for (const char* key : keys) {
        const QJsonObject nested = streamjson::mapOrJsonTextOf(txn.value(QLatin1String(key)));
        if (nested.isEmpty())
            continue;
        const qint64 id = walletId(walletField(nested, kWalletNestedIdKeys));
        if (id > 0)
            return id;
    }
    return 0;
}

// A transfer as one of its two profiles sees it. The amount is unsigned, so isCredit alone carries
// the direction.
struct WalletPerspective {
    bool isCredit = false;
    double amount = 0;
    double balanceAfter = 0;
};

// Unknown sides are stored as 0, so a profileId of 0 must be refused first or it would match them.
// The receiver is tested before the sender, which makes a transfer from a profile to itself a
// credit.
std::optional<WalletPerspective> perspectiveOf(const WalletCreditStreamMessage& m, qint64 profileId) {
    if (profileId <= 0)
        return std::nullopt;
    if (profileId == m.toProfileId)
        return WalletPerspective{true, std::fabs(m.amount), m.toBalanceAfter};
    if (profileId == m.fromProfileId)
        return WalletPerspective{false, std::fabs(m.amount), m.fromBalanceAfter};
    return std::nullopt;
}

// Prefers the entry id of the row's own side. Otherwise the suffix keeps the two rows of one
// transfer apart: transaction "T9" gives "T9-c" for the receiver and "T9-d" for the sender.
QString walletRowId(const WalletCreditStreamMessage& m, bool isCredit) {
    if (isCredit && !m.creditEntryId.isEmpty())
        return m.creditEntryId;
    if (!isCredit && !m.debitEntryId.isEmpty())
        return m.debitEntryId;
    return m.transactionId + (isCredit ? QStringLiteral("-c") : QStringLiteral("-d"));
}

// AP switches hh to the 12-hour clock, so 15:04:05 local time ends in "03:04:05 PM".
QString walletTimeLabel(const QDateTime& now) {
    return now.toLocalTime().toString(QStringLiteral("dd/MM/yyyy | hh:mm:ss AP"));
}

QString snapshotText(const QJsonObject& data, const char* key) {
    const QJsonValue value = data.value(QLatin1String(key));
    return streamjson::isPresent(value) ? textOf(value) : QString();
}

} // namespace

bool WsWalletCreditPayloadMapper::looksLikeTransfer(const QJsonObject& event) {
    const QJsonObject txn = findTransaction(event);
    if (txn.isEmpty())
        return false;
    // A balance snapshot can pass the transfer search through a profile key alone.
    // {"credit_balance": 500, "to_profile_id": 7} has no amount and no transaction id, so it is
    // turned down here.
    if (txn.contains(QLatin1String("credit_balance")) && !txn.contains(QLatin1String("amount")) &&
        !txn.contains(QLatin1String("signed_amount")) &&
        !walletField(txn, {"transaction_id", "transactionId", "txn_id", "id"}))
        return false;
    return hasTransferFields(txn);
}

std::optional<WalletCreditStreamMessage> WsWalletCreditPayloadMapper::fromEventMap(const QJsonObject& event,
                                                                                   const QString& eventName,
                                                                                   std::optional<qint64> sequenceId,
                                                                                   const QDateTime& now) {
    const QJsonObject txn = findTransaction(event);
    if (txn.isEmpty())
        return std::nullopt;
    const std::optional<QString> type = resolveTxnType(txn, eventName);
    if (!type)
        return std::nullopt;
    WalletCreditStreamMessage m;
    m.sequenceId = sequenceId;
    m.txnType = *type;
    m.isDebit = resolveIsDebit(txn, *type, eventName);
    m.fromProfileId = walletId(walletField(txn, kWalletSenderKeys));
    m.toProfileId = walletId(walletField(txn, kWalletReceiverKeys));
    // The event's own profile fills one side only when neither flat side is given: the sender for
    // a debit, the receiver for a credit. It comes before the nested lookup below, which fills
    // just what is still empty. A debit with "profile_id" 12 and "to": {"id": 15} becomes 12 to
    // 15.
    const qint64 own = walletId(walletField(txn, kWalletOwnKeys));
    if (m.fromProfileId < 1 && m.toProfileId < 1 && own > 0) {
        if (m.isDebit)
            m.fromProfileId = own;
        else
            m.toProfileId = own;
    }
    // The sign is dropped because isDebit already holds the direction; -250 is stored as 250.
    m.amount = std::fabs(walletMoney(walletField(txn, kWalletAmountKeys)));
    m.transactionId = walletText(walletField(txn, kWalletTxnIdKeys));
    if (m.fromProfileId < 1)
        m.fromProfileId = nestedProfileId(txn, kWalletNestedSenderKeys);
    if (m.toProfileId < 1)
        m.toProfileId = nestedProfileId(txn, kWalletNestedReceiverKeys);
    // Written as a negation so that NaN is rejected together with zero.
    if (!(m.amount > 0))
        return std::nullopt;
    // Without an id the transfer must name at least one profile. The id is then built from the
    // sequence id, both profiles and the amount, so the same event read again gets the same id.
    // With no sequence id the clock stands in, and a repeat read at another millisecond gets a
    // different one.
    if (m.transactionId.isEmpty()) {
        if (m.fromProfileId < 1 && m.toProfileId < 1)
            return std::nullopt;
        const qint64 stamp = sequenceId.value_or(now.toMSecsSinceEpoch());
        m.transactionId = QStringLiteral("ws-%1-%2-%3-%4")
                              .arg(stamp)
                              .arg(m.fromProfileId)
                              .arg(m.toProfileId)
                              .arg(realToFixed(m.amount));
    }
    m.creditEntryId = walletText(walletField(txn, {"credit_entry_id", "creditEntryId"}));
    m.debitEntryId = walletText(walletField(txn, {"debit_entry_id", "debitEntryId"}));
    m.comment = walletText(walletField(txn, {"comment", "note", "remarks", "remark"}));
    m.held = walletMoney(walletField(txn, {"held"}));
    // A plain "balance" belongs to the side the event is about, so a debit gives it to the sender
    // and a credit to the receiver. The other side takes only its explicit key and is otherwise 0,
    // which here can mean "not sent".
    m.fromBalanceAfter = m.isDebit ? walletMoney(walletField(txn, {"from_balance_after", "fromBalanceAfter", "balance",
                                                                   "credit_balance", "creditBalance"}))
                                   : walletMoney(walletField(txn, {"from_balance_after", "fromBalanceAfter"}));
    m.toBalanceAfter = !m.isDebit ? walletMoney(walletField(txn, {"to_balance_after", "toBalanceAfter", "balance",
                                                                  "credit_balance", "creditBalance"}))
                                  : walletMoney(walletField(txn, {"to_balance_after", "toBalanceAfter"}));
    return m;
}

// Derives a transfer from a snapshot by comparing balances: 1000 before and 1250 after with
// "credit_received" is a credit of 250. previousCreditBalance must be the balance held before this
// snapshot was applied, or the difference vanishes and nothing is returned.
std::optional<WalletCreditStreamMessage>
WsWalletCreditPayloadMapper::fromWalletUpdated(const WalletUpdatedStreamMessage& snapshot, double previousCreditBalance,
                                               const QDateTime& now) {
    const QString reason = snapshot.reason.trimmed().toLower();
    if (reason != u"credit_received" && reason != u"credit_withdrawn")
        return std::nullopt;
    const double balance = snapshot.creditBalanceAmount();
    const double amount = std::fabs(balance - previousCreditBalance);
    // Differences below 0.0001 count as no change, which absorbs floating-point noise.
    if (amount < 0.0001)
        return std::nullopt;
    WalletCreditStreamMessage m;
    m.sequenceId = snapshot.sequenceId;
    m.transactionId = QStringLiteral("ws-wallet-updated-%1-%2-%3")
                          .arg(snapshot.sequenceId.value_or(now.toMSecsSinceEpoch()))
                          .arg(snapshot.profileId)
                          .arg(reason);
    m.amount = amount;
    // The reason, not the sign of the difference, sets the direction. The other profile stays 0,
    // so perspectiveOf matches this message for the snapshot's profile alone.
    if (reason == u"credit_received") {
        m.toProfileId = snapshot.profileId;
        m.toBalanceAfter = balance;
        m.txnType = QStringLiteral("CREDIT");
        m.isDebit = false;
    } else {
        m.fromProfileId = snapshot.profileId;
        m.fromBalanceAfter = balance;
        m.txnType = QStringLiteral("DEBIT");
        m.isDebit = true;
    }
    return m;
}

std::optional<CreditHistory> WsWalletCreditPayloadMapper::toCreditHistory(const WalletCreditStreamMessage& message,
                                                                          qint64 profileId, const QString& userName,
                                                                          const QDateTime& now) {
    // A profile on neither side gets no row.
    const std::optional<WalletPerspective> view = perspectiveOf(message, profileId);
    if (!view)
        return std::nullopt;
    CreditHistory row;
    row.id = walletRowId(message, view->isCredit);
    row.userName = userName;
    row.time = now;
    row.timeLabel = walletTimeLabel(now);
    row.type = view->isCredit ? QStringLiteral("Credit") : QStringLiteral("Debit");
    // Signed here, unlike in toUserCreditTransaction: a debit of 250 is shown as -250.
    row.amount = view->isCredit ? view->amount : -view->amount;
    row.balance = view->balanceAfter;
    row.comment = message.comment;
    return row;
}

// Has no viewing profile, so isDebit picks the side: each transfer gives one row, with the balance
// of the receiver for a credit or the sender for a debit. The user name is left unset.
std::optional<CreditHistory>
WsWalletCreditPayloadMapper::toUnfilteredCreditHistory(const WalletCreditStreamMessage& message, const QDateTime& now) {
    if (message.fromProfileId <= 0 && message.toProfileId <= 0)
        return std::nullopt;
    const bool isCredit = !message.isDebit;
    CreditHistory row;
    row.id = walletRowId(message, isCredit);
    row.time = now;
    row.timeLabel = walletTimeLabel(now);
    row.type = isCredit ? QStringLiteral("Credit") : QStringLiteral("Debit");
    row.amount = isCredit ? std::fabs(message.amount) : -std::fabs(message.amount);
    row.balance = isCredit ? message.toBalanceAfter : message.fromBalanceAfter;
    row.comment = message.comment;
    return row;
}

std::optional<StreamCreditTransaction>
WsWalletCreditPayloadMapper::toUserCreditTransaction(const WalletCreditStreamMessage& message, qint64 profileId,
                                                     const QDateTime& now) {
    const std::optional<WalletPerspective> view = perspectiveOf(message, profileId);
    if (!view)
        return std::nullopt;
    StreamCreditTransaction row;
    row.id = walletRowId(message, view->isCredit);
    row.dateTime = now;
    row.dateTimeLabel = walletTimeLabel(now);
    row.type = view->isCredit ? QStringLiteral("Credit") : QStringLiteral("Debit");
    // Stays positive for debits as well; the type text tells them apart.
    row.amount = view->amount;
    row.balance = view->balanceAfter;
    row.comment = message.comment;
    row.creditBook = WalletCreditBook::normalize(message.txnType);
    return row;
}

QString WalletCreditBook::normalize(const QString& txnType) {
    // The match is on the whole trimmed, upper-cased text, so a plain "EQUITY" or an empty type
    // falls to FUTURES.
    const QString type = txnType.trimmed().toUpper();
    if (type == u"EQUITY_CREDIT_TRANSFER" || type == u"EQUITY_CREDIT_WITHDRAW")
        return QStringLiteral("EQUITY");
    return QStringLiteral("FUTURES");
}

// Accepts just one shape, a non-empty "data" object with a positive whole profile_id. Unlike the
// credit reader it searches no other envelopes and parses no JSON text. The remaining fields are
// optional and are kept as texts.
std::optional<WalletUpdatedStreamMessage> WsWalletUpdatedPayloadMapper::fromEventMap(const QJsonObject& event,
                                                                                     std::optional<qint64> sequenceId) {
    const QJsonValue dataValue = event.value(QLatin1String("data"));
    if (!dataValue.isObject() || dataValue.toObject().isEmpty())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    const qint64 profileId = streamjson::strictWholeOf(data.value(QLatin1String("profile_id"))).value_or(0);
    if (profileId <= 0)
        return std::nullopt;
    WalletUpdatedStreamMessage m;
    m.sequenceId = sequenceId;
    m.profileId = profileId;
    m.creditBalance = snapshotText(data, "credit_balance");
    m.equity = snapshotText(data, "equity");
    m.binaryPnl = snapshotText(data, "binary_pnl");
    m.usedMargin = snapshotText(data, "used_margin");
    m.freeMargin = snapshotText(data, "free_margin");
    m.marginPool = snapshotText(data, "margin_pool");
    m.realizedPnlPeriod = snapshotText(data, "realized_pnl_period");
    m.releasedPnl = snapshotText(data, "released_pnl");
    m.brokeragePeriod = snapshotText(data, "brokerage_period");
    m.brokerage = snapshotText(data, "brokerage");
    m.equityRealizedPnl = snapshotText(data, "equity_realized_pnl");
    m.equityBrokerage = snapshotText(data, "equity_brokerage");
    m.reason = snapshotText(data, "reason");
    return m;
}

PositionSummary WsWalletUpdatedPayloadMapper::applyToSummary(const PositionSummary& summary,
                                                             const WalletUpdatedStreamMessage& snapshot) {
    return positionSummaryWithWallet(summary, snapshot);
}

} // namespace brakenvale
