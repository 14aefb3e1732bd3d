#include "sandbox/settlement_report_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/text_pdf.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// The period the ledger's open period books into: the open one, else (between a run and the
// opening of the next period) the newest scheduled one, where the trades since the run fall.
std::optional<qint64> srCurrentPeriodId(SandboxServer& server) {
    std::optional<qint64> scheduled;
    for (const SettlementDeskPeriod& p : settlementDeskPeriods(server)) {
        if (p.status == u"OPEN")
            return p.id;
        if (p.status == u"SCHEDULED" && (!scheduled || p.id > *scheduled))
            scheduled = p.id;
    }
    return scheduled;
}

bool srIsCurrent(SandboxServer& server, const SettlementDeskPeriod& period) {
    return period.status != u"CLOSED" && srCurrentPeriodId(server) == period.id;
}

std::optional<SettlementDeskPeriod> srPeriod(SandboxServer& server, const SandboxRequest& request) {
    bool ok = false;
    const qint64 id = request.query.queryItemValue(QStringLiteral("settlement_period_id")).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const SettlementDeskPeriod& p : settlementDeskPeriods(server))
        if (p.id == id)
            return p;
    return std::nullopt;
}

// A tree's result of a period from the ledger: a settled period's bills, or for the open period
// what the trades book has realised and brokerage charged so far, with the M2M at the live prices.
struct SrFigures {
    DecimalAmount pnl;
    DecimalAmount brokerage;
    DecimalAmount interest;
};
// Each user's result of the period in `scope`, by profile id.
QHash<int, LedgerUserResult> srResultsOf(SandboxServer& server, const QSet<int>& scope, qint64 periodId) {
    QHash<int, LedgerUserResult> out;
    const LedgerSettlements& settled = ledgerSettlements(server);
    if (settled.periods.contains(periodId)) {
        for (const LedgerBill& bill : settled.periods.value(periodId).bills)
            if (scope.contains(bill.profileId)) {
                out[bill.profileId].pnl += bill.pnl;
                out[bill.profileId].brokerage += bill.brokerage;
                out[bill.profileId].interest += bill.interest;
            }
        return out;
    }
    if (srCurrentPeriodId(server) != periodId)
        return out;
    const TradingEngine* engine = TradingEngine::of(server);
    for (const LedgerPosition& p : ledgerOpenPeriod(server, [&scope](int id) { return scope.contains(id); })) {
        out[p.profileId].pnl += p.realised + ledgerLiveM2m(engine, p);
        out[p.profileId].brokerage += p.brokerage;
    }
    for (LedgerUserResult& result : out) {
        result.pnl = result.pnl.rounded(2);
        result.brokerage = result.brokerage.rounded(2);
    }
    return out;
}
// The rows of a profile's statement: its children in `tree` that a statement lists (the super
// admin's direct downline is its admins; below them, masters and clients), each with its downline.
struct SrDownline {
    const DirectoryUser* child = nullptr;
    QSet<int> scope;
};
QList<SrDownline> srDownlinesOf(const UserDirectory& directory, const LedgerTree& tree, int profileId) {
    QList<SrDownline> out;
    for (int childId : tree.childrenOf(profileId)) {
        const DirectoryUser* child = directory.byId(childId);
        if (child && (child->role == u"ADMIN" || child->role == u"MASTER" || child->role == u"CLIENT"))
            out.append(SrDownline{child, tree.scopeOf(childId)});
    }
    return out;
}
// Each row's results, from one reckoning of the period for all the rows' users together (every
// user's result is its own, whichever others are reckoned with it), in the rows' order.
QList<QHash<int, LedgerUserResult>> srResultsOfRows(SandboxServer& server, const QList<SrDownline>& rows,
                                                    qint64 periodId) {
    QSet<int> everyone;
    for (const SrDownline& row : rows)
        everyone.unite(row.scope);
    const QHash<int, LedgerUserResult> all = srResultsOf(server, everyone, periodId);
    QList<QHash<int, LedgerUserResult>> out;
    out.reserve(rows.size());
    for (const SrDownline& row : rows) {
        QHash<int, LedgerUserResult>& results = out.emplace_back();
        for (int id : row.scope)
            if (const auto it = all.constFind(id); it != all.constEnd())
                results.insert(id, *it);
    }
    return out;
}
SrFigures srSum(const QHash<int, LedgerUserResult>& results) {
    SrFigures sum;
    for (const LedgerUserResult& result : results) {
        sum.pnl += result.pnl;
        sum.brokerage += result.brokerage;
        sum.interest += result.interest;
    }
    return sum;
}

