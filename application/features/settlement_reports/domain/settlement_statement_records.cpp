/*
 * Builds the settlement statement from a server reply. readSettlementStatementReply checks the
 * envelope and passes "data" to SettlementReport::fromApiData, which reads the profit and loss
 * rows, puts the administrator's row and our rows on top, and only then sums each side. Sums run
 * in DecimalAmount instead of double. An amount outside its range turns a sum into none, and the
 * reader then refuses the whole reply. The label methods at the end of the chain turn a row's type
 * and share into display text.
 */
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

// The user type stays empty, so displayUsername shows these rows by their bare name, and the
// broker fee and both shares stay 0.
SettlementEntry settlementNamedRow(QString profileId, QString username, double pnl, double brokerage, double interest,
                                   double total) {
    SettlementEntry e;
    e.profileId = std::move(profileId);
    e.username = std::move(username);
    e.pnl = pnl;
    e.brokerage = brokerage;
    e.interest = interest;
    e.total = total;
    return e;
}

// Adds the administrator's row first on its side: the loss side below zero, else the profit side.
void settlementInsertAdmin(SettlementReport& report, const QJsonObject& admin) {
    // A missing key reads as undefined and an explicit null as null. Both take the fixed id
    // "admin".
    const QJsonValue parent = admin.value(QLatin1String("parent_profile_id"));
    SettlementEntry row = settlementNamedRow(
        parent.isUndefined() || parent.isNull() ? QStringLiteral("admin") : jsonScalarText(parent),
        QStringLiteral("admin"), settlementReal(admin.value(QLatin1String("pnl"))),
        settlementReal(admin.value(QLatin1String("brokerage"))), settlementReal(admin.value(QLatin1String("interest"))),
        settlementReal(admin.value(QLatin1String("total"))));
    if (row.total < 0)
        report.lossRows.prepend(std::move(row));
    else
        report.profitRows.prepend(std::move(row));
}

// Our rows: a P&L at or above zero is one profit row with the brokerage; a loss is a loss row of
// the P&L alone and, when there is brokerage or interest, a profit row of those. The interest is
// shown but never added to a total.
void settlementInsertOurs(SettlementReport& report, const QJsonObject& our) {
    const double p = settlementReal(our.value(QLatin1String("pnl")));
    // The sign sent with the brokerage is dropped, so -40 and 40 both count as 40 in our favour.
    const double b = std::fabs(settlementReal(our.value(QLatin1String("brokerage"))));
    const double i = settlementReal(our.value(QLatin1String("interest")));
    const QString id = QStringLiteral("our");
    const QString name = QStringLiteral("my");
    if (p >= 0) {
        // With nothing to show, neither side gets a row of ours. Interest alone is enough to make
        // one, although its total is then 0.
        if (p == 0 && b == 0 && i == 0)
            return;
        // A P&L of 100, brokerage of -40 and interest of 5 give one profit row with a total of
        // 140.
        report.profitRows.prepend(settlementNamedRow(id, name, p, b, i, p + b));
        return;
    }
    // A P&L of -100 with brokerage 40 and interest 5 gives a loss row totalling -100 and a profit
    // row totalling 40. The two together come to -60, the same figure as ourTotal.
    report.lossRows.prepend(settlementNamedRow(id, name, p, 0, 0, p));
    // The brokerage can't be negative here, but interest can have either sign, hence the two
    // different tests.
    if (b > 0 || i != 0)
        report.profitRows.prepend(settlementNamedRow(id, name, 0, b, i, b));
}

// An amount out of range becomes the default amount without a sign of it, so this suits only
// values the reader has already checked. Use settlementAdd where the failure must be noticed.
DecimalAmount settlementExact(double v) {
    return DecimalAmount::fromReal(v).value_or(DecimalAmount());
}

// `sum` plus `value`, or none when the value or the sum is beyond the exact range.
std::optional<DecimalAmount> settlementAdd(std::optional<DecimalAmount> sum, double value) {
    const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(value);
    // None is sticky: once a sum has failed, each later addition to it gives none too, so calls
    // can be nested or looped and tested at the end.
    return sum && amount ? sum->plus(*amount) : std::nullopt;
}

