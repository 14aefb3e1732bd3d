/*
 * Turns the JSON of alerts, trades and clients into plain values and formats their fields for
 * display. The surveillance_json functions are the base: they accept a value of any JSON type and
 * give a default when it does not fit, so one bad field does not cost the whole record. A page
 * reads its alerts, and an alert its clients and trades, through jsonObjectList. The label methods
 * compute from stored fields and change nothing. The stream reader and the reply readers use the
 * same functions, so a changed rule here reaches them as well.
 */
#include "features/surveillance/domain/surveillance_alert.h"

#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace brakenvale::surveillance {

namespace surveillance_json {

qint64 whole(const QJsonValue& value, qint64 fallback) {
    if (value.isDouble()) {
        // The JSON reader keeps 17.0 as the integer 17; a real with a fraction is no whole number.
        const double d = value.toDouble();
        // The bound lies just under 2^53 (9007199254740992), up to which a double holds whole
        // numbers exactly. 17 gives 17, while 17.5 and 9.1e15 give the fallback; the comparison is
        // also false for NaN.
        return std::fabs(d) < 9.0e15 ? checkedExactWholeNumber(d).value_or(fallback) : fallback;
    }
    if (value.isNull() || value.isUndefined())
        return fallback;
    bool ok = false;
    // Ids may arrive as text: "42" gives 42, while "4.2", "abc" and a value past 64 bits give the
    // fallback.
    const qint64 parsed = jsonScalarText(value).toLongLong(&ok);
    return ok ? parsed : fallback;
}

// Keeps "not given" apart from 0. A value that is present but unreadable still gives 0, not
// nullopt.
std::optional<qint64> wholeOrNone(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return whole(value, 0);
}

// Cuts a fraction instead of refusing it: 12.9 gives 12, where whole() would give its fallback.
// This holds for JSON numbers only; the text "12.9" gives 0.
qint64 truncatedWhole(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).toLongLong(&ok);
    return ok ? parsed : 0;
}

double real(const QJsonValue& value) {
    return lenientRealFromJson(value);
}

QString text(const QJsonValue& value) {
    return jsonScalarText(value);
}

std::optional<QDateTime> date(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString raw = jsonScalarText(value).trimmed();
    if (raw.isEmpty())
        return std::nullopt;
    // The form with milliseconds is tried first, the plain ISO form if that fails. Text matching
    // neither gives no date instead of an invalid one.
    QDateTime parsed = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(raw, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Dates are handed on in local time: 10:00 sent as UTC becomes 15:30 on a machine at
    // UTC+05:30. Text without an offset is already taken as local.
    return parsed.toLocalTime();
}

bool flag(const QJsonValue& value) {
    // A real JSON true is required; 1 and "true" both read as false.
    return value.isBool() && value.toBool();
}

} // namespace surveillance_json

namespace {

using namespace surveillance_json;

// Passes no digit count, so the labels built on this follow the default of realToFixed.
QString twoDecimals(double value) {
    return realToFixed(value);
}

QString upperWithBlanks(const QString& value, QChar replacement) {
    // Tests for empty, not blank: a text of spaces is passed on as spaces, not shown as "-".
    if (value.isEmpty())
        return QStringLiteral("-");
    // "same_side" becomes "SAME SIDE" with a blank as the replacement and "SAME+SIDE" with a plus.
    return value.toUpper().replace(u'_', replacement);
}

} // namespace

