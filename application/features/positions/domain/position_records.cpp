/*
 * Turns the server's JSON replies, single position records and stream rows into the rows, pages,
 * summaries and bulk results that the positions screens show. Every reader builds its value from
 * its arguments and keeps no state between calls; the time arrives as `now`, so one reply's rows
 * share one stamp. The net-summary reader hands each record to the NetPosition factories, which
 * parse the open legs first and then derive the user name, key and our share from them. A missing
 * field mostly becomes 0, blank or a stated fallback, while the page and bulk readers answer with
 * a ServerFailure when "data" is not an object. The small helpers at the top set the shared rules
 * for key spellings, lenient counts and the choice of message.
 */
#include "features/positions/domain/position_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "features/orders/domain/book_json.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace brakenvale {
namespace {

using bookjson::firstPresent;
using bookjson::textElse;
using bookjson::textOf;

QString positionText(const QJsonObject& map, const char* key) {
    return textOf(map.value(QLatin1String(key)));
}

// The order of `keys` is the order of preference: firstPresent picks among the spellings, and only
// the value it picks is read as a number.
double positionNumber(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return bookjson::numberOf(firstPresent(map, keys));
}

// Counts may come as numbers or texts, and a bad one must not fail the whole reply. The text " 12
// " gives 12, while "12.5" or "1,200" is refused by toInt and gives the fallback.
int positionsLenientInt(const QJsonValue& value, int fallback) {
    if (!bookjson::isPresent(value))
        return fallback;
    // A real goes through the checked conversion, so one that does not fit gives the fallback
    // instead of an out-of-range cast to int.
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    bool ok = false;
    const int n = textOf(value).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Keeps the server's order and takes only results whose status is FAILED, in whatever case, and
// whose error is not blank. The list can therefore be shorter than the summary's failed count,
// which is why positionsDisplayError looks at both.
QStringList positionsFailureMessages(const QJsonObject& data) {
    QStringList out;
    const QJsonValue results = data.value(QLatin1String("results"));
    if (!results.isArray())
        return out;
    for (const QJsonValue& item : results.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject map = item.toObject();
        if (textOf(map.value(QLatin1String("status"))).trimmed().toUpper() != u"FAILED")
            continue;
        const QString error = textOf(map.value(QLatin1String("error"))).trimmed();
        if (!error.isEmpty())
            out << error;
    }
    return out;
}

// The fallback replaces a message that is not present; one that is present is used trimmed,
// whatever it says.
QString positionsBulkMessage(const QJsonObject& root, const QString& fallback) {
    const QJsonValue message = root.value(QLatin1String("message"));
    return bookjson::isPresent(message) ? textOf(message).trimmed() : fallback;
}

// The single failures' texts win over everything, even a failed count of 0. Without them, a count
// below 1 returns the server's message untouched, and the fallback is used only when something
// failed and that message is blank: failed 2, no texts and a blank message give the fallback.
QString positionsDisplayError(const QStringList& failures, int failed, const QString& message,
                              const QString& fallback) {
    if (!failures.isEmpty())
        return failures.join(u'\n');
    if (failed < 1)
        return message;
    return message.trimmed().isEmpty() ? fallback : message;
}

// Gives the fewest significant digits that read back as the same double: 1300 gives "1300.0",
// 125.5 gives "125.5", and 1e15 is past the whole-number branch and gives "1e+15".
QString shortestDecimal(double value) {
    // The bound keeps the cast to qint64 in range; the loop below handles larger values and
    // infinities.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    for (int digits = 1; digits <= 17; ++digits) {
        const QString text = QString::number(value, 'g', digits);
        if (text.toDouble() == value)
            return text;
    }
    // Seventeen digits bring back any finite double, so this line is reached only for NaN, which
    // never equals itself.
    return QString::number(value, 'g', 17);
}

// A bulk action's reply: its "data" (not an object: "Unexpected error: <action> response is missing
// data."), the summary read by `summary` from "data.summary" with a whole-number reader of its
// counts, the server's message (else `processed`) and the failures' messages.
template <class Reply, class ReadSummary>
Result<Reply> readBulkPositionsReply(const QJsonObject& root, const char* action, const char* processed,
                                     ReadSummary summary) {
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return ServerFailure(
            QStringLiteral("Unexpected error: %1 response is missing data.").arg(QLatin1String(action)));
    const QJsonObject data = dataValue.toObject();
    // A missing summary reads as an empty object, so the counts become 0 and the reply still
    // succeeds; only a missing "data" is a failure.
    const QJsonObject s = data.value(QLatin1String("summary")).toObject();
    // Holds `s` by reference, so the `summary` callback must use it during the call and not keep
    // it.
    auto count = [&s](const char* key) { return positionsLenientInt(s.value(QLatin1String(key)), 0); };
    Reply r;
    r.summary = summary(s, count);
    r.message = positionsBulkMessage(root, QString::fromLatin1(processed));
    r.failureMessages = positionsFailureMessages(data);
    return r;
}

} // namespace