// The totals of `rows`, or none when an amount or a sum is beyond the exact range.
std::optional<SettlementTotalModel> settlementExactTotals(const QList<SettlementEntry>& rows) {
    // Each column has its own running sum. With no rows the starting amounts are returned, not
    // none, so an empty side counts as valid.
    std::optional<DecimalAmount> pnl{DecimalAmount()}, brokerage{DecimalAmount()}, interest{DecimalAmount()},
        fee{DecimalAmount()}, total{DecimalAmount()};
    for (const SettlementEntry& r : rows) {
        pnl = settlementAdd(pnl, r.pnl);
        brokerage = settlementAdd(brokerage, r.brokerage);
        interest = settlementAdd(interest, r.interest);
        fee = settlementAdd(fee, r.brokerFee);
        total = settlementAdd(total, r.total);
        // One failed column rejects the whole side. The test also guards the dereferences after
        // the loop, which need all five sums to hold a value.
        if (!pnl || !brokerage || !interest || !fee || !total)
            return std::nullopt;
    }
    // The values are matched to the fields by position. All are doubles, so reordering
    // SettlementTotalModel would swap sums without a compile error.
    return SettlementTotalModel{pnl->toDouble(), brokerage->toDouble(), interest->toDouble(), fee->toDouble(),
                                total->toDouble()};
}

} // namespace

double settlementReal(const QJsonValue& value) {
    return lenientRealFromJson(value);
}

QString settlementDisplayRole(const QString& role) {
    const QString trimmed = role.trimmed();
    const QString upper = trimmed.toUpper();
    if (upper == u"MASTER")
        return QStringLiteral("M");
    if (upper == u"CLIENT")
        return QStringLiteral("C");
    if (upper == u"BROKER")
        return QStringLiteral("B");
    // The original case is kept, so "m" stays "m". isMaster upper-cases for itself and still
    // recognises it.
    return trimmed;
}

SettlementEntry SettlementEntry::fromApiJson(const QJsonObject& json) {
    SettlementEntry e;
    e.profileId = jsonScalarText(jsonFirstGiven(json, {"profile_id", "userId"}));
    e.username = jsonScalarText(json.value(QLatin1String("username")));
    e.userType = settlementDisplayRole(jsonScalarText(jsonFirstGiven(json, {"role", "userType"})));
    e.pnl = settlementReal(json.value(QLatin1String("pnl")));
    e.brokerage = settlementReal(json.value(QLatin1String("brokerage")));
    e.interest = settlementReal(json.value(QLatin1String("interest")));
    e.brokerFee = settlementReal(jsonFirstGiven(json, {"introducer_fee", "percentageWise"}));
    e.total = settlementReal(json.value(QLatin1String("total")));
    e.upperPnlSharingPct = settlementReal(json.value(QLatin1String("upper_pnl_sharing_pct")));
    e.pnlSharingPct = settlementReal(jsonFirstGiven(json, {"pnl_sharing_pct", "pnlSharingPct"}));
    return e;
}

// Both spellings occur: fromApiJson stores the shortened role, while
// SettlementDrillLevel::headerLabel copies in its own user type without shortening it.
bool SettlementEntry::isMaster() const {
    const QString upper = userType.trimmed().toUpper();
    return upper == u"MASTER" || upper == u"M";
}