// The profile a request names that the caller reaches (the caller without one); none for another.
// A settled week's profile is reached in the week's tree too (`settlementReportReachedInWeek`).
std::optional<int> srProfile(SandboxServer& server, const UserDirectory& directory, const SandboxAccount& caller,
                             const SandboxRequest& request, bool required) {
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (asked.isEmpty())
        return required ? std::nullopt : std::optional<int>(caller.id);
    bool ok = false;
    const int profile = asked.toInt(&ok);
    if (!ok || (!accessReaches(directory, caller, profile) &&
                !settlementReportReachedInWeek(server, directory, caller, request, profile)))
        return std::nullopt;
    return profile;
}

SandboxReply srStatement(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || (period->status == u"SCHEDULED" && !srIsCurrent(server, *period)))
        return SandboxReply::error(404, QStringLiteral("Settlement period not found."));
    const std::optional<int> profile = srProfile(server, *directory, *caller, request, false);
    if (!profile)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const DirectoryUser* owner = directory->byId(*profile);
    // A settled period shares by the sharing of its run.
    const LedgerSharingAsOf asOf = ledgerSettledSharing(server, period->id);
    const LedgerTree tree(*directory, asOf);
    QJsonArray profit, loss;
    QHash<int, LedgerUserResult> downline;
    const QList<SrDownline> rows = srDownlinesOf(*directory, tree, *profile);
    const QList<QHash<int, LedgerUserResult>> rowResults = srResultsOfRows(server, rows, period->id);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DirectoryUser* child = rows[i].child;
        const QHash<int, LedgerUserResult>& results = rowResults[i];
        downline.insert(results);
        const SrFigures f = srSum(results);
        // The share the row's users give the statement's profile, in per cent of their result.
        const LedgerSharePercents percents =
            ledgerSharePercentsAt(*directory, *profile, child->role == u"CLIENT" ? *profile : child->id, asOf);
        // Interest is what carrying positions over a run was charged by the users' trade settings
        // (sandbox/ledger.h); no introducer fee is paid by the sandbox's settings.
        const DecimalAmount total = f.pnl - f.brokerage - f.interest;
        const QJsonObject row{{"profile_id", child->id},
                              {"username", child->userName},
                              {"role", child->role},
                              {"pnl", ledgerMoney(f.pnl)},
                              {"brokerage", ledgerMoney(f.brokerage)},
                              {"interest", ledgerMoney(f.interest)},
                              {"introducer_fee", 0},
                              {"total", ledgerMoney(total)},
                              {"upper_pnl_sharing_pct", percents.pnlKept},
                              {"pnl_sharing_pct", ledgerSharingAt(*directory, child->id, asOf).pnlPct}};
        (total.isNegative() ? loss : profit).append(row);
    }
    QJsonObject data{{"settlement_period_id", period->id},
                     {"profit", QJsonObject{{"rows", profit}}},
                     {"loss", QJsonObject{{"rows", loss}}}};
    // What the profile keeps of what reached it, and what it passes to the level above.
    const LedgerLevelShares shares = ledgerSharesAt(*directory, *profile, downline, asOf);
    data.insert("our", QJsonObject{{"pnl", ledgerMoney(shares.pnl.kept)},
                                   {"brokerage", ledgerMoney(shares.brokerage.kept)},
                                   {"interest", 0}});
    if (owner && tree.parentOf(*owner) > 0) {
        const DecimalAmount upPnl = shares.pnl.passedUp;
        const DecimalAmount upBrk = shares.brokerage.passedUp;
        data.insert("admin", QJsonObject{{"parent_profile_id", tree.parentOf(*owner)},
                                         {"pnl", ledgerMoney(upPnl)},
                                         {"brokerage", ledgerMoney(upBrk)},
                                         {"interest", 0},
                                         {"total", ledgerMoney(upPnl + upBrk)}});
    }
    return SandboxReply::ok(data);
}

