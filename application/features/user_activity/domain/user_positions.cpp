/*
 * Builds the rows of the positions tab, folds live updates into them, and reads the reply to a
 * trade import. A server record or a net position becomes a row keyed by an integer id; the merge
 * finds rows by that id alone, so both mappers must give one position the same id. The import part
 * gathers the reply's row lists into one list without duplicates, sorts it by outcome, and then
 * fills in counts the summary left at zero. These functions hold no state and return new values,
 * leaving their inputs untouched.
 */
#include "features/user_activity/domain/user_positions.h"

#include "core/utils/checked_number.h"
#include "features/orders/domain/book_json.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

using bookjson::amountOf;

// A JSON number goes through the checked conversion and any other type through the shared integer
// reader; both fall back to 0, so a count or id that can't be read looks the same as one that is
// zero.
qint64 importWholeNumber(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    return bookjson::integerOf(value, 0);
}

QString importText(const QJsonValue& value) {
    return bookjson::textOf(value);
}

// The sort rank of a row. The failed test must come first because an error text alone makes a row
// failed: status "SUCCESS" with an error ranks 0, not 2.
int importRowClass(const TradeImportRowResult& row) {
    if (row.isFailed())
        return 0;
    if (row.isSkipped())
        return 1;
    if (row.isImported())
        return 2;
    return 3;
}

} // namespace

UserPosition PositionToUserPositionMapper::fromPositionRecord(const PositionRecord& record) {
    UserPosition row;
    row.id = record.id;
    row.net = PositionToNetPositionMapper::fromPositionRecord(record);
    NetPosition& net = row.net;
    // One filled text is enough to overwrite all three quantities, which keeps them from the same
    // source. When all three are blank, the quantities set by the net position mapper stay.
    if (!record.totalBuyQty.trimmed().isEmpty() || !record.totalSellQty.trimmed().isEmpty() ||
        !record.netQuantity.trimmed().isEmpty()) {
        net.buyQty = amountOf(record.totalBuyQty);
        net.sellQty = amountOf(record.totalSellQty);
        net.netQty = amountOf(record.netQuantity);
    }
    net.realizedPnl = amountOf(record.realizedPnl);
    net.brokerage = amountOf(record.brokerageRealized);
    // The row stands for a single position, so the ids, tree flags, user names and sharing figures
    // of a summary node are emptied.
    net.symbolId.reset();
    net.profileId.reset();
    net.canDrill = false;
    net.hasChildren = false;
    net.nodeType.clear();
    net.userName.clear();
    net.pUser.clear();
    net.userCount = 0;
    net.ourPercentage = net.ourPnl = net.ourBrk = 0;
    net.status = QStringLiteral("OPEN");
    row.marginUsed = amountOf(record.marginUsed);
    return row;
}

UserPosition PositionToUserPositionMapper::fromNetPosition(const NetPosition& position) {
    UserPosition row;
    bool read = false;
    const qint64 id = position.id.trimmed().toLongLong(&read);
    // An id text that reads as a number wins, even "0"; otherwise the symbol id, then the profile
    // id, then 0. Rows that end at 0 share one key and would replace each other in the merge.
    row.id = read ? id : position.symbolId ? *position.symbolId : position.profileId ? *position.profileId : 0;
    row.net = position;
    row.net.exchange = position.exchange.trimmed();
    row.net.symbol = position.symbol.trimmed();
    return row;
}

NetPosition PositionToUserPositionMapper::toNetPosition(const UserPosition& row) {
    NetPosition net = row.net;
    // Writing the id as plain digits lets fromNetPosition read the same id back.
    net.id = QString::number(row.id);
    net.ourPercentage = net.ourPnl = net.ourBrk = 0;
    net.days = 0;
    // Stamped at the time of the call, so converting the same row twice gives different times.
    net.lastUpdated = QDateTime::currentDateTime();
    net.status = QStringLiteral("OPEN");
    return net;
}

QList<UserPosition> mergeUserPositionWsUpdate(const QList<UserPosition>& rows, const UserPosition& row, bool remove) {
    if (remove) {
        QList<UserPosition> kept;
        kept.reserve(rows.size());
        for (const UserPosition& held : rows) {
            if (held.id != row.id)
                kept.append(held);
        }
        return kept;
    }
    // The search runs on `rows`, not on the copy, so the position found is carried over as an
    // index and `found` stays valid while `merged` changes.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const UserPosition& held) { return held.id == row.id; });
    QList<UserPosition> merged = rows;
    if (found == rows.end()) {
        merged.prepend(row);
        return merged;
    }
    UserPosition placed = row;
    const QList<ProfitAndLossOpenPosition>& oldLegs = found->net.openPositions;
    const QList<ProfitAndLossOpenPosition>& newLegs = row.net.openPositions;
    // Only the legs are carried over; every other field comes from the incoming row. If the held
    // leg has a spread of 0.5 and the incoming first leg has 0, the held legs stay as a whole.
    if (!oldLegs.isEmpty() && (newLegs.isEmpty() || newLegs.first().spreadPct == 0))
        placed.net.openPositions = oldLegs;
    merged[std::distance(rows.begin(), found)] = placed;
    return merged;
}