QString SettlementEntry::formatSharePct(double value) {
    // The cast to qint64 is defined only for finite values in its range, so the limits must be
    // tested first. Below 9.0e15 a double still holds each whole number exactly.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    QString text = realToFixed(value);
    if (text.endsWith(QLatin1Char('0'))) {
        // The decimal point stops this loop, so zeros of the whole part survive: 100.001 becomes
        // "100.00", then "100.", then "100".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString SettlementEntry::displayUsername(bool parenthesis, bool header) const {
    const QString type = userType.trimmed();
    if (type.isEmpty())
        return username;
    // A master "user1" of type "M" with a share of 12.5 reads "user1 [M - 12.5]", while a client
    // reads "user1 [C]".
    const QString tag = isMaster() ? type + QStringLiteral(" - ") + formatSharePct(pnlSharingPct) : type;
    if (parenthesis && !header)
        return username + QStringLiteral(" (") + tag + QLatin1Char(')');
    return username + QStringLiteral(" [") + tag + QLatin1Char(']');
}

// The sums stand or fall together: one amount out of range gives a model of zeros, not a partly
// filled one.
SettlementTotalModel SettlementTotalModel::fromRows(const QList<SettlementEntry>& rows) {
    // Rows with an amount beyond the exact range are refused by the reader before they get here.
    return settlementExactTotals(rows).value_or(SettlementTotalModel{});
}

SettlementReport SettlementReport::fromApiData(const QJsonObject& data) {
    SettlementReport report;
    const QJsonValue profit = data.value(QLatin1String("profit"));
    const QJsonValue loss = data.value(QLatin1String("loss"));
    // toObject gives an empty object for a missing or mistyped side, so a reply with only one side
    // doesn't fail here.
    report.profitRows = jsonObjectList(profit.toObject().value(QLatin1String("rows")), &SettlementEntry::fromApiJson);
    report.lossRows = jsonObjectList(loss.toObject().value(QLatin1String("rows")), &SettlementEntry::fromApiJson);
    const QJsonValue admin = data.value(QLatin1String("admin"));
    if (admin.isObject())
        settlementInsertAdmin(report, admin.toObject());
    const QJsonValue our = data.value(QLatin1String("our"));
    // Both inserts prepend, so this one must run second to leave our row above the
    // administrator's.
    if (our.isObject())
        settlementInsertOurs(report, our.toObject());
    // The totals are taken after both inserts, so they include the administrator's row and ours.
    report.profitTotals = SettlementTotalModel::fromRows(report.profitRows);
    report.lossTotals = SettlementTotalModel::fromRows(report.lossRows);
    const QJsonObject ourObject = our.toObject();
    const QJsonValue ourPnl = ourObject.value(QLatin1String("pnl"));
    // The fallback depends on presence, not on value: "our" with a P&L of 0 keeps 0 even when
    // "our_pnl" is 50. The flat keys fill only these two fields and never add a row.
    report.ourPnl = settlementReal(
        our.isObject() && !ourPnl.isUndefined() && !ourPnl.isNull() ? ourPnl : data.value(QLatin1String("our_pnl")));
    const QJsonValue ourBrk = ourObject.value(QLatin1String("brokerage"));
    report.ourBrokerage = settlementReal(
        our.isObject() && !ourBrk.isUndefined() && !ourBrk.isNull() ? ourBrk : data.value(QLatin1String("our_brk")));
    return report;
}

double SettlementReport::ourTotal() const {
    // The reader has already tried this same sum with settlementAdd, so a report it returned stays
    // within range here.
    return (settlementExact(ourPnl) + settlementExact(std::fabs(ourBrokerage))).toDouble();
}

QString SettlementDrillLevel::headerLabel() const {
    if (username.isEmpty())
        return QString();
    SettlementEntry e;
    e.profileId = QString::number(profileId);
    e.username = username;
    e.userType = userType;
    // The handed-over share goes into the entry's own share because that is the field
    // displayUsername prints.
    e.pnlSharingPct = upperPnlSharingPct;
    return e.headerDisplayLabel();
}

Result<SettlementReport> readSettlementStatementReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // Only the boolean true passes. A 1 or the text "true" is handled as a failure reply.
    if (root.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = root.value(QLatin1String("data"));
        if (!data.isObject())
            return ServerFailure(QStringLiteral("Settlement statement response is missing payload."));
        SettlementReport report = SettlementReport::fromApiData(data.toObject());
        // The sides are summed again because fromRows hides a failure behind zeros. Our own
        // figures need a separate test, since they may come from "our_pnl" and "our_brk", which
        // are in no row.
        const bool exact = settlementExactTotals(report.profitRows) && settlementExactTotals(report.lossRows) &&
                           settlementAdd(settlementAdd(DecimalAmount(), report.ourPnl), std::fabs(report.ourBrokerage));
        if (!exact)
            return ServerFailure(QStringLiteral("The settlement statement holds an amount too large to add up exactly, "
                                                "so it is not shown."));
        return report;
    }
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch settlement statement.")));
}

} // namespace brakenvale