// Elements that are not objects are skipped, so an index in the result need not match the index in
// the server's array. A value that is not an array gives an empty list.
QList<ProfitAndLossOpenPosition> ProfitAndLossOpenPosition::parseList(const QJsonValue& value) {
    QList<ProfitAndLossOpenPosition> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject m = element.toObject();
        ProfitAndLossOpenPosition p;
        // A real is cut toward zero, as the profile's id beside it is.
        p.positionId = bookjson::optionalIntegerOf(m.value(QLatin1String("position_id"))).value_or(0);
        // Names are compared and shown trimmed; the symbol and side stay as sent.
        p.username = positionText(m, "username").trimmed();
        p.parentUsername = positionText(m, "parent_username").trimmed();
        p.profileId = bookjson::optionalIntegerOf(m.value(QLatin1String("profile_id")));
        p.symbol = positionText(m, "symbol");
        p.side = positionText(m, "side");
        p.quantity = positionNumber(m, {"quantity"});
        p.lots = positionNumber(m, {"lots"});
        p.entryPrice = positionNumber(m, {"entry_price"});
        p.currentPrice = positionNumber(m, {"current_price"});
        p.unrealizedPnl = positionNumber(m, {"unrealized_pnl"});
        p.pnlSharingPct = positionNumber(m, {"pnl_sharing_pct"});
        p.spreadPct = positionNumber(m, {"spread_pct"});
        p.spreadCarried = m.contains(QLatin1String("spread_pct"));
        // These three fields are accepted in two spellings, with the underscored one named first.
        p.useFloorCeiling = bookjson::flagOf(firstPresent(m, {"use_floor_ceiling", "useFloorCeiling"}));
        p.spreadInherited = bookjson::flagOf(firstPresent(m, {"spread_inherited", "spreadInherited"}));
        p.spreadSourceProfileId =
            bookjson::optionalIntegerOf(firstPresent(m, {"spread_source_profile_id", "spreadSourceProfileId"}));
        out.append(p);
    }
    return out;
}

QString NetPosition::displaySymbol() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

// Each leg is subtracted because a client's gain is our loss. With ourPnl 10, ourBrk 5 and one leg
// of 200 unrealised at 25 % sharing, the leg adds -50 and the result is -35; if the leg stood at
// -200, the result would be 65.
double NetPosition::legsOurPercentage() const {
    double shared = 0;
    for (const ProfitAndLossOpenPosition& leg : openPositions)
        shared -= leg.unrealizedPnl * leg.pnlSharingPct / 100.0;
    return ourPnl + ourBrk + shared;
}