// The settlement weeks a sharing report reads, and the period it names: "This Week" the current
// period, "Previous Week" the newest closed one, "Week" the open or closed week of
// "settlement_period_id", "Custom Period" every closed or current week lying wholly between
// "from_date" and "to_date" ("yyyy-MM-dd", both days counted), named by that range.
struct SrSharingWeeks {
    QList<qint64> ids;
    QString start;
    QString end;
};
std::variant<SrSharingWeeks, SandboxReply> srSharingWeeks(SandboxServer& server, const SandboxRequest& request,
                                                          const QString& choice) {
    const std::optional<qint64> current = srCurrentPeriodId(server);
    const QList<SettlementDeskPeriod> periods = settlementDeskPeriods(server);
    const auto one = [&](const std::optional<SettlementDeskPeriod>& p) -> std::variant<SrSharingWeeks, SandboxReply> {
        if (!p)
            return SandboxReply::error(404, QStringLiteral("No settlement week to share for ") + choice + u'.');
        return SrSharingWeeks{{p->id}, p->start, p->end};
    };
    if (choice == u"This Week" || choice == u"Previous Week") {
        std::optional<SettlementDeskPeriod> out;
        for (const SettlementDeskPeriod& p : periods) {
            if (choice == u"This Week" && current == p.id)
                return one(p);
            if (choice == u"Previous Week" && p.status == u"CLOSED" && (!out || p.id > out->id))
                out = p;
        }
        return one(out);
    }
    if (choice == u"Week") {
        const std::optional<SettlementDeskPeriod> asked = srPeriod(server, request);
        if (!asked || (asked->status != u"CLOSED" && asked->id != current))
            return SandboxReply::error(404, QStringLiteral("No sharing for this settlement week."));
        return one(asked);
    }
    if (choice == u"Custom Period") {
        const QString from = request.query.queryItemValue(QStringLiteral("from_date"));
        const QString to = request.query.queryItemValue(QStringLiteral("to_date"));
        const QDate fromDay = QDate::fromString(from, Qt::ISODate);
        const QDate toDay = QDate::fromString(to, Qt::ISODate);
        if (!fromDay.isValid() || !toDay.isValid() || toDay < fromDay)
            return SandboxReply::error(400, QStringLiteral("Choose a period with a start and an end (yyyy-MM-dd)."));
        SrSharingWeeks weeks{{}, fromDay.toString(Qt::ISODate), toDay.toString(Qt::ISODate)};
        for (const SettlementDeskPeriod& p : periods) {
            const QDate start = QDate::fromString(p.start, Qt::ISODate);
            const QDate end = QDate::fromString(p.end, Qt::ISODate);
            if ((p.status == u"CLOSED" || p.id == current) && start >= fromDay && end <= toDay)
                weeks.ids.append(p.id);
        }
        if (weeks.ids.isEmpty())
            return SandboxReply::error(404, QStringLiteral("No settlement week lies wholly inside ") + weeks.start +
                                                QStringLiteral(" to ") + weeks.end + u'.');
        std::sort(weeks.ids.begin(), weeks.ids.end());
        return weeks;
    }
    return SandboxReply::error(
        400, QStringLiteral("Choose This Week, Previous Week, a settlement week or a custom period."));
}

// A row's kind as the sharing report shows it: "M" for a master, "C" for a client, "A" for an
// administrator.
QString srSharingKind(const QString& role) {
    if (role == u"MASTER")
        return QStringLiteral("M");
    if (role == u"CLIENT")
        return QStringLiteral("C");
    return role == u"ADMIN" ? QStringLiteral("A") : role;
}

struct SrSharingSide {
    QJsonArray rows;
    DecimalAmount pnl;
    DecimalAmount percentWise;
    DecimalAmount total;

    QJsonObject totals() const {
        return QJsonObject{{"totalPnl", ledgerMoney(pnl)},
                           {"totalPercentWise", ledgerMoney(percentWise)},
                           {"totalAmount", ledgerMoney(total)}};
    }
};

// The statement's rows with the share each gives the report's profile: "pnl" and "total" are the
// statement row's P&L and P&L less brokerage and the interest a run charged (its side goes by the
// total, as on the statement);
// "percentWise" is the part of the row's result that falls to the profile by the sharing rule, in
// the profile's own sign, as its statement's "our" P&L and its bill's "Our P&L share" give it (so
// the rows' shares sum to that P&L).
SandboxReply srSharing(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    // Form-encoded: a "+" is a blank.
    const QString choice = QUrl::fromPercentEncoding(
        request.query.queryItemValue(QStringLiteral("period"), QUrl::FullyEncoded).replace(u'+', u' ').toUtf8());
    std::variant<SrSharingWeeks, SandboxReply> chosen = srSharingWeeks(server, request, choice);
    if (SandboxReply* refused = std::get_if<SandboxReply>(&chosen))
        return *refused;
    const SrSharingWeeks& weeks = std::get<SrSharingWeeks>(chosen);
    const std::optional<int> profile = srProfile(server, *directory, *caller, request, false);
    if (!profile)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    // Each week's rows are the profile's children in the tree that week settled in (the open
    // week's as it is now), each week's result shared by the sharing it settled with.
    struct SrSharingRow {
        const DirectoryUser* child = nullptr;
        SrFigures figures;
        DecimalAmount share;
    };
    QList<SrSharingRow> rows;
    QHash<int, qsizetype> rowOf;
    for (qint64 week : weeks.ids) {
        const LedgerSharingAsOf asOf = ledgerSettledSharing(server, week);
        const LedgerTree tree(*directory, asOf);
        const QList<SrDownline> children = srDownlinesOf(*directory, tree, *profile);
        const QList<QHash<int, LedgerUserResult>> childResults = srResultsOfRows(server, children, week);
        for (qsizetype i = 0; i < children.size(); ++i) {
            const DirectoryUser* child = children[i].child;
            const int childId = child->id;
            const QHash<int, LedgerUserResult>& results = childResults[i];
            const SrFigures weekFigures = srSum(results);
            auto at = rowOf.constFind(childId);
            if (at == rowOf.constEnd()) {
                at = rowOf.insert(childId, rows.size());
                rows.append(SrSharingRow{child, {}, {}});
            }
            SrSharingRow& row = rows[*at];
            row.figures.pnl += weekFigures.pnl;
            row.figures.brokerage += weekFigures.brokerage;
            row.figures.interest += weekFigures.interest;
            row.share += ledgerSharesAt(*directory, *profile, results, asOf).pnl.kept;
        }
    }
    SrSharingSide profit, loss;
    for (const SrSharingRow& row : std::as_const(rows)) {
        const SrFigures& f = row.figures;
        const DecimalAmount total = f.pnl - f.brokerage - f.interest;
        SrSharingSide& side = total.isNegative() ? loss : profit;
        side.rows.append(QJsonObject{{"userId", QString::number(row.child->id)},
                                     {"username", row.child->userName},
                                     {"userType", srSharingKind(row.child->role)},
                                     {"pnl", ledgerMoney(f.pnl)},
                                     {"percentWise", ledgerMoney(row.share)},
                                     {"total", ledgerMoney(total)}});
        side.pnl += f.pnl;
        side.percentWise += row.share;
        side.total += total;
    }
    QJsonObject data{{"period_start", weeks.start}, {"period_end", weeks.end},        {"profitList", profit.rows},
                     {"lossList", loss.rows},       {"profitTotal", profit.totals()}, {"lossTotal", loss.totals()}};
    if (weeks.ids.size() == 1)
        data.insert("settlement_period_id", weeks.ids.front());
    return SandboxReply::ok(data);
}