QString surveillanceTrimNum(double value) {
    // The range test guards the cast, since converting a double too large for qint64 is undefined.
    // 5.0 gives "5" without a decimal point.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    // The shortest text that reads back as the same double: 2.5 gives "2.5" and 0.1 gives "0.1",
    // without trailing digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

SurveillanceClient SurveillanceClient::fromJson(const QJsonObject& json) {
    SurveillanceClient c;
    c.parentProfileId = whole(json.value(QLatin1String("parentProfileId")));
    c.parentUsername = text(json.value(QLatin1String("parentUsername")));
    c.profileId = whole(json.value(QLatin1String("profileId")));
    c.username = text(json.value(QLatin1String("username")));
    return c;
}

SurveillanceTrade SurveillanceTrade::fromJson(const QJsonObject& json) {
    const auto at = [&json](const char* key) { return json.value(QLatin1String(key)); };
    SurveillanceTrade t;
    t.id = whole(at("id"));
    t.executionId = whole(at("executionId"));
    t.orderId = whole(at("orderId"));
    t.profileId = whole(at("profileId"));
    t.username = text(at("username"));
    t.parentProfileId = whole(at("parentProfileId"));
    t.parentUsername = text(at("parentUsername"));
    t.exchangeName = text(at("exchangeName"));
    t.symbolName = text(at("symbolName"));
    t.symbolTitle = text(at("symbolTitle"));
    t.side = text(at("side"));
    // Quantity, price, lot size and profit stay text, so this reader does no arithmetic on them
    // and does not turn them into double.
    t.quantity = text(at("quantity"));
    t.price = text(at("price"));
    t.lotSize = text(at("lotSize"));
    t.ipAddress = text(at("ipAddress"));
    t.deviceId = text(at("deviceId"));
    t.pnl = text(at("pnl"));
    t.netPnl = text(at("netPnl"));
    t.comment = text(at("comment"));
    t.executionAt = date(at("executionAt"));
    t.isReversed = flag(at("isReversed"));
    return t;
}

QString SurveillanceTrade::symbolLabel() const {
    // Each candidate is tested trimmed, so a title made of blanks gives way to the name.
    if (!symbolTitle.trimmed().isEmpty())
        return symbolTitle.trimmed();
    if (!symbolName.trimmed().isEmpty())
        return symbolName.trimmed();
    return QStringLiteral("-");
}

SurveillanceAlert SurveillanceAlert::fromJson(const QJsonObject& json) {
    const QJsonValue detailsValue = json.value(QLatin1String("details"));
    // A "details" that is missing or no object becomes an empty object, so the lookups below yield
    // defaults without further checks.
    const QJsonObject details = detailsValue.isObject() ? detailsValue.toObject() : QJsonObject();
    // `top` reads the alert's own keys and `d` those under "details". Swapping them compiles and
    // quietly gives defaults, so check the level when adding a field.
    const auto top = [&json](const char* key) { return json.value(QLatin1String(key)); };
    const auto d = [&details](const char* key) { return details.value(QLatin1String(key)); };

    SurveillanceAlert a;
    a.clients = jsonObjectList(top("clients"), &SurveillanceClient::fromJson);
    a.trades = jsonObjectList(top("trades"), &SurveillanceTrade::fromJson);
    a.id = whole(top("id"));
    a.alertType = text(top("alertType"));
    a.createdAt = date(top("createdAt"));
    a.ipAddress = text(d("ipAddress"));
    a.deviceId = text(d("deviceId"));
    a.clientCount = whole(d("clientCount"));
    a.buyClientCount = whole(d("buyClientCount"));
    a.sellClientCount = whole(d("sellClientCount"));
    a.timeFrameSeconds = whole(d("timeFrameSeconds"));
    a.matchKind = text(d("matchKind"));
    a.entryPrice = text(d("entryPrice"));
    a.exitPrice = text(d("exitPrice"));
    a.quantity = text(d("quantity"));
    a.lookbackSec = whole(d("lookbackSec"));
    a.side = text(d("side"));
    a.medianQty = real(d("medianQty"));
    a.minClients = whole(d("minClients"));
    a.pnlClientCount = whole(d("pnlClientCount"));
    const QJsonValue median = d("pnlMedian");
    // Assigned only when the key has a value; otherwise the field keeps its initial state, and a
    // median that was sent as 0 can be told from one not sent.
    if (!median.isNull() && !median.isUndefined())
        a.pnlMedian = real(median);
    a.pnlPattern = text(d("pnlPattern"));
    a.qtySimilarityPct = real(d("qtySimilarityPct"));
    a.buyMedianQty = real(d("buyMedianQty"));
    a.sellMedianQty = real(d("sellMedianQty"));
    a.buyCount = whole(d("buyCount"));
    a.sellCount = whole(d("sellCount"));
    a.closedPositions = whole(d("closedPositions"));
    a.tradeFrequencyLimit = whole(d("tradeFrequencyLimit"));
    a.source = text(d("source"));
    a.credit = real(d("credit"));
    a.usedMargin = real(d("usedMargin"));
    a.freeMargin = real(d("freeMargin"));
    a.blockedMargin = real(d("blockedMargin"));
    a.usagePct = real(d("usagePct"));
    a.cutoffPct = real(d("cutoffPct"));
    a.warnAtPct = real(d("warnAtPct"));
    a.freeRatio = real(d("freeRatio"));
    a.nearOffsetPct = real(d("nearOffsetPct"));
    a.masterId = whole(d("masterId"));
    a.openingWindow = text(d("openingWindow"));
    a.closingWindow = text(d("closingWindow"));
    a.window = text(d("window"));
    a.executionAtIST = text(d("executionAtIST"));
    a.profitPercent = real(d("profitPercent"));
    a.highProfitPct = real(d("highProfitPct"));
    a.highLossPct = real(d("highLossPct"));
    a.spikeProfit = real(d("spikeProfit"));
    a.spikeLoss = real(d("spikeLoss"));
    a.streakN = whole(d("streakN"));
    a.dealId = whole(d("dealId"));
    a.profitPercentThreshold = real(d("profitPercentThreshold"));
    a.mergeCount = whole(d("mergeCount"));
    a.reason = text(d("reason"));
    a.exchange = text(top("exchange"));
    a.script = text(top("script"));
    a.symbolTitle = text(top("symbolTitle"));
    a.message = text(top("message"));
    const QJsonValue status = top("investigateStatus");
    // An alert without a status counts as "NEW". An empty text that was sent is kept as it is.
    a.investigateStatus = status.isNull() || status.isUndefined() ? QStringLiteral("NEW") : text(status);
    const QJsonValue comment = top("investigateComment");
    // A null or missing comment leaves the field untouched, while an empty comment is stored.
    if (!comment.isNull() && !comment.isUndefined())
        a.investigateComment = text(comment);
    a.investigatedAt = date(top("investigatedAt"));
    // The user ids of the investigation and of the last update may be absent, which wholeOrNone
    // keeps distinct from id 0.
    a.investigatedBy = wholeOrNone(top("investigatedBy"));
    a.updatedAt = date(top("updatedAt"));
    a.updatedBy = wholeOrNone(top("updatedBy"));
    a.updatedByUsername = text(top("updatedByUsername"));
    a.isRead = flag(top("isRead"));
    // Runs after both the clients and the stated count are read. With three clients listed, a
    // count of 0 or none becomes 3, while a stated 5 is kept even though the list is shorter.
    if (a.clientCount < 1)
        a.clientCount = a.clients.size();
    return a;
}

QString SurveillanceAlert::scriptLabel() const {
    if (!symbolTitle.trimmed().isEmpty())
        return symbolTitle.trimmed();
    if (!script.trimmed().isEmpty())
        return script.trimmed();
    return QStringLiteral("-");
}

// One entry for each client in list order; repeated and empty names are kept, so positions match
// `clients`.
QString SurveillanceAlert::usernames() const {
    QStringList names;
    for (const SurveillanceClient& c : clients)
        names.append(c.username);
    return names.join(QStringLiteral(", "));
}

// Clients often share a parent, so repeats are dropped. The set answers "seen before", and the
// list keeps the order of first appearance: A, B, A gives "A, B".
QString SurveillanceAlert::parentUsernames() const {
    QStringList names;
    QSet<QString> seen;
    for (const SurveillanceClient& c : clients)
        if (!seen.contains(c.parentUsername)) {
            seen.insert(c.parentUsername);
            names.append(c.parentUsername);
        }
    return names.join(QStringLiteral(", "));
}

QString SurveillanceAlert::profitPercentThresholdLabel() const {
    // Shown without padding, unlike the measured percentages below: 5 gives "5%" and 2.5 gives
    // "2.5%".
    return surveillanceTrimNum(profitPercentThreshold) + u'%';
}
QString SurveillanceAlert::profitPercentLabel() const {
    return twoDecimals(profitPercent) + u'%';
}
QString SurveillanceAlert::creditLabel() const {
    return twoDecimals(credit);
}
QString SurveillanceAlert::usedMarginLabel() const {
    return twoDecimals(usedMargin);
}
QString SurveillanceAlert::freeMarginLabel() const {
    return twoDecimals(freeMargin);
}
QString SurveillanceAlert::usagePctLabel() const {
    return twoDecimals(usagePct) + u'%';
}
QString SurveillanceAlert::cutoffPctLabel() const {
    return twoDecimals(cutoffPct) + u'%';
}
QString SurveillanceAlert::reasonLabel() const {
    return upperWithBlanks(reason, u' ');
}
QString SurveillanceAlert::pnlPatternLabel() const {
    return upperWithBlanks(pnlPattern, u' ');
}
QString SurveillanceAlert::matchKindLabel() const {
    // Underscores become plus signs here, where the reason and pattern labels use blanks.
    return upperWithBlanks(matchKind, u'+');
}

QString SurveillanceAlert::lookbackLabel() const {
    // Below 1 covers both a missing value, read as 0, and a negative one.
    return lookbackSec < 1 ? QStringLiteral("-") : QString::number(lookbackSec) + u's';
}

QString SurveillanceAlert::timeFrameLabel() const {
    // The sign marks a window to both sides: 30 shows as "±30s".
    return timeFrameSeconds < 1 ? QStringLiteral("-") : QStringLiteral("±") + QString::number(timeFrameSeconds) + u's';
}

SurveillanceAlertPage SurveillanceAlertPage::fromJson(const QJsonObject& data) {
    SurveillanceAlertPage page;
    // The second arguments apply when a value is missing or unreadable. A page number sent as 0 is
    // kept as 0, so users of the page must not count on at least 1.
    page.pageNumber = whole(data.value(QLatin1String("pageNumber")), 1);
    page.pageSize = whole(data.value(QLatin1String("pageSize")), 100);
    page.totalRecordCount = whole(data.value(QLatin1String("totalRecordCount")), 0);
    page.records = jsonObjectList(data.value(QLatin1String("records")), &SurveillanceAlert::fromJson);
    return page;
}

} // namespace brakenvale::surveillance