// The order of the assignments matters: the legs are needed by the user name fallback, the ids and
// names by summaryId, and ourPnl, ourBrk and the legs by legsOurPercentage.
NetPosition NetPosition::fromNetSummaryJson(const QJsonObject& map, const QDateTime& now) {
    NetPosition r;
    r.exchange = textElse(map, {"exchange_name", "exch", "exchange"});
    r.symbol = positionText(map, "symbol");
    r.symbolTitle = positionText(map, "symbol_title");
    r.symbolId = bookjson::optionalIntegerOf(map.value(QLatin1String("symbol_id")));
    r.profileId = bookjson::optionalIntegerOf(map.value(QLatin1String("profile_id")));
    r.openPositions = ProfitAndLossOpenPosition::parseList(map.value(QLatin1String("open_positions")));
    r.userName = NetPositionUsernameResolver::fromJson(map);
    // A record without a user name of its own borrows the one on its first leg.
    if (r.userName.trimmed().isEmpty() && !r.openPositions.isEmpty())
        r.userName = r.openPositions.first().username.trimmed();
    r.pUser = bookjson::firstNonEmpty(
        map, {"parent_username", "parent_name", "pUser", "p_user", "upline", "upline_username"});
    r.id = summaryId(r.profileId, r.symbolId, r.exchange, r.symbol);
    r.ourPnl = positionNumber(map, {"our_pnl"});
    r.ourBrk = positionNumber(map, {"our_brk"});
    r.ourPercentage = r.legsOurPercentage();
    // Only a JSON true switches these flags on; a 1 or the text "true" compares unequal and leaves
    // them off.
    r.canDrill = map.value(QLatin1String("can_drill")) == QJsonValue(true);
    r.hasChildren = map.value(QLatin1String("has_children")) == QJsonValue(true);
    r.nodeType = positionText(map, "node_type");
    r.buyQty = positionNumber(map, {"total_buy_qty", "buy_qty", "buyQty"});
    r.sellQty = positionNumber(map, {"total_sell_qty", "sell_qty", "sellQty"});
    r.netQty = positionNumber(map, {"net_qty", "net_position", "netQty"});
    r.lots = positionNumber(map, {"lots"});
    r.netAvgPrice = positionNumber(map, {"net_avg_price", "netAvgPrice"});
    r.cmp = positionNumber(map, {"cmp"});
    r.m2mAmount = positionNumber(map, {"m2m_amt", "m2mAmount"});
    // What the row's user realised on the symbol this period, and was charged for it: the parts of
    // the house's share.
    r.realizedPnl = positionNumber(map, {"realized_pnl", "realised_pnl"});
    // Tested on the keys themselves, since positionNumber's result alone cannot tell a figure left
    // out from one that is really 0.
    r.realisedCarried = map.contains(QLatin1String("realized_pnl")) || map.contains(QLatin1String("realised_pnl"));
    r.brokerage = positionNumber(map, {"brokerage_realized"});
    r.brokerageCarried = map.contains(QLatin1String("brokerage_realized"));
    r.userCount = positionsLenientInt(firstPresent(map, {"user_count", "userCount"}), 0);
    r.days = positionsLenientInt(map.value(QLatin1String("days")), 0);
    r.lastUpdated = now;
    r.status = QStringLiteral("OPEN");
    return r;
}