// One line of a bill, each priced so that its P&L can be checked from the line alone, a side
// (bought or sold) and a kind:
// - "B/F": a position brought forward into the period at the price it was carried at;
// - "Trade": a fill of the period, at its own time;
// - "Settlement" (carried on) or "Square-off": what closed the position at the settlement price.
// A line's P&L is (settlement price - price) x quantity, bought positive and sold negative, so a
// symbol's lines add up to its P&L; without a settlement price (the current period, or an
// exchange the run did not settle) a line has none.
struct SrBillLine {
    QDateTime at;
    QString username;
    QString symbol;
    QString kind;
    bool buy = true;
    qint64 quantity = 0; // units, never negative
    DecimalAmount price;
    std::optional<DecimalAmount> settlementPrice;
    std::optional<DecimalAmount> pnl;
    DecimalAmount brokerage;
};

// A symbol's name and exchange by its id.
QPair<QString, QString> srSymbolOf(qint64 symbolId) {
    if (const CatalogueSymbol* symbol = catalogueSymbolById(symbolId))
        return {symbol->symbol, symbol->exchange};
    return {QString::number(symbolId), QString()};
}

// The lines of a period's bill of the users in `scope`: for a settled period the positions it
// started with, the fills its run settled and what closed each position at its settlement price;
// for the current period the positions carried into it and its fills so far. By user, symbol and
// time; the settlement's own closes, which no book lists, become the closing lines.
QList<SrBillLine> srBillLinesOf(SandboxServer& server, const UserDirectory& directory, const QSet<int>& scope,
                                const SettlementDeskPeriod& period) {
    const TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return {};
    const LedgerSettlements& settled = ledgerSettlements(server);
    const auto found = settled.periods.constFind(period.id);
    const bool closed = found != settled.periods.constEnd();
    if (!closed && srCurrentPeriodId(server) != period.id)
        return {};
    const auto nameOf = [&directory](int id) {
        const DirectoryUser* u = directory.byId(id);
        return u ? u->userName : QString::number(id);
    };
    const QDateTime opened = QDateTime(QDate::fromString(period.start, Qt::ISODate), QTime(0, 0), Qt::UTC);
    const QDateTime ends = QDateTime(QDate::fromString(period.end, Qt::ISODate), QTime(23, 59, 59), Qt::UTC);
    struct Held {
        QString exchange;
        qint64 net = 0;
    };
    QMap<QPair<QString, QString>, Held> held; // by user name and symbol
    QList<SrBillLine> out;
    // What the period started with: a settled period's own record, else what the last run carried.
    const QHash<LedgerKey, LedgerCarry>& carriedIn = closed ? found->carriedIn : settled.carried;
    for (auto it = carriedIn.cbegin(); it != carriedIn.cend(); ++it) {
        if (it->netQuantity == 0 || !scope.contains(it.key().first))
            continue;
        const auto [symbol, exchange] = srSymbolOf(it.key().second);
        SrBillLine line{opened,
                        nameOf(it.key().first),
                        symbol,
                        QStringLiteral("B/F"),
                        it->netQuantity > 0,
                        std::abs(it->netQuantity),
                        it->price,
                        std::nullopt,
                        std::nullopt,
                        {}};
        Held& h = held[{line.username, symbol}];
        h.exchange = exchange;
        h.net += it->netQuantity;
        out.append(line);
    }
    QList<EngineOrder> fills;
    // A settled period lists the fills its run settled, a trade taken back since included: its
    // bill was written with them. The current period lists the fills that count now.
    for (const EngineOrder& o : engine->orders()) {
        if (o.settlementClose || o.settlementCarry || !scope.contains(o.profileId))
            continue;
        if (closed ? found->orders.contains(o.id)
                   : o.status == EngineOrderStatus::filled && !settled.settledOrders.contains(o.id))
            fills.append(o);
    }
    std::stable_sort(fills.begin(), fills.end(),
                     [](const EngineOrder& a, const EngineOrder& b) { return a.filledAt < b.filledAt; });
    for (const EngineOrder& o : std::as_const(fills)) {
        const bool buy = o.side == EngineOrderSide::buy;
        SrBillLine line{o.filledAt,
                        nameOf(o.profileId),
                        o.symbol,
                        QStringLiteral("Trade"),
                        buy,
                        o.quantity,
                        ledgerAmount(o.executionPrice).rounded(2),
                        std::nullopt,
                        std::nullopt,
                        ledgerAmount(o.brokerage).rounded(2)};
        Held& h = held[{line.username, o.symbol}];
        h.exchange = o.exchange;
        h.net += buy ? o.quantity : -o.quantity;
        out.append(line);
    }
    if (closed) {
        // What a position left open was carried into the next period with, if its run carried it.
        const QHash<LedgerKey, LedgerCarry>* carriedOut = &found->carriedOut;
        QSet<QPair<QString, QString>> carriedOn;
        for (auto it = carriedOut->cbegin(); it != carriedOut->cend(); ++it)
            if (it->netQuantity != 0 && scope.contains(it.key().first))
                carriedOn.insert({nameOf(it.key().first), srSymbolOf(it.key().second).first});
        for (SrBillLine& line : out) {
            const Held h = held.value({line.username, line.symbol});
            if (!found->exchanges.contains(h.exchange.toUpper()) || !found->prices.contains(line.symbol.toUpper()))
                continue;
            const DecimalAmount settle = found->prices.value(line.symbol.toUpper());
            const std::optional<DecimalAmount> move = (settle - line.price).times(line.quantity);
            line.settlementPrice = settle;
            line.pnl = move ? std::optional<DecimalAmount>(line.buy ? *move : -*move) : std::nullopt;
        }
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (it->net == 0 || !found->exchanges.contains(it->exchange.toUpper()) ||
                !found->prices.contains(it.key().second.toUpper()))
                continue;
            const DecimalAmount settle = found->prices.value(it.key().second.toUpper());
            out.append(
                SrBillLine{ends,
                           it.key().first,
                           it.key().second,
                           carriedOn.contains(it.key()) ? QStringLiteral("Settlement") : QStringLiteral("Square-off"),
                           it->net < 0,
                           std::abs(it->net),
                           settle,
                           settle,
                           DecimalAmount(),
                           {}});
        }
    }
    // Brought forward first, then the fills by time, then the close.
    const auto rank = [](const SrBillLine& l) { return l.kind == u"B/F" ? 0 : l.kind == u"Trade" ? 1 : 2; };
    std::stable_sort(out.begin(), out.end(), [&rank](const SrBillLine& a, const SrBillLine& b) {
        const int ra = rank(a), rb = rank(b);
        return std::tie(a.username, a.symbol, ra, a.at) < std::tie(b.username, b.symbol, rb, b.at);
    });
    return out;
}
// A line's cells as every format of the bill writes them; "-" where a line has no figure.
QStringList srLineCells(const SrBillLine& l) {
    const auto money = [](const std::optional<DecimalAmount>& v) { return v ? v->toFixed(2) : QStringLiteral("-"); };
    return {l.at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            l.username,
            l.kind,
            l.symbol,
            l.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"),
            QString::number(l.quantity),
            l.price.toFixed(2),
            money(l.settlementPrice),
            money(l.pnl),
            l.brokerage.toFixed(2)};
}
const QStringList& srLineHeadings() {
    static const QStringList headings{QStringLiteral("Time (UTC)"), QStringLiteral("User"),
                                      QStringLiteral("Line"),       QStringLiteral("Symbol"),
                                      QStringLiteral("Side"),       QStringLiteral("Quantity"),
                                      QStringLiteral("Price"),      QStringLiteral("Settlement Price"),
                                      QStringLiteral("P&L"),        QStringLiteral("Brokerage")};
    return headings;
}
// The lines' sums: P&L (of the lines that have one) and brokerage.
QPair<DecimalAmount, DecimalAmount> srLineSums(const QList<SrBillLine>& lines) {
    DecimalAmount pnl, brokerage;
    for (const SrBillLine& l : lines) {
        pnl += l.pnl.value_or(DecimalAmount());
        brokerage += l.brokerage;
    }
    return {pnl, brokerage};
}
QStringList srLineTotalCells(const QList<SrBillLine>& lines) {
    const auto [pnl, brokerage] = srLineSums(lines);
    QStringList cells(srLineHeadings().size());
    cells[0] = QStringLiteral("Total");
    cells[8] = pnl.toFixed(2);
    cells[9] = brokerage.toFixed(2);
    return cells;
}