// Any non-blank error text counts as a failure, whatever the status says.
bool TradeImportRowResult::isFailed() const {
    const QString s = status.trimmed().toUpper();
    return s == u"FAILED" || s == u"ERROR" || !error.trimmed().isEmpty();
}
bool TradeImportRowResult::isSkipped() const {
    return status.trimmed().toUpper() == u"SKIPPED";
}
bool TradeImportRowResult::isImported() const {
    const QString s = status.trimmed().toUpper();
    return s == u"IMPORTED" || s == u"SUCCESS";
}

QList<TradeImportRowResult> TradeImportResult::errors() const {
    QList<TradeImportRowResult> failed;
    for (const TradeImportRowResult& row : rows) {
        if (row.isFailed())
            failed.append(row);
    }
    return failed;
}

bool TradeImportResult::hasFailures() const {
    // Either source suffices: the count may be set without rows, and a row may have failed while
    // the count is 0.
    return failedCount > 0 || std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.isFailed(); });
}

QString TradeImportResult::summaryLine() const {
    QString line =
        QStringLiteral("Imported: %1 | Failed: %2 | Skipped: %3").arg(importedCount).arg(failedCount).arg(skippedCount);
    if (totalCount > 0)
        line += QStringLiteral(" | Total: %1").arg(totalCount);
    return line;
}

TradeImportResult TradeImportResult::fromReply(const QJsonObject& root) {
    TradeImportResult result;
    const QString message = importText(root.value(u"message")).trimmed();
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject()) {
        result.message = message.isEmpty() ? QStringLiteral("Trades imported successfully.") : message;
        return result;
    }
    const QJsonObject data = dataValue.toObject();
    const QJsonObject summary = data.value(u"summary").toObject();

    QList<TradeImportRowResult> rows;
    QHash<QString, qsizetype> byKey;
    // Appends one list of the reply to `rows`. The default status applies only to elements without
    // one of their own; a missing list or an element that isn't an object is passed over.
    const auto gather = [&](const char* list, const QString& defaultStatus) {
        const QJsonValue value = data.value(QLatin1String(list));
        if (!value.isArray())
            return;
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject map = element.toObject();
            TradeImportRowResult row;
            const QJsonValue status = map.value(u"status");
            row.status = (bookjson::isPresent(status) ? importText(status) : defaultStatus).trimmed();
            row.rowNumber = importWholeNumber(map.value(u"row_number"));
            row.orderId = importWholeNumber(map.value(u"order_id"));
            row.executionId = importWholeNumber(map.value(u"execution_id"));
            row.symbol = importText(map.value(u"symbol"));
            row.error = importText(map.value(u"error"));
            // The same row may appear in two lists: row 4 marked "FAILED" in "results" and again
            // in "errors" without a status gives one key. Symbol and status go into a single arg
            // call so that a "%3" inside the symbol isn't replaced.
            const QString key = QStringLiteral("%1|%2|%3").arg(row.rowNumber).arg(row.symbol, row.status);
            const auto known = byKey.constFind(key);
            if (known == byKey.constEnd()) {
                byKey.insert(key, rows.size());
                rows.append(row);
            } else if (rows[*known].error.trimmed().isEmpty() && !row.error.trimmed().isEmpty()) {
                // The later copy takes the slot only when it brings the error text the first one
                // lacked.
                rows[*known] = row;
            }
        }
    };
    // "results" goes first, so its copy of a row is kept unless a later list adds an error.
    gather("results", QString());
    gather("errors", QStringLiteral("FAILED"));
    gather("skipped", QStringLiteral("SKIPPED"));
    std::stable_sort(rows.begin(), rows.end(), [](const TradeImportRowResult& a, const TradeImportRowResult& b) {
        const int ca = importRowClass(a);
        const int cb = importRowClass(b);
        if (ca != cb)
            return ca < cb;
        if (a.rowNumber != b.rowNumber)
            return a.rowNumber < b.rowNumber;
        return a.symbol < b.symbol;
    });

    result.importedCount = importWholeNumber(summary.value(u"imported"));
    result.failedCount = importWholeNumber(summary.value(u"failed"));
    result.skippedCount = importWholeNumber(summary.value(u"skipped"));
    result.totalCount = importWholeNumber(summary.value(u"total"));
    const auto count = [&](auto test) { return static_cast<qint64>(std::count_if(rows.begin(), rows.end(), test)); };
    const qint64 failedRows = count([](const auto& row) { return row.isFailed(); });
    // The rows are counted only when all three summary counts are 0; a partly filled summary is
    // kept as it stands.
    if (!rows.isEmpty() && result.importedCount == 0 && result.failedCount == 0 && result.skippedCount == 0) {
        result.importedCount = count([](const auto& row) { return row.isImported(); });
        result.failedCount = failedRows;
        result.skippedCount = count([](const auto& row) { return row.isSkipped(); });
    }
    if (result.totalCount < 1 && !rows.isEmpty())
        result.totalCount = rows.size();
    // With a summary of 3 imported and 0 failed but one failed row, the block above is skipped and
    // this raises the failed count to 1.
    if (result.failedCount < 1 && failedRows > result.failedCount)
        result.failedCount = failedRows;
    result.rows = rows;
    result.message = message.isEmpty() ? QStringLiteral("Trade import processed.") : message;
    return result;
}

} // namespace brakenvale