// A closed row reads no legs and no title, so `openPositions` stays empty, displaySymbol falls
// back to the symbol, and the user name has no leg to be borrowed from.
NetPosition NetPosition::fromClosedSummaryJson(const QJsonObject& map, const QDateTime& now) {
    NetPosition r;
    r.exchange = textElse(map, {"exchange_name", "exch", "exchange"});
    r.symbol = positionText(map, "symbol");
    r.symbolId = bookjson::optionalIntegerOf(map.value(QLatin1String("symbol_id")));
    r.profileId = bookjson::optionalIntegerOf(map.value(QLatin1String("profile_id")));
    r.userName = NetPositionUsernameResolver::fromJson(map);
    r.pUser = bookjson::firstNonEmpty(map, {"parent_username", "parent_name"});
    r.id = summaryId(r.profileId, r.symbolId, r.exchange, r.symbol);
    r.buyQty = positionNumber(map, {"total_buy_qty", "buy_qty"});
    r.sellQty = positionNumber(map, {"total_sell_qty", "sell_qty"});
    r.netQty = positionNumber(map, {"net_qty"});
    r.realizedPnl = positionNumber(map, {"realized_pnl", "realised_pnl"});
    r.ourPnl = positionNumber(map, {"our_pnl"});
    r.ourBrk = positionNumber(map, {"our_brk"});
    // The brokerage share counts as income whichever sign it is sent with: our_pnl -30 and our_brk
    // -12 give -30 + 12 = -18. There are no legs to share here, so legsOurPercentage is not used.
    r.ourPercentage = r.ourPnl + std::fabs(r.ourBrk);
    // A closed row without a count stands for one user, whereas an open net-summary row without
    // one gets 0.
    r.userCount = positionsLenientInt(map.value(QLatin1String("user_count")), 1);
    r.lastUpdated = now;
    r.status = QStringLiteral("CLOSED");
    return r;
}

// Profile 12 with no symbol id, exchange "EX" and symbol "GOLD" gives "12|EX|GOLD". Absent parts
// leave no empty slot, so the number of parts varies and the key should be compared whole, not
// split by position.
QString NetPosition::summaryId(std::optional<qint64> profileId, std::optional<qint64> symbolId, const QString& exchange,
                               const QString& symbol) {
    QStringList parts;
    if (profileId)
        parts << QString::number(*profileId);
    if (symbolId)
        parts << QString::number(*symbolId);
    parts << exchange << symbol;
    QStringList kept;
    for (const QString& part : parts) {
        // Trimming serves only the blank test; the part goes into the key as it was sent.
        if (!part.trimmed().isEmpty())
            kept << part;
    }
    return kept.isEmpty() ? exchange + u'|' + symbol : kept.join(u'|');
}

NetPosition NetPosition::fromStreamRow(const NetPositionModel& row) {
    NetPosition r;
    // Assigns only the base part of the row. The members NetPosition adds keep their defaults, so
    // a stream row starts with no open legs.
    static_cast<NetPositionModel&>(r) = row;
    if (row.status.trimmed().isEmpty())
        r.status = QStringLiteral("OPEN");
    // The stream's position record gives both (its mapper sets every field).
    r.realisedCarried = true;
    r.brokerageCarried = true;
    return r;
}

// Writes a chosen set of fields under their member names, not the server's keys. The open legs,
// realised P&L, brokerage and the two carried flags are left out, so a row cannot be fully rebuilt
// from this object.
QJsonObject NetPosition::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("userName"), userName);
    o.insert(QStringLiteral("pUser"), pUser);
    o.insert(QStringLiteral("exchange"), exchange);
    o.insert(QStringLiteral("symbol"), symbol);
    o.insert(QStringLiteral("symbolTitle"), symbolTitle);
    // An id that is not known is written as null, so the key is there in every object.
    o.insert(QStringLiteral("symbolId"), symbolId ? QJsonValue(*symbolId) : QJsonValue());
    o.insert(QStringLiteral("profileId"), profileId ? QJsonValue(*profileId) : QJsonValue());
    o.insert(QStringLiteral("canDrill"), canDrill);
    o.insert(QStringLiteral("hasChildren"), hasChildren);
    o.insert(QStringLiteral("nodeType"), nodeType);
    o.insert(QStringLiteral("buyQty"), buyQty);
    o.insert(QStringLiteral("sellQty"), sellQty);
    o.insert(QStringLiteral("netQty"), netQty);
    o.insert(QStringLiteral("lots"), lots);
    o.insert(QStringLiteral("netAvgPrice"), netAvgPrice);
    o.insert(QStringLiteral("cmp"), cmp);
    o.insert(QStringLiteral("m2mAmount"), m2mAmount);
    o.insert(QStringLiteral("ourPercentage"), ourPercentage);
    o.insert(QStringLiteral("userCount"), userCount);
    o.insert(QStringLiteral("days"), days);
    // Converted to local time before formatting, so stamps held in different zones come out on the
    // same clock.
    o.insert(QStringLiteral("lastUpdated"), lastUpdated.toLocalTime().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("status"), status);
    return o;
}