struct SrBill {
    QString username;
    QString period;
    QString type;
    double pnl = 0;
    double brokerage = 0;
    // A user with a downline: what it keeps of its downline's result and passes up, by the
    // ledger's sharing rule (house side).
    std::optional<LedgerLevelShares> shares;
    // What the figures are made of (SrBillLine), by user, symbol and time.
    QList<SrBillLine> lines{};
    // The interest its run charged for carrying positions, and what the bill comes to after the
    // brokerage and that interest: what the run booked into the credit.
    double interest = 0;
    double net = 0;
};

// The bill's sharing lines, label and amount, in order (none for a client's bill).
QList<QPair<QString, double>> srBillShares(const SrBill& bill) {
    if (!bill.shares)
        return {};
    const LedgerLevelShares& s = *bill.shares;
    return {{QStringLiteral("Our P&L share"), ledgerMoney(s.pnl.kept)},
            {QStringLiteral("Our brokerage share"), ledgerMoney(s.brokerage.kept)},
            {QStringLiteral("Passed up"), ledgerMoney(s.pnl.passedUp + s.brokerage.passedUp)}};
}

QString srHtmlEscape(const QString& text) {
    return text.toHtmlEscaped();
}

QByteArray srBillHtml(const SrBill& bill) {
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Settlement Bill</title></head>"
                       "<body><h1>Settlement Bill (%1)</h1><p>User: %2</p><p>Period: %3</p>"
                       "<table><tr><th>P&amp;L</th><th>Brokerage</th><th>Net</th></tr>"
                       "<tr><td>%4</td><td>%5</td><td>%6</td></tr></table></body></html>")
            .arg(srHtmlEscape(bill.type), srHtmlEscape(bill.username), srHtmlEscape(bill.period), moneyText(bill.pnl),
                 moneyText(bill.brokerage), moneyText(bill.net));
    QString shares;
    if (bill.interest != 0)
        shares += QStringLiteral("<p>Interest: %1</p>").arg(moneyText(bill.interest));
    for (const auto& [label, value] : srBillShares(bill))
        shares += QStringLiteral("<p>%1: %2</p>").arg(srHtmlEscape(label), moneyText(value));
    shares += QStringLiteral("<h2>Lines</h2>");
    if (bill.lines.isEmpty()) {
        shares += QStringLiteral("<p>No trades in this period.</p>");
    } else {
        shares += QStringLiteral("<table class=\"lines\"><tr>");
        for (const QString& heading : srLineHeadings())
            shares += QStringLiteral("<th>") + srHtmlEscape(heading) + QStringLiteral("</th>");
        shares += QStringLiteral("</tr>");
        QList<QStringList> rows;
        for (const SrBillLine& line : bill.lines)
            rows.append(srLineCells(line));
        rows.append(srLineTotalCells(bill.lines));
        for (const QStringList& cells : std::as_const(rows)) {
            shares += QStringLiteral("<tr>");
            for (const QString& cell : cells)
                shares += QStringLiteral("<td>") + srHtmlEscape(cell) + QStringLiteral("</td>");
            shares += QStringLiteral("</tr>");
        }
        shares += QStringLiteral("</table>");
    }
    return QString(html)
        .replace(QStringLiteral("</table></body>"), QStringLiteral("</table>") + shares + QStringLiteral("</body>"))
        .toUtf8();
}

