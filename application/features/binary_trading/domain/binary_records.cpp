#include "features/binary_trading/domain/binary_records.h"
#include "features/binary_trading/domain/binary_json.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>

#include <QLocale>

#include <cmath>
#include <limits>

namespace brakenvale::binary {

namespace {

using json::firstOf;
using json::present;
using json::textOf;

std::optional<QDateTime> readTime(const QJsonValue& value) {
    if (!present(value))
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

std::optional<qint64> epochOf(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid())
        return std::nullopt;
    return time->toMSecsSinceEpoch();
}

// One candidate of the normaliser: a key of the map, or of its nested "user"/"parent" object.
struct Candidate {
    const char* nested = nullptr;
    const char* key = nullptr;
};

QJsonValue candidateValue(const QJsonObject& map, const Candidate& candidate) {
    if (!candidate.nested)
        return map.value(QLatin1String(candidate.key));
    const QJsonValue inner = map.value(QLatin1String(candidate.nested));
    return inner.isObject() ? inner.toObject().value(QLatin1String(candidate.key)) : QJsonValue();
}

QJsonValue firstPresent(const QJsonObject& map, std::initializer_list<Candidate> candidates) {
    for (const Candidate& c : candidates) {
        const QJsonValue value = candidateValue(map, c);
        if (present(value))
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

std::optional<QString> firstText(const QJsonObject& map, std::initializer_list<Candidate> candidates) {
    for (const Candidate& c : candidates) {
        const QString text = textOf(candidateValue(map, c));
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

QString formatPctPart(double value) {
    if (value == std::trunc(value))
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

} // namespace

qint64 parseBinaryInt(const QJsonValue& value, qint64 fallback) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(fallback);
    if (!value.isString())
        return fallback;
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

double parseBinaryDouble(const QJsonValue& value) {
    return parseBinaryDoubleOrNull(value).value_or(0);
}

std::optional<double> parseBinaryDoubleOrNull(const QJsonValue& value) {
    return realFromJson(value);
}

bool parseBinaryBool(const QJsonValue& value, bool fallback) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = textOf(value).toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

QString formatBinarySymbolTitle(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    if (dot <= 0 || dot == trimmed.size() - 1)
        return trimmed;
    const QStringView tail = QStringView(trimmed).mid(dot + 1);
    if (tail.size() > 2)
        return trimmed;
    for (QChar c : tail) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return trimmed;
    }
    return trimmed.left(dot);
}

QString BinaryTrade::statusKey() const {
    return status.trimmed().toUpper();
}

namespace {

// The status against upper-case keys, trimmed and in any case, without building a text.
bool statusIn(const QString& status, std::initializer_list<QLatin1StringView> keys) {
    const QStringView key = QStringView(status).trimmed();
    for (QLatin1StringView candidate : keys) {
        if (key.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool BinaryTrade::isOpen() const {
    return statusIn(status, {QLatin1StringView("OPEN"), QLatin1StringView("PENDING"), QLatin1StringView("ACTIVE")});
}

bool BinaryTrade::isWin() const {
    if (statusIn(status, {QLatin1StringView("WIN"), QLatin1StringView("WON"), QLatin1StringView("PROFIT")}))
        return true;
    return statusIn(status, {QLatin1StringView("SETTLED"), QLatin1StringView("CLOSED")}) && profit.value_or(0) > 0;
}

bool BinaryTrade::isDraw() const {
    return statusIn(status, {QLatin1StringView("DRAW"), QLatin1StringView("TIE"), QLatin1StringView("EQUAL")});
}

bool BinaryTrade::isLoss() const {
    if (statusIn(status, {QLatin1StringView("LOSS"), QLatin1StringView("LOST"), QLatin1StringView("LOSE")}))
        return true;
    if (!statusIn(status, {QLatin1StringView("SETTLED"), QLatin1StringView("CLOSED"), QLatin1StringView("EXPIRED")}))
        return false;
    return !isWin() && !isDraw() && profit.value_or(0) <= 0;
}

bool BinaryTrade::isUp() const {
    return direction.trimmed().toUpper() == u"UP";
}

std::optional<qint64> BinaryTrade::chartStartEpochMs() const {
    if (std::optional<qint64> start = epochOf(entryTime))
        return start;
    return epochOf(createdAt);
}

std::optional<QDateTime> BinaryTrade::chartEndTime() const {
    if (expiryTime && expiryTime->isValid())
        return expiryTime;
    const std::optional<QDateTime> start = entryTime ? entryTime : createdAt;
    if (start && start->isValid() && timeframeDurationSeconds > 0)
        return start->addSecs(timeframeDurationSeconds);
    return std::nullopt;
}

std::optional<qint64> BinaryTrade::chartEndEpochMs() const {
    return epochOf(chartEndTime());
}

std::optional<qint64> BinaryTrade::chartResultEpochMs() const {
    if (std::optional<qint64> end = chartEndEpochMs())
        return end;
    return epochOf(settledAt);
}

bool BinaryTrade::hasChartResultAnchor() const {
    if (!isSettled())
        return false;
    const std::optional<double> anchor = exitPrice ? exitPrice : entryPrice;
    const std::optional<qint64> at = chartResultEpochMs();
    return anchor && *anchor > 0 && at && *at > 0;
}

double BinaryTrade::chartResultAmount() const {
    if (!isWin())
        return 0;
    if (profit)
        return *profit;
    if (settlementAmount) {
        const double difference = *settlementAmount - amount;
        return difference > 0 ? difference : *settlementAmount;
    }
    return amount * payoutPercent / 100;
}

double BinaryTrade::realizedPnl() const {
    if (isOpen() || isDraw())
        return 0;
    if (profit)
        return *profit;
    if (isWin())
        return settlementAmount ? *settlementAmount - amount : amount * payoutPercent / 100;
    if (isLoss())
        return -amount;
    return 0;
}

std::chrono::milliseconds BinaryTrade::remainingAt(const QDateTime& now) const {
    const std::optional<qint64> end = chartEndEpochMs();
    if (!end)
        return std::chrono::milliseconds(0);
    const qint64 left = *end - now.toMSecsSinceEpoch();
    return std::chrono::milliseconds(left > 0 ? left : 0);
}

double BinaryTrade::liveExpectedPnl(double markPrice) const {
    if (!entryPrice || *entryPrice <= 0 || markPrice <= 0)
        return 0;
    if (std::fabs(markPrice - *entryPrice) <= 1e-8)
        return 0;
    const bool wins = isUp() ? markPrice > *entryPrice : markPrice < *entryPrice;
    return wins ? amount * payoutPercent / 100 : -amount;
}

BinaryTrade BinaryTrade::withChartResultAnchorFallback(const QDateTime& now) const {
    if (!isSettled() || hasChartResultAnchor())
        return *this;
    QDateTime end = now;
    if (std::optional<QDateTime> chartEnd = chartEndTime())
        end = *chartEnd;
    else if (settledAt)
        end = *settledAt;
    BinaryTradeChanges changes;
    changes.entryPrice = entryPrice && *entryPrice > 0 ? entryPrice : (exitPrice ? exitPrice : entryPrice);
    changes.exitPrice = exitPrice ? exitPrice : entryPrice;
    changes.entryTime = entryTime ? *entryTime : (createdAt ? *createdAt : end);
    changes.expiryTime = expiryTime ? *expiryTime : end;
    changes.settledAt = settledAt ? *settledAt : now;
    changes.createdAt = createdAt ? *createdAt : (entryTime ? *entryTime : now);
    return copyWith(*this, changes);
}

BinaryTrade copyWith(const BinaryTrade& trade, const BinaryTradeChanges& c) {
    BinaryTrade out = trade;
    if (c.amount)
        out.amount = *c.amount;
    if (c.assetSymbol)
        out.assetSymbol = *c.assetSymbol;
    if (c.createdAt)
        out.createdAt = c.createdAt;
    if (c.entryPrice)
        out.entryPrice = c.entryPrice;
    if (c.entryTime)
        out.entryTime = c.entryTime;
    if (c.exitPrice)
        out.exitPrice = c.exitPrice;
    if (c.expiryTime)
        out.expiryTime = c.expiryTime;
    if (c.payoutPercent)
        out.payoutPercent = *c.payoutPercent;
    if (c.priceSymbol)
        out.priceSymbol = *c.priceSymbol;
    if (c.settledAt)
        out.settledAt = c.settledAt;
    if (c.symbolId)
        out.symbolId = *c.symbolId;
    if (c.timeframeDurationSeconds)
        out.timeframeDurationSeconds = *c.timeframeDurationSeconds;
    return out;
}

QJsonObject normalizeBinaryTradeJson(const QJsonObject& map) {
    QJsonObject out;
    out.insert(QStringLiteral("id"), firstPresent(map, {{nullptr, "id"}, {nullptr, "trade_id"}, {nullptr, "tradeId"}}));
    out.insert(QStringLiteral("symbol_id"), firstPresent(map, {{nullptr, "symbol_id"}, {nullptr, "symbolId"}}));
    out.insert(QStringLiteral("asset_symbol"), firstText(map, {{nullptr, "asset_symbol"},
                                                               {nullptr, "assetSymbol"},
                                                               {nullptr, "symbol"},
                                                               {nullptr, "price_symbol"},
                                                               {nullptr, "priceSymbol"}})
                                                   .value_or(QString()));
    out.insert(QStringLiteral("price_symbol"), firstText(map, {{nullptr, "price_symbol"},
                                                               {nullptr, "priceSymbol"},
                                                               {nullptr, "asset_symbol"},
                                                               {nullptr, "assetSymbol"},
                                                               {nullptr, "symbol"}})
                                                   .value_or(QString()));
    out.insert(QStringLiteral("direction"), firstPresent(map, {{nullptr, "direction"}, {nullptr, "side"}}));
    out.insert(QStringLiteral("amount"),
               firstPresent(map, {{nullptr, "amount"}, {nullptr, "stake"}, {nullptr, "investment"}}));
    out.insert(QStringLiteral("payout_percent"),
               firstPresent(map, {{nullptr, "payout_percent"}, {nullptr, "payoutPercent"}, {nullptr, "payout"}}));
    out.insert(QStringLiteral("entry_price"), firstPresent(map, {{nullptr, "entry_price"}, {nullptr, "entryPrice"}}));
    out.insert(QStringLiteral("exit_price"), firstPresent(map, {{nullptr, "exit_price"}, {nullptr, "exitPrice"}}));
    out.insert(QStringLiteral("profit"), firstPresent(map, {{nullptr, "profit"}, {nullptr, "pnl"}, {nullptr, "pl"}}));
    out.insert(QStringLiteral("settlement_amount"),
               firstPresent(map, {{nullptr, "settlement_amount"}, {nullptr, "settlementAmount"}}));
    out.insert(QStringLiteral("status"), map.value(QLatin1String("status")).isUndefined()
                                             ? QJsonValue(QJsonValue::Null)
                                             : map.value(QLatin1String("status")));
    out.insert(QStringLiteral("entry_time"), firstPresent(map, {{nullptr, "entry_time"}, {nullptr, "entryTime"}}));
    out.insert(QStringLiteral("expiry_time"), firstPresent(map, {{nullptr, "expiry_time"}, {nullptr, "expiryTime"}}));
    out.insert(QStringLiteral("created_at"), firstPresent(map, {{nullptr, "created_at"}, {nullptr, "createdAt"}}));
    out.insert(QStringLiteral("settled_at"), firstPresent(map, {{nullptr, "settled_at"}, {nullptr, "settledAt"}}));
    out.insert(QStringLiteral("timeframe_id"),
               firstPresent(map, {{nullptr, "timeframe_id"}, {nullptr, "timeframeId"}}));
    out.insert(QStringLiteral("timeframe_duration_seconds"), firstPresent(map, {{nullptr, "timeframe_duration_seconds"},
                                                                                {nullptr, "timeframeDurationSeconds"},
                                                                                {nullptr, "duration_seconds"},
                                                                                {nullptr, "durationSeconds"}}));
    const std::optional<QString> username = firstText(map, {{nullptr, "username"},
                                                            {nullptr, "user_name"},
                                                            {nullptr, "userName"},
                                                            {"user", "username"},
                                                            {"user", "user_name"}});
    out.insert(QStringLiteral("username"), username ? QJsonValue(*username) : QJsonValue(QJsonValue::Null));
    const std::optional<QString> parent = firstText(map, {{nullptr, "parent_username"},
                                                          {nullptr, "parentUsername"},
                                                          {nullptr, "parent_name"},
                                                          {nullptr, "parentName"},
                                                          {nullptr, "parent_user"},
                                                          {nullptr, "parentUser"},
                                                          {nullptr, "upline"},
                                                          {"user", "parent_username"},
                                                          {"user", "parentUsername"},
                                                          {"parent", "username"},
                                                          {"parent", "user_name"}});
    out.insert(QStringLiteral("parent_username"), parent ? QJsonValue(*parent) : QJsonValue(QJsonValue::Null));
    out.insert(
        QStringLiteral("profile_id"),
        firstPresent(map, {{nullptr, "profile_id"}, {nullptr, "profileId"}, {"user", "profile_id"}, {"user", "id"}}));
    return out;
}

BinaryTradeModel BinaryTradeModel::fromJson(const QJsonObject& raw) {
    const QJsonObject m = normalizeBinaryTradeJson(raw);
    auto v = [&m](const char* key) { return m.value(QLatin1String(key)); };
    BinaryTrade t;
    t.id = parseBinaryInt(v("id"));
    t.symbolId = parseBinaryInt(v("symbol_id"));
    t.timeframeId = parseBinaryInt(v("timeframe_id"));
    t.timeframeDurationSeconds = parseBinaryInt(v("timeframe_duration_seconds"));
    const qint64 profile = parseBinaryInt(v("profile_id"), -1);
    if (profile >= 1)
        t.profileId = profile;
    t.assetSymbol = textOf(v("asset_symbol"));
    t.priceSymbol = textOf(v("price_symbol"));
    t.direction = textOf(v("direction"));
    t.status = textOf(v("status"));
    t.username = textOf(v("username"));
    t.parentUsername = textOf(v("parent_username"));
    t.amount = parseBinaryDouble(v("amount"));
    t.payoutPercent = parseBinaryDouble(v("payout_percent"));
    t.entryPrice = parseBinaryDoubleOrNull(v("entry_price"));
    t.exitPrice = parseBinaryDoubleOrNull(v("exit_price"));
    t.profit = parseBinaryDoubleOrNull(v("profit"));
    t.settlementAmount = parseBinaryDoubleOrNull(v("settlement_amount"));
    t.entryTime = readTime(v("entry_time"));
    t.expiryTime = readTime(v("expiry_time"));
    t.createdAt = readTime(v("created_at"));
    t.settledAt = readTime(v("settled_at"));
    return BinaryTradeModel{t};
}

QString BinarySymbol::displayTitle() const {
    const QString trimmed = title.trimmed();
    return formatBinarySymbolTitle(trimmed.isEmpty() ? symbol : trimmed);
}

BinaryTimeframeModel BinaryTimeframeModel::fromJson(const QJsonObject& m) {
    BinaryTimeframe t;
    t.id = parseBinaryInt(m.value(QLatin1String("id")));
    t.durationSeconds = parseBinaryInt(m.value(QLatin1String("duration_seconds")));
    t.displayOrder = parseBinaryInt(m.value(QLatin1String("display_order")));
    t.label = textOf(m.value(QLatin1String("label")));
    t.enabled = parseBinaryBool(m.value(QLatin1String("enabled")), true);
    t.minStake = parseBinaryDouble(m.value(QLatin1String("min_stake")));
    t.maxStake = parseBinaryDouble(m.value(QLatin1String("max_stake")));
    t.payoutPercent = parseBinaryDouble(m.value(QLatin1String("payout_percent")));
    return BinaryTimeframeModel{t};
}

BinaryPagedPayload BinaryPagedPayload::fromDataMap(const QJsonObject& data) {
    BinaryPagedPayload out;
    const QJsonValue records = data.value(QLatin1String("records"));
    if (records.isArray()) {
        for (const QJsonValue& item : records.toArray()) {
            if (item.isObject())
                out.records.append(item.toObject());
        }
    }
    const qint64 count = out.records.size();
    out.pageNumber = parseBinaryInt(data.value(QLatin1String("pageNumber")), 1);
    out.pageSize = parseBinaryInt(data.value(QLatin1String("pageSize")), 20);
    QJsonValue total;
    for (const char* key : {"totalRecordCount", "total_record_count", "totalRecords", "total_records"}) {
        total = data.value(QLatin1String(key));
        if (present(total))
            break;
    }
    out.totalRecords = parseBinaryInt(total, count);
    if (std::optional<bool> flag = pagedHasNextFromApi(data))
        out.hasNextPage = *flag;
    else
        // The rows before this page and on it, wide enough that no page fields a reply sends
        // overflow it.
        out.hasNextPage = __extension__ __int128(out.pageSize) * (__extension__ __int128(out.pageNumber) - 1) + count <
                          out.totalRecords;
    return out;
}

std::optional<QString> BinaryTradeLiveProgress::livePctSummary() const {
    if (!winningPct && !losingPct)
        return std::nullopt;
    if (winningPct && losingPct)
        return QStringLiteral("W %1% / L %2%").arg(formatPctPart(*winningPct), formatPctPart(*losingPct));
    if (winningPct)
        return QStringLiteral("W %1%").arg(formatPctPart(*winningPct));
    return QStringLiteral("L %1%").arg(formatPctPart(*losingPct));
}

QStringList BinaryTradeWindowBucket::symbolNames() const {
    QStringList out;
    for (const BinaryTradeTarget& target : targets)
        out.append(formatBinarySymbolTitle(target.symbol));
    return out;
}

std::optional<BinaryTradeWindowBucket> BinaryTradeSymbolWindowPct::bucketFor(const QString& window) const {
    if (buckets.isEmpty())
        return std::nullopt;
    const QString key = window.trimmed().toLower();
    for (const BinaryTradeWindowBucket& bucket : buckets) {
        if (bucket.window == key || bucket.window.isEmpty())
            return bucket;
    }
    return buckets.first();
}

const QStringList& binaryWindowKeys() {
    static const QStringList keys{QStringLiteral("1m"),  QStringLiteral("2m"),  QStringLiteral("5m"),
                                  QStringLiteral("10m"), QStringLiteral("15m"), QStringLiteral("30m")};
    return keys;
}

std::optional<BinaryTradeWindowBucket> BinaryTradeWindowPct::bucketFor(const QString& window) const {
    const QString key = window.trimmed().toLower();
    for (const BinaryTradeWindowBucket& bucket : buckets) {
        if (bucket.window == key)
            return bucket;
    }
    return std::nullopt;
}

BinaryTradeWindowBucket BinaryTradeWindowPct::bucketOrEmpty(const QString& window) const {
    if (std::optional<BinaryTradeWindowBucket> bucket = bucketFor(window))
        return *bucket;
    return BinaryTradeWindowBucket::empty(window.trimmed().toLower());
}

std::optional<QString> GetBinaryTradesParams::normalized(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace brakenvale::binary