// A JSON number is taken as it is; a text loses every comma before it is read, wherever the groups
// fall: "1,25,000.50" reaches amountOf as "125000.50". An absent value counts as 0.
double EquityBookAmounts::parse(const QJsonValue& value) {
    if (!bookjson::isPresent(value))
        return 0;
    if (value.isDouble())
        return value.toDouble();
    QString text = textOf(value).trimmed();
    text.remove(u',');
    return bookjson::amountOf(text);
}

double EquityBookAmounts::add(const QJsonValue& a, const QJsonValue& b) {
    return parse(a) + parse(b);
}

QString EquityBookAmounts::addAsString(const QString& text, const QJsonValue& extra) {
    const double more = parse(extra);
    // With nothing to add, the server's own formatting survives: "1,200.50" stays so. Adding 99.5
    // to it goes through numbers instead and gives "1300.0", without separators.
    if (more == 0)
        return text.trimmed();
    return shortestDecimal(parse(QJsonValue(text)) + more);
}

// The equity fields must be filled before the totals, which add them in.
Result<PositionsPage> PositionsPageModel::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return ServerFailure(QStringLiteral("Positions response is missing data."));
    const QJsonObject data = dataValue.toObject();
    PositionsPage page;
    page.records = bookjson::recordsOf(data, PositionRecord::fromJson);
    auto amount = [&data](const char* key) { return EquityBookAmounts::parse(data.value(QLatin1String(key))); };
    page.equityBrokerage = amount("equity_brokerage");
    page.equityRealizedPnl = amount("equity_realized_pnl");
    page.equityInterest = amount("equity_interest");
    page.equityMargin = amount("equity_margin");
    page.equityMarginUsed = amount("equity_margin_used");
    page.equityCredit = amount("equity_credit");
    page.equityFinancedAmount = amount("equity_financed_amount");
    page.pageNumber = positionsLenientInt(data.value(QLatin1String("pageNumber")), 1);
    page.pageSize = positionsLenientInt(data.value(QLatin1String("pageSize")), 20);
    // Without a count from the server, the total is the number of rows on this page.
    page.totalRecordCount =
        positionsLenientInt(data.value(QLatin1String("totalRecordCount")), int(page.records.size()));
    // Both totals already include the equity part, which is also kept in its own field, so a
    // caller must not add it again: 120 from the server and 30 of equity brokerage give 150.
    page.totalBrokerage = amount("total_brokerage") + page.equityBrokerage;
    page.totalRealisedPnl = EquityBookAmounts::parse(firstPresent(data, {"total_realised_pnl", "total_realized_pnl"})) +
                            page.equityRealizedPnl;
    // Keeps "not sent" apart from 0 for the margin and credit figures, which `amount` above would
    // merge.
    auto optional = [&data](const char* key) -> std::optional<double> {
        const QJsonValue v = data.value(QLatin1String(key));
        if (!bookjson::isPresent(v))
            return std::nullopt;
        if (v.isDouble())
            return v.toDouble();
        return bookjson::amountOrNone(textOf(v));
    };
    page.totalMarginUsed = optional("total_margin_used");
    page.freeMargin = optional("free_margin");
    page.creditBalance = optional("credit_balance");
    return page;
}