QStringList srBillLines(const SrBill& bill) {
    QStringList lines{QStringLiteral("Settlement Bill (%1)").arg(bill.type), QStringLiteral("User: ") + bill.username,
                      QStringLiteral("Period: ") + bill.period, QStringLiteral("P&L: ") + moneyText(bill.pnl),
                      QStringLiteral("Brokerage: ") + moneyText(bill.brokerage)};
    if (bill.interest != 0)
        lines.append(QStringLiteral("Interest: ") + moneyText(bill.interest));
    lines.append(QStringLiteral("Net: ") + moneyText(bill.net));
    for (const auto& [label, value] : srBillShares(bill))
        lines.append(label + QStringLiteral(": ") + moneyText(value));
    qsizetype trades = 0;
    for (const SrBillLine& line : bill.lines)
        trades += line.kind == u"Trade" ? 1 : 0;
    lines.append(QStringLiteral("Trades: ") + QString::number(trades));
    return lines;
}

QByteArray srBillXlsx(const SrBill& bill) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bill.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Bill");
    const QStringList labels{QStringLiteral("Settlement Bill"), QStringLiteral("User"),
                             QStringLiteral("Period"),          QStringLiteral("P&L"),
                             QStringLiteral("Brokerage"),       QStringLiteral("Net")};
    worksheet_write_string(sheet, 0, 0, labels[0].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 0, 1, bill.type.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 1, 0, labels[1].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 1, 1, bill.username.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 2, 0, labels[2].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 2, 1, bill.period.toUtf8().constData(), nullptr);
    const double values[] = {bill.pnl, bill.brokerage, bill.net};
    for (int i = 0; i < 3; ++i) {
        worksheet_write_string(sheet, lxw_row_t(3 + i), 0, labels[3 + i].toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(3 + i), 1, values[i], nullptr);
    }
    lxw_row_t row = 6;
    if (bill.interest != 0) {
        worksheet_write_string(sheet, row, 0, "Interest", nullptr);
        worksheet_write_number(sheet, row++, 1, bill.interest, nullptr);
    }
    for (const auto& [label, value] : srBillShares(bill)) {
        worksheet_write_string(sheet, row, 0, label.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row++, 1, value, nullptr);
    }
    // The lines under the figures, a blank row between: text cells but the quantity and the
    // amounts, which are numbers (a missing figure stays blank), then their sums.
    ++row;
    for (int c = 0; c < srLineHeadings().size(); ++c)
        worksheet_write_string(sheet, row, lxw_col_t(c), srLineHeadings()[c].toUtf8().constData(), nullptr);
    const auto number = [&](lxw_col_t col, const std::optional<DecimalAmount>& value) {
        if (value)
            worksheet_write_number(sheet, row, col, value->toDouble(), nullptr);
    };
    for (const SrBillLine& line : bill.lines) {
        ++row;
        const QStringList cells = srLineCells(line);
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(sheet, row, lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 5, double(line.quantity), nullptr);
        number(6, line.price);
        number(7, line.settlementPrice);
        number(8, line.pnl);
        number(9, line.brokerage);
    }
    ++row;
    const auto [pnlSum, brokerageSum] = srLineSums(bill.lines);
    worksheet_write_string(sheet, row, 0, "Total", nullptr);
    number(8, pnlSum);
    number(9, brokerageSum);
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SandboxReply srBytes(QByteArray bytes, QByteArray type) {
    SandboxReply reply;
    reply.body = std::move(bytes);
    reply.contentType = std::move(type);
    return reply;
}