// Most figures stay as the server's texts, so their formatting reaches the screen unchanged; they
// turn into numbers only where something is added to them, as in realisedPnl.
PositionSummary PositionSummaryModel::fromJson(const QJsonObject& data) {
    PositionSummary s;
    s.totalEquity = positionText(data, "total_equity");
    s.totalUnrealisedPnl = positionText(data, "total_unrealized_pnl");
    s.totalRealisedPnl = textElse(data, {"total_realized_pnl", "total_realised_pnl"});
    const QJsonObject sharing = data.value(QLatin1String("sharing")).toObject();
    const QString shared = textElse(sharing, {"own_realized_pnl", "own_realised_pnl"});
    // The figure in the "sharing" object goes first; the one at the top level is used only when
    // that is blank or the object is missing.
    s.ownRealizedPnl = !shared.trimmed().isEmpty() ? shared : textElse(data, {"own_realized_pnl", "own_realised_pnl"});
    s.totalMarginUsed = positionText(data, "total_margin_used");
    s.freeMargin = positionText(data, "free_margin");
    s.marginLevel = positionText(data, "margin_level");
    s.creditBalance = positionText(data, "credit_balance");
    s.openPositionsCount = QString::number(bookjson::integerOf(data.value(QLatin1String("open_positions_count"))));
    s.blockedMargin = positionText(data, "blocked_margin");
    const double leverage = bookjson::amountOf(positionText(data, "account_leverage"));
    // Leverage ends up above 0 in every case: a zero or negative value becomes 1.
    s.accountLeverage = leverage > 0 ? leverage : 1;
    s.totalCfMarginUsed = positionText(data, "total_cf_margin_used");
    s.equityRealizedPnl = positionText(data, "equity_realized_pnl");
    s.equityUnrealizedPnl = positionText(data, "equity_unrealized_pnl");
    s.equityBrokerage = positionText(data, "equity_brokerage");
    s.equityInterest = positionText(data, "equity_interest");
    return s;
}

// A total of "0" is not blank, so it is used and the own figure is not consulted. A total of "100"
// with an equity part of "25.5" gives "125.5".
QString PositionSummaryModel::realisedPnl(const PositionSummary& summary) {
    const QString base = !summary.totalRealisedPnl.trimmed().isEmpty() ? summary.totalRealisedPnl
                         : !summary.ownRealizedPnl.trimmed().isEmpty() ? summary.ownRealizedPnl
                                                                       : QString();
    return EquityBookAmounts::addAsString(base, QJsonValue(summary.equityRealizedPnl));
}

// Unlike the positions page, a reply without a "data" object gives an empty summary and not a
// failure, so a caller cannot tell the two apart from the result.
PositionsNetSummary PositionsNetSummaryModel::fromApiRoot(const QJsonObject& root, const QDateTime& now) {
    PositionsNetSummary out;
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return out;
    const QJsonObject data = dataValue.toObject();
    const QJsonValue extras = data.value(QLatin1String("extras"));
    const QJsonObject summary = extras.isObject() && extras.toObject().value(QLatin1String("summary")).isObject()
                                    ? extras.toObject().value(QLatin1String("summary")).toObject()
                                    : QJsonObject();
    out.records = bookjson::recordsOf(
        data, [&now](const QJsonObject& record) { return NetPosition::fromNetSummaryJson(record, now); });
    for (const QJsonValue& value : data.value(QLatin1String("closed_records")).toArray()) {
        if (value.isObject())
            out.closedRecords.append(NetPosition::fromClosedSummaryJson(value.toObject(), now));
    }
    // The header total comes from extras.summary, not from adding up the rows. If that object is
    // missing, both parts read as 0.
    out.totalM2mAmt = EquityBookAmounts::add(summary.value(QLatin1String("m2m_amt")),
                                             summary.value(QLatin1String("equity_unrealized_pnl")));
    return out;
}

// A name on the record itself beats one in a nested object, and the nested ones are tried in the
// order listed. Each is searched by the same rules, so {"user": {"name": "u1"}} gives "u1"; when
// nothing is found the result is empty.
QString NetPositionUsernameResolver::fromJson(const QJsonObject& map) {
    const QString direct =
        bookjson::firstNonEmpty(map, {"username", "user_name", "u_name", "userName", "client_username", "client_name",
                                      "client_code", "display_name", "name"});
    if (!direct.isEmpty())
        return direct;
    for (const char* key : {"client", "user", "profile", "actor"}) {
        const QJsonValue nested = map.value(QLatin1String(key));
        if (nested.isObject()) {
            const QString name = fromJson(nested.toObject());
            if (!name.isEmpty())
                return name;
        }
    }
    return {};
}

bool positionIsBuy(const PositionRecord& record) {
    return record.side.toUpper() == u"BUY";
}

QString positionDisplaySymbol(const PositionRecord& record) {
    const QString title = record.symbolTitle.trimmed();
    return title.isEmpty() ? record.symbol.trimmed() : title;
}

// Builds a one-position row with at most one leg. Example: quantity "5", side SELL and no net or
// total texts give buyQty 0, sellQty 5, netQty -5 and a leg of quantity 5.
NetPosition PositionToNetPositionMapper::fromPositionRecord(const PositionRecord& record, const QDateTime& now) {
    using bookjson::amountOf;
    NetPosition r;
    const QString rawNet =
        !record.netQuantity.trimmed().isEmpty() ? record.netQuantity.trimmed() : record.quantity.trimmed();
    const double netMagnitude = std::fabs(amountOf(rawNet));
    const QString side = record.side.trimmed().toUpper();
    // A total that was sent wins even when it is "0"; only a blank one is filled from the size and
    // side of the position.
    r.buyQty = !record.totalBuyQty.trimmed().isEmpty() ? amountOf(record.totalBuyQty)
               : (netMagnitude > 0 && side == u"BUY")  ? netMagnitude
                                                       : 0;
    r.sellQty = !record.totalSellQty.trimmed().isEmpty() ? amountOf(record.totalSellQty)
                : (netMagnitude > 0 && side == u"SELL")  ? netMagnitude
                                                         : 0;
    // The signed net text is the best source, then bought minus sold (10 and 4 give 6), and last
    // the plain quantity, whose sign has to come from the side.
    if (!record.netQuantity.trimmed().isEmpty()) {
        r.netQty = amountOf(record.netQuantity);
    } else if (!record.totalBuyQty.trimmed().isEmpty() || !record.totalSellQty.trimmed().isEmpty()) {
        r.netQty = r.buyQty - r.sellQty;
    } else if (rawNet.isEmpty()) {
        r.netQty = 0;
    } else {
        const double n = amountOf(rawNet);
        // Only a positive quantity is turned negative for a sell, so one already sent with a minus
        // is not flipped back.
        r.netQty = (n > 0 && side == u"SELL") ? -n : n;
    }
    const std::optional<QDateTime> opened = DateFormatter::parseApiDateTime(QVariant(record.openedAt));
    if (opened && opened->isValid()) {
        // daysTo compares dates, not spans of 24 hours. A position opened today gives 0 and one
        // stamped in the future gives less; both are shown as 1.
        const qint64 whole = opened->daysTo(now);
        r.days = whole > 0 ? whole : 1;
        // Here the stamp is the opening time, unlike the summary rows, which carry the time of the
        // read; `now` is used only when the opening time cannot be read.
        r.lastUpdated = *opened;
    } else {
        r.days = 1;
        r.lastUpdated = now;
    }
    // The key is the position's own id, not a summaryId, so these rows and net-summary rows are
    // keyed differently.
    r.id = QString::number(record.id);
    r.userName = record.username.trimmed();
    r.exchange = record.exchangeName.trimmed();
    r.symbol = record.symbol.trimmed();
    r.symbolTitle = record.symbolTitle.trimmed();
    r.rolloverSymbol = record.rolloverSymbol;
    // An id below 1 is treated as no id, and `symbolId` stays unset.
    if (record.symbolId && *record.symbolId >= 1)
        r.symbolId = record.symbolId;
    r.lots = amountOf(record.lots);
    r.netAvgPrice = amountOf(record.entryPrice);
    r.cmp = amountOf(record.currentPrice);
    r.m2mAmount = amountOf(record.unrealizedPnl);
    r.realizedPnl = amountOf(record.realizedPnl);
    r.brokerage = amountOf(record.brokerageRealized);
    // The numbers above turn a blank text into a plain figure, so the texts are checked again to
    // record whether the figure was really given; a "0" counts as given.
    r.realisedCarried = !record.realizedPnl.trimmed().isEmpty();
    r.brokerageCarried = !record.brokerageRealized.trimmed().isEmpty();
    r.userCount = 0;
    r.status = record.status.trimmed().isEmpty() ? QStringLiteral("OPEN") : record.status;
    // When bought and sold cancel out, the record's own quantity still sizes the leg: totals of 4
    // and 4 with quantity "4" and no net text give netQty 0 and a leg of 4. If both are 0, no leg
    // is added.
    const double q = std::fabs(r.netQty) > 0 ? std::fabs(r.netQty) : netMagnitude;
    if (q > 0) {
        ProfitAndLossOpenPosition leg;
        leg.positionId = record.id;
        leg.symbol = !record.symbol.trimmed().isEmpty() ? record.symbol.trimmed() : record.symbolTitle.trimmed();
        leg.side = record.side;
        // The leg's quantity has no sign; its direction is in `side`. Its sharing percentage is
        // not set, so legsOurPercentage would get nothing from this leg.
        leg.quantity = q;
        leg.entryPrice = amountOf(record.entryPrice);
        leg.currentPrice = amountOf(record.currentPrice);
        leg.unrealizedPnl = amountOf(record.unrealizedPnl);
        leg.spreadPct = record.spreadPct;
        leg.useFloorCeiling = record.useFloorCeiling;
        leg.spreadInherited = record.spreadInherited;
        leg.spreadSourceProfileId = record.spreadSourceProfileId;
        r.openPositions.append(leg);
    }
    return r;
}