SandboxReply srBillReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || (period->status != u"CLOSED" && !srIsCurrent(server, *period)))
        return SandboxReply::error(404, QStringLiteral("No bills for this settlement period."));
    const std::optional<int> profile = srProfile(server, *directory, *caller, request, true);
    const DirectoryUser* user = profile ? directory->byId(*profile) : nullptr;
    if (!user)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const QString type = request.query.queryItemValue(QStringLiteral("type"));
    if (type != u"regular" && type != u"advance")
        return SandboxReply::error(400, QStringLiteral("Unknown bill type."));
    // A settled period's bill is of the tree its run found.
    const LedgerSharingAsOf asOf = ledgerSettledSharing(server, period->id);
    const LedgerTree tree(*directory, asOf);
    const QSet<int> scope = tree.scopeOf(user->id);
    const QHash<int, LedgerUserResult> results = srResultsOf(server, scope, period->id);
    const SrFigures f = srSum(results);
    SrBill bill{user->userName,
                period->start + QStringLiteral(" to ") + period->end,
                type == u"regular" ? QStringLiteral("Regular") : QStringLiteral("Advance"),
                ledgerMoney(f.pnl),
                ledgerMoney(f.brokerage),
                std::nullopt};
    bill.interest = ledgerMoney(f.interest);
    bill.net = ledgerMoney(f.pnl - f.brokerage - f.interest);
    if (!tree.childrenOf(user->id).isEmpty())
        bill.shares = ledgerSharesAt(*directory, user->id, results, asOf);
    const QString format = request.query.queryItemValue(QStringLiteral("format"));
    bill.lines = srBillLinesOf(server, *directory, scope, *period);
    // The printed period covers every fill's own day: fills booked between a run and the next
    // period's start belong to that next period.
    QString from = period->start;
    QString to = period->end;
    for (const SrBillLine& line : std::as_const(bill.lines)) {
        if (line.kind != u"Trade")
            continue;
        const QString day = catalogueMarketDay(line.at).toString(Qt::ISODate);
        from = std::min(from, day);
        to = std::max(to, day);
    }
    bill.period = from + QStringLiteral(" to ") + to;
    if (format == u"html")
        return srBytes(srBillHtml(bill), "text/html; charset=utf-8");
    if (format == u"pdf") {
        // The trades in a table under the figures, over as many pages as they take.
        QList<QStringList> rows{srLineHeadings()};
        for (const SrBillLine& line : bill.lines)
            rows.append(srLineCells(line));
        rows.append(srLineTotalCells(bill.lines));
        QByteArray pdf = bill.lines.isEmpty() ? textPdfOf(srBillLines(bill), QPageLayout::Portrait, 30, 16)
                                              : tablePdfOf(srBillLines(bill), rows);
        return pdf.isEmpty() ? SandboxReply::error(500, QStringLiteral("The bill could not be written."))
                             : srBytes(std::move(pdf), "application/pdf");
    }
    if (format == u"xlsx") {
        QByteArray sheet = srBillXlsx(bill);
        return sheet.isEmpty()
                   ? SandboxReply::error(500, QStringLiteral("The bill could not be written."))
                   : srBytes(std::move(sheet), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }
    return SandboxReply::error(400, QStringLiteral("Unknown bill format."));
}

// The period's bills as its settlement run wrote them, of the caller's tree.
QJsonArray srBills(SandboxServer& server, const UserDirectory& directory, int callerId, qint64 periodId) {
    QJsonArray out;
    // Of the tree the period settled in: its bills were shared up that tree.
    const LedgerTree tree(directory, ledgerSettledSharing(server, periodId));
    const QSet<int> scope = tree.scopeOf(callerId);
    for (const LedgerBill& bill : ledgerSettlements(server).periods.value(periodId).bills) {
        const DirectoryUser* u = directory.byId(bill.profileId);
        if (!u || !scope.contains(u->id))
            continue;
        const DirectoryUser* parent = directory.byId(tree.parentOf(*u));
        const DirectoryUser* root = u;
        while (root && tree.parentOf(*root) && directory.byId(tree.parentOf(*root)) &&
               directory.byId(tree.parentOf(*root))->role == u"MASTER")
            root = directory.byId(tree.parentOf(*root));
        out.append(QJsonObject{{"settlement_bill_id", periodId * 100000 + u->id},
                               {"profile_id", u->id},
                               {"username", u->userName},
                               {"parent_username", parent ? parent->userName : QString()},
                               {"root_master_username", root && root != u ? root->userName : QString()},
                               {"pnl", ledgerMoney(bill.pnl)},
                               {"brk", ledgerMoney(bill.brokerage)},
                               {"net_pnl", ledgerMoney(bill.net())}});
    }
    return out;
}

SandboxReply srBillSummary(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || period->status != u"CLOSED")
        return SandboxReply::error(404, QStringLiteral("No bills for this settlement period."));
    const auto [page, size] = request.pageAsked(100);
    QJsonArray bills = srBills(server, *directory, caller->id, period->id);
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (!asked.isEmpty()) {
        QJsonArray kept;
        for (const QJsonValue& b : std::as_const(bills))
            if (QString::number(b.toObject().value("profile_id").toInt()) == asked)
                kept.append(b);
        bills = kept;
    }
    const QJsonArray records = sandboxPageRows(bills, page, size);
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"totalRecordCount", bills.size()},
                                        {"pageNumber", page},
                                        {"pageSize", size},
                                        {"hasNextPage", sandboxHasNextPage(bills.size(), page, size)}});
}

} // namespace

bool settlementReportReachedInWeek(SandboxServer& server, const UserDirectory& directory, const SandboxAccount& caller,
                                   const SandboxRequest& request, int target) {
    QList<qint64> weeks;
    if (request.path.endsWith(QLatin1String("/reports/settlement/sharing"))) {
        const QString choice = QUrl::fromPercentEncoding(
            request.query.queryItemValue(QStringLiteral("period"), QUrl::FullyEncoded).replace(u'+', u' ').toUtf8());
        const std::variant<SrSharingWeeks, SandboxReply> chosen = srSharingWeeks(server, request, choice);
        if (const SrSharingWeeks* read = std::get_if<SrSharingWeeks>(&chosen))
            weeks = read->ids;
    } else if (request.path.endsWith(QLatin1String("/reports/settlement/statement")) ||
               request.path.endsWith(QLatin1String("/reports/settlement/bill")) ||
               request.path.endsWith(QLatin1String("/reports/settlement/bill-summary"))) {
        if (const std::optional<SettlementDeskPeriod> period = srPeriod(server, request))
            weeks.append(period->id);
    }
    const LedgerSettlements& settled = ledgerSettlements(server);
    for (qint64 week : std::as_const(weeks)) {
        const auto it = settled.periods.constFind(week);
        if (it == settled.periods.constEnd())
            continue;
        const LedgerTree tree(directory, &it->sharing, &it->brokers);
        if (tree.user(target) && accessReachedIn(tree, caller, target))
            return true;
    }
    return false;
}

void registerSettlementReportRoutes(SandboxServer& server) {
    QPointer<SandboxServer> srv(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/statement"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srStatement(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/sharing"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srSharing(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/bill"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srBillReply(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/bill-summary"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srBillSummary(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
}

} // namespace brakenvale::sandbox