QString BulkClosePositionsResult::displayErrorMessage() const {
    return positionsDisplayError(failureMessages, summary.failed, message,
                                 QStringLiteral("Failed to square off selected position(s)."));
}

Result<BulkClosePositionsResult> BulkClosePositionsResult::fromApiRoot(const QJsonObject& root) {
    return readBulkPositionsReply<BulkClosePositionsResult>(
        root, "Bulk close", "Bulk close processed.", [](const QJsonObject& s, const auto& count) {
            // The values fill the struct by position, and five of them are ints, so this order
            // must follow the member order in BulkClosePositionsSummary; a swap would still
            // compile and mix up the counts.
            return BulkClosePositionsSummary{count("total"),   count("closed"),
                                             count("failed"),  count("pending"),
                                             count("skipped"), textOf(s.value(QLatin1String("square_off_filter")))};
        });
}

QString BulkRolloverPositionsResult::displayErrorMessage() const {
    return positionsDisplayError(failureMessages, summary.failed, message,
                                 QStringLiteral("Failed to roll over selected position(s)."));
}

Result<BulkRolloverPositionsResult> BulkRolloverPositionsResult::fromApiRoot(const QJsonObject& root) {
    // Shares the bulk reader with the square-off reply, so the missing-data failure, the message
    // and the failure texts follow the same rules; only the counts differ, and the raw summary
    // object is not needed.
    return readBulkPositionsReply<BulkRolloverPositionsResult>(
        root, "Rollover", "Rollover processed.", [](const QJsonObject&, const auto& count) {
            // Filled by position as well: total, rolled, failed, pending must stay in the struct's
            // order.
            return BulkRolloverPositionsSummary{count("total"), count("rolled"), count("failed"), count("pending")};
        });
}

} // namespace brakenvale
