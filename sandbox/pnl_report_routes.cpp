#include "sandbox/pnl_report_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/books_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/market_stream.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/staff_document.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include "core/utils/staff_document_columns.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace brakenvale::sandbox {

namespace {

double pnlRound(double v) {
    return std::round(v * 100) / 100;
}

// The open period's figures of a set of positions: realised, brokerage and M2M at the live prices,
// with the open positions as the reports list them.
struct PnlRowFigures {
    DecimalAmount realised;
    DecimalAmount brokerage;
    DecimalAmount m2m;
    qint64 trades = 0;
    QJsonArray open;
};

void pnlAdd(PnlRowFigures& row, const LedgerPosition& p, const UserDirectory& directory, const TradingEngine* engine) {
    row.realised += p.realised;
    row.brokerage += p.brokerage;
    row.trades += p.trades;
    if (!p.isOpen())
        return;
    // The spread the position's user trades under, read once for its quote and its record, so that
    // a report prices the leg live as its user's close would fill.
    const EngineSpread spread = engine ? engine->spreadOf(p.profileId, p.symbolId) : EngineSpread{};
    const std::optional<EngineQuote> quote = engine ? engine->quoteUnder(p.symbol, spread) : std::nullopt;
    const DecimalAmount m2m = ledgerM2m(p, quote ? std::optional<double>(quote->bid) : std::nullopt,
                                        quote ? std::optional<double>(quote->ask) : std::nullopt);
    row.m2m += m2m;
    const DirectoryUser* user = directory.byId(p.profileId);
    const DirectoryUser* parent = user ? directory.byId(user->parentId) : nullptr;
    const std::optional<EnginePosition> held = engine ? engine->position(p.profileId, p.symbolId) : std::nullopt;
    const int lotSize = held ? std::max(1, held->lotSize) : 1;
    const qint64 units = std::abs(p.netQuantity);
    const double current = !quote ? 0 : p.netQuantity > 0 ? quote->bid : quote->ask;
    row.open.append(TradingEngine::withSpread(
        QJsonObject{{"position_id", held ? held->id : 0},
                    {"username", user ? user->userName : QString::number(p.profileId)},
                    {"parent_username", parent ? parent->userName : QString()},
                    {"profile_id", p.profileId},
                    {"symbol", p.symbol},
                    {"side", p.netQuantity > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL")},
                    {"quantity", double(units)},
                    {"lots", std::round(double(units) / lotSize * 100) / 100},
                    {"entry_price", p.averagePrice().rounded(4).toDouble()},
                    {"current_price", current},
                    {"unrealized_pnl", ledgerMoney(m2m)},
                    {"pnl_sharing_pct", 0}},
        spread, QStringLiteral("use_floor_ceiling")));
}

// The open period's positions of `scope`, by profile.
QHash<int, QList<LedgerPosition>> pnlLedgerOf(SandboxServer& server, const QSet<int>& scope,
                                              const std::function<bool(const EngineOrder&)>& fills = {}) {
    QHash<int, QList<LedgerPosition>> out;
    for (const LedgerPosition& p : ledgerOpenPeriod(
             server, [&scope](int id) { return scope.contains(id); }, fills))
        out[p.profileId].append(p);
    return out;
}

// The figures of every profile of `profiles` from a ledger of positions by profile.
PnlRowFigures pnlFiguresOf(const QHash<int, QList<LedgerPosition>>& ledger, const QSet<int>& profiles,
                           const UserDirectory& directory, const TradingEngine* engine) {
    PnlRowFigures row;
    QList<int> ids = profiles.values();
    std::sort(ids.begin(), ids.end());
    for (int id : std::as_const(ids))
        for (const LedgerPosition& p : ledger.value(id))
            pnlAdd(row, p, directory, engine);
    return row;
}

// Each profile's result of `profiles` (realised and M2M at the live prices) and brokerage, as
// the sharing rule takes them.
QHash<int, LedgerUserResult> pnlResultsOf(const QHash<int, QList<LedgerPosition>>& ledger, const QSet<int>& profiles,
                                          const TradingEngine* engine) {
    QHash<int, LedgerUserResult> out;
    for (int id : profiles) {
        const auto it = ledger.constFind(id);
        if (it == ledger.constEnd())
            continue;
        LedgerUserResult& result = out[id];
        for (const LedgerPosition& p : it.value()) {
            result.pnl += p.realised + ledgerLiveM2m(engine, p);
            result.brokerage += p.brokerage;
        }
    }
    return out;
}

// A row's P&L percentages as the report's screens take them: the part of the row's result
// (realised and M2M) the caller keeps and passes up, which they multiply the live result by. A
// row whose users enter the tree below its child (an administrator's row, over its masters'
// shares) keeps a blend of their shares, so the percentages are the split's own; with no result
// to split, the percentages at the child's entry. A split that is the entry's percentages, to the
// paisa each of the row's users' shares is rounded to, keeps them exactly: a master's saved 30 %
// is 30, not the ratio of two rounded amounts.
LedgerSharePercents pnlRowPercents(LedgerSharePercents atEntry, const LedgerLevelShares& shares, DecimalAmount result,
                                   qsizetype users) {
    const double house = (-result).toDouble();
    if (result.isZero() || house == 0)
        return atEntry;
    const DecimalAmount atPercent = (-result)
                                        .times(ledgerAmount(atEntry.pnlKept))
                                        .value_or(DecimalAmount())
                                        .dividedBy(100)
                                        .value_or(DecimalAmount());
    const DecimalAmount paisaAUser =
        DecimalAmount::fromInteger(std::max<qsizetype>(1, users)).dividedBy(100).value_or(DecimalAmount());
    if ((atPercent - shares.pnl.kept).abs() <= paisaAUser)
        return atEntry;
    atEntry.pnlKept = shares.pnl.kept.toDouble() / house * 100;
    atEntry.pnlPassedUp = shares.pnl.passedUp.toDouble() / house * 100;
    return atEntry;
}

// The roles a P&L report lists as children: the super administrator's administrators, and the
// masters and clients below them.
bool pnlReportsChild(const QString& role) {
    return role == u"ADMIN" || role == u"MASTER" || role == u"CLIENT";
}

} // namespace

namespace {

// A client's binary result of the week, by its id.
double pnlBinaryWeekOf(int clientId) {
    return double((clientId * 37) % 200 - 100) * 5;
}

// The binary figures of a child: its own week, or its clients' for a master.
double pnlBinaryOf(const UserDirectory& directory, const DirectoryUser& child) {
    if (child.role == u"CLIENT")
        return pnlBinaryWeekOf(child.id);
    double sum = 0;
    for (int id : directory.scopeOf(child.id))
        if (const DirectoryUser* u = directory.byId(id); u && u->role == u"CLIENT")
            sum += pnlBinaryWeekOf(u->id);
    return sum;
}

// What a caller keeping `pct` per cent takes of a child's binary result, house side, to the paisa
// as the ledger shares (half away from zero: a loss of 5 at 20.1 % gives 1.01). The report's rows,
// its summary and the caller's own share are all sums of these.
DecimalAmount pnlBinaryShare(double pnl, double pct) {
    return ledgerShare(-ledgerAmount(pnl), pct);
}

void registerPnlBinaryRoutes(SandboxServer& server) {
    QPointer<SandboxServer> srv(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/binary/children/pnl"),
                    [srv](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        UserDirectory* directory = srv ? userDirectory(*srv) : nullptr;
                        if (!caller || !directory)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const double pct = ledgerSharingOf(directory, caller->id).pnlPct;
                        QJsonArray records;
                        DecimalAmount realised, ours;
                        for (int childId : directory->childrenOf(caller->id)) {
                            const DirectoryUser* child = directory->byId(childId);
                            if (!child || (child->role != u"MASTER" && child->role != u"CLIENT"))
                                continue;
                            const double pnl = pnlBinaryOf(*directory, *child);
                            const DecimalAmount our = pnlBinaryShare(pnl, pct);
                            records.append(QJsonObject{{"child_profile_id", child->id},
                                                       {"username", child->userName},
                                                       {"child_role", child->role},
                                                       {"pnl_sharing_pct", pct},
                                                       {"realised_pnl", pnl},
                                                       {"our_pnl", ledgerMoney(our)},
                                                       {"can_drill", child->role == u"MASTER"}});
                            realised += ledgerAmount(pnl);
                            ours += our;
                        }
                        // The open week is the market's: India's, by the engine's clock.
                        const TradingEngine* engine = TradingEngine::of(*srv);
                        const QDate today =
                            catalogueMarketDay(engine ? engine->currentTime() : QDateTime::currentDateTimeUtc());
                        const QDate monday = today.addDays(1 - today.dayOfWeek());
                        return SandboxReply::ok(
                            QJsonObject{{"profile_id", caller->id},
                                        {"summary", QJsonObject{{"realised_pnl", ledgerMoney(realised)},
                                                                {"our_pnl", ledgerMoney(ours)},
                                                                {"record_count", records.size()}}},
                                        {"records", records},
                                        {"totalRecordCount", records.size()},
                                        {"bill_period", QJsonObject{{"from", monday.toString(Qt::ISODate)},
                                                                    {"to", monday.addDays(6).toString(Qt::ISODate)},
                                                                    {"status", QStringLiteral("open")}}}});
                    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/binary/pl-shares/our"), [srv](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            UserDirectory* directory = srv ? userDirectory(*srv) : nullptr;
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const double pct = ledgerSharingOf(directory, caller->id).pnlPct;
            DecimalAmount ours;
            for (int childId : directory->childrenOf(caller->id))
                if (const DirectoryUser* child = directory->byId(childId);
                    child && (child->role == u"MASTER" || child->role == u"CLIENT"))
                    ours += pnlBinaryShare(pnlBinaryOf(*directory, *child), pct);
            return SandboxReply::ok(QJsonObject{{"our_pnl", ledgerMoney(ours)}, {"recipient_profile_id", caller->id}});
        });
}

} // namespace

namespace {

int pnlExchangeId(const QString& exchange) {
    for (const CatalogueExchange& e : catalogueExchanges())
        if (e.name == exchange)
            return int(e.id);
    return 0;
}

// The users the caller reaches by the one reach rule: its tree and, for a broker, its own clients
// wherever they sit.
QSet<int> pnlReachedUsers(const UserDirectory& directory, const SandboxAccount& caller) {
    QSet<int> out;
    for (const DirectoryUser& user : directory.users())
        if (accessReaches(directory, caller, user.id))
            out.insert(user.id);
    return out;
}

} // namespace

SandboxReply pnlPositionsSummaryReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const bool byExchange = request.query.queryItemValue(QStringLiteral("groupBy")) == u"exchange";
    const QString exchangeName = request.query.queryItemValue(QStringLiteral("exchange_name")).trimmed();
    const QString symbolName = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
    // The caller's part of its direct clients' results, as the sharing rule of the ledger gives it.
    const LedgerSharePercents percents = ledgerSharePercentsAt(*directory, caller->id, caller->id);
    const TradingEngine* engine = TradingEngine::of(server);
    struct Row {
        QString exchange;
        QString symbol;
        qint64 symbolId = 0;
        PnlRowFigures figures;
        QHash<int, LedgerUserResult> realisedBy;
    };
    QList<Row> rows;
    QHash<QString, qsizetype> index;
    const QHash<int, QList<LedgerPosition>> ledger = pnlLedgerOf(server, pnlReachedUsers(*directory, *caller));
    QList<int> ids = ledger.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : std::as_const(ids)) {
        for (const LedgerPosition& p : ledger.value(id)) {
            if (!byExchange &&
                ((!exchangeName.isEmpty() && p.exchange.compare(exchangeName, Qt::CaseInsensitive) != 0) ||
                 (!symbolName.isEmpty() && p.symbol.compare(symbolName, Qt::CaseInsensitive) != 0)))
                continue;
            const QString key = byExchange ? p.exchange : p.exchange + QLatin1Char('|') + p.symbol;
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, rows.size());
                rows.append(Row{p.exchange, byExchange ? QString() : p.symbol, p.symbolId, {}, {}});
            }
            pnlAdd(rows[*it].figures, p, *directory, engine);
            LedgerUserResult& by = rows[*it].realisedBy[p.profileId];
            by.pnl += p.realised;
            by.brokerage += p.brokerage;
        }
    }
    QJsonArray records;
    DecimalAmount realised, brokerage, m2m;
    for (const Row& row : std::as_const(rows)) {
        const PnlRowFigures& f = row.figures;
        const LedgerLevelShares shares = ledgerSharesAt(*directory, caller->id, row.realisedBy);
        QJsonObject record{{"exchange_name", row.exchange},
                           {"exchange_id", pnlExchangeId(row.exchange)},
                           {"release_pl", ledgerMoney(f.realised)},
                           {"brk", ledgerMoney(f.brokerage)},
                           {"m2m", ledgerMoney(f.m2m)},
                           {"net_pl", ledgerMoney(f.realised + f.m2m - f.brokerage)},
                           {"pnl_sharing_pct", percents.pnlKept},
                           {"brk_sharing_pct", percents.brokerageKept},
                           {"our_pnl", ledgerMoney(shares.pnl.kept)},
                           {"our_brk", ledgerMoney(shares.brokerage.kept)},
                           {"open_positions", f.open}};
        if (!byExchange) {
            record.insert(QStringLiteral("symbol"), row.symbol);
            record.insert(QStringLiteral("symbol_id"), row.symbolId);
            record.insert(QStringLiteral("symbol_title"), row.symbol);
        }
        records.append(record);
        realised += f.realised;
        brokerage += f.brokerage;
        m2m += f.m2m;
    }
    const QJsonObject summary{{"release_pl", ledgerMoney(realised)},
                              {"brk", ledgerMoney(brokerage)},
                              {"m2m", ledgerMoney(m2m)},
                              {"net_pl", ledgerMoney(realised + m2m - brokerage)},
                              {"record_count", records.size()}};
    return SandboxReply::ok(
        QJsonObject{{"group_by", byExchange ? QStringLiteral("exchange") : QStringLiteral("symbol")},
                    {"summary", summary},
                    {"records", records}});
}

namespace {

SandboxReply pnlWeeklySummaryReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    if (!isAdministratorRole(caller->role))
        return SandboxReply::error(403, QStringLiteral("Administrators only"));
    const bool byClient = request.query.queryItemValue(QStringLiteral("group_by")) == u"client";
    const int weeks = std::clamp(request.query.queryItemValue(QStringLiteral("weeks")).toInt(), 1, 52);
    const QHash<int, QList<LedgerPosition>> open = pnlLedgerOf(server, directory->scopeOf(caller->id));
    const LedgerSettlements& settled = ledgerSettlements(server);
    QList<qint64> settledPeriods;
    const QList<SettlementDeskPeriod> periods = settlementDeskPeriods(server);
    for (auto it = periods.crbegin(); it != periods.crend(); ++it)
        if (settled.periods.contains(it->id))
            settledPeriods.append(it->id);
    // The weeks are the open period and the settled ones before it, latest first, each read in its
    // own tree: the open week's as it is now, a settled week's as its run found it. A week's rows
    // are those of the caller's tree in that week, so a row keeps the weeks it was in the caller's
    // tree, whoever has moved since, and its parent is that of the latest week it is listed in.
    std::vector<LedgerTree> trees;
    trees.reserve(std::min<qsizetype>(weeks, settledPeriods.size() + 1));
    trees.emplace_back(*directory, nullptr);
    for (qsizetype i = 0; i + 1 < weeks && i < settledPeriods.size(); ++i)
        trees.emplace_back(*directory, ledgerSettledSharing(server, settledPeriods.at(i)));
    struct WeeklyRow {
        qsizetype latestWeek = 0;
        int with = 0;
        int lossWeeks = 0;
        int profitWeeks = 0;
        DecimalAmount lossAmount;
        DecimalAmount profitAmount;
    };
    QMap<int, WeeklyRow> rows; // by profile id, listed in id order
    for (qsizetype w = 0; w < qsizetype(trees.size()); ++w) {
        const LedgerTree& tree = trees.at(std::size_t(w));
        // A settled week's bills summed by user once, so each row reads its members' nets from
        // the week's index rather than scanning all the week's bills.
        QHash<int, DecimalAmount> billedNet;
        if (w > 0)
            for (const LedgerBill& bill : settled.periods.value(settledPeriods.at(w - 1)).bills)
                billedNet[bill.profileId] += bill.net();
        for (int id : tree.scopeOf(caller->id)) {
            const DirectoryUser* user = tree.user(id);
            if (!user)
                continue;
            const DirectoryUser* parent = directory->byId(tree.parentOf(*user));
            const bool rootMaster = user->role == u"MASTER" && parent && parent->role != u"MASTER";
            if (byClient ? user->role != u"CLIENT" : !rootMaster)
                continue;
            // The row's clients in the week: the client itself, or those under the master.
            QSet<int> members;
            if (byClient)
                members.insert(id);
            else
                for (int c : tree.scopeOf(id))
                    if (const DirectoryUser* u = directory->byId(c); u && u->role == u"CLIENT")
                        members.insert(c);
            // The open period's realised P&L, or a settled period's bills, each after its brokerage
            // (and a settled week's interest), so a week's side and the total are what the users
            // were left with.
            DecimalAmount result;
            bool traded = false;
            if (w == 0) {
                for (int c : std::as_const(members))
                    for (const LedgerPosition& p : open.value(c)) {
                        result += p.realised - p.brokerage;
                        traded = traded || p.trades > 0;
                    }
            } else {
                for (int c : std::as_const(members))
                    if (const auto net = billedNet.constFind(c); net != billedNet.cend()) {
                        result += *net;
                        traded = true;
                    }
            }
            auto row = rows.find(id);
            if (row == rows.end())
                row = rows.insert(id, WeeklyRow{w, 0, 0, 0, {}, {}});
            row->with += traded ? 1 : 0;
            result = result.rounded(2);
            if (result.isNegative()) {
                ++row->lossWeeks;
                row->lossAmount += result;
            } else if (!result.isZero()) {
                ++row->profitWeeks;
                row->profitAmount += result;
            }
        }
    }
    QJsonArray all;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const LedgerTree& tree = trees.at(std::size_t(it->latestWeek));
        const DirectoryUser* user = directory->byId(it.key());
        const DirectoryUser* parent = directory->byId(tree.parentOf(*user));
        const DirectoryUser* root = user;
        while (root && tree.parentOf(*root) && directory->byId(tree.parentOf(*root)) &&
               directory->byId(tree.parentOf(*root))->role == u"MASTER")
            root = directory->byId(tree.parentOf(*root));
        all.append(QJsonObject{
            {"profile_id", user->id},
            {"username", user->userName},
            {"parent_username", parent ? parent->userName : QString()},
            {"root_master_username", byClient && root ? root->userName : QString()},
            {"weeks_with_us", it->with},
            {"weeks_in_loss", QJsonObject{{"count", it->lossWeeks}, {"amount", ledgerMoney(it->lossAmount)}}},
            {"weeks_in_profit", QJsonObject{{"count", it->profitWeeks}, {"amount", ledgerMoney(it->profitAmount)}}},
            {"total_pnl", ledgerMoney(it->lossAmount + it->profitAmount)}});
    }
    bool ok = false;
    int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt(&ok);
    page = ok && page > 0 ? page : 1;
    int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
    size = ok && size > 0 ? std::min(size, 200) : 20;
    const QJsonArray records = sandboxPageRows(all, page, size);
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"totalRecordCount", all.size()},
                                        {"pageNumber", page},
                                        {"hasNextPage", sandboxHasNextPage(all.size(), page, size)}});
}

SandboxReply pnlScriptPositionReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    TradingEngine* engine = TradingEngine::of(server);
    if (!caller || !directory || !engine)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    QSet<int> scope;
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    if (ok && asked > 0) {
        if (!accessReaches(*directory, *caller, asked))
            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
        scope.insert(asked);
    } else if (caller->role == u"CLIENT") {
        scope.insert(caller->id);
    } else {
        scope = pnlReachedUsers(*directory, *caller);
    }
    const qint64 exchangeId = request.query.queryItemValue(QStringLiteral("exchange_id")).toLongLong();
    QString exchangeName;
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (exchangeId > 0 && s.exchangeId == exchangeId) {
            exchangeName = s.exchange;
            break;
        }
    const QString symbol = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
    QList<EnginePosition> open;
    for (const EnginePosition& p : engine->positions())
        if (p.isOpen() && scope.contains(p.profileId) && (exchangeId <= 0 || p.exchange == exchangeName) &&
            (symbol.isEmpty() || p.symbol.compare(symbol, Qt::CaseInsensitive) == 0))
            open.append(p);
    std::stable_sort(open.begin(), open.end(),
                     [](const EnginePosition& a, const EnginePosition& b) { return a.openedAt < b.openedAt; });
    int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt(&ok);
    page = ok && page > 0 ? page : 1;
    int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
    size = ok && size > 0 ? std::min(size, 500) : 90;
    const int from = (page - 1) * size;
    // Days are the market's (India's), counted to the engine's day, whatever the machine's zone.
    const QDate today = catalogueMarketDay(engine->currentTime());
    QJsonArray records;
    for (int i = from; i < open.size() && i < from + size; ++i) {
        const EnginePosition& p = open.at(i);
        const DirectoryUser* user = directory->byId(p.profileId);
        records.append(QJsonObject{{"position_id", p.id},
                                   {"position_date", p.openedAt.toUTC().toString(Qt::ISODate)},
                                   {"username", user ? user->userName : QString::number(p.profileId)},
                                   {"profile_id", p.profileId},
                                   {"symbol", p.symbol},
                                   {"position", p.netQuantity > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL")},
                                   {"open_a_price", p.averagePrice},
                                   {"days", catalogueMarketDay(p.openedAt).daysTo(today)},
                                   {"exchange_id", pnlExchangeId(p.exchange)},
                                   {"exchange_name", p.exchange},
                                   {"symbol_id", p.symbolId}});
    }
    const int pages = std::max(1, int((open.size() + size - 1) / size));
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"pageNumber", page},
                                        {"pageSize", size},
                                        {"totalPageCount", pages},
                                        {"totalRecordCount", open.size()},
                                        {"hasNextPage", page < pages}});
}

// The settled weeks a User Wise P&L request's days ("from" and "to", yyyy-MM-dd, either may be
// left out, not both) cover whole, as the desk lists them: the weeks whose bills its rows count. A
// week run before its last day is whole from its first day to the day of its run, which its fills
// end by.
QList<const LedgerSettledPeriod*> pnlUsersSettledWeeks(SandboxServer& server, const SandboxRequest& request) {
    const QDate firstDay = QDate::fromString(request.query.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    const QDate lastDay = QDate::fromString(request.query.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    QList<const LedgerSettledPeriod*> weeks;
    if (!firstDay.isValid() && !lastDay.isValid())
        return weeks;
    const LedgerSettlements& settled = ledgerSettlements(server);
    for (const SettlementDeskPeriod& period : settlementDeskPeriods(server)) {
        const QDate start = QDate::fromString(period.start, Qt::ISODate);
        const auto found = settled.periods.constFind(period.id);
        if (found == settled.periods.constEnd())
            continue;
        QDate end = QDate::fromString(period.end, Qt::ISODate);
        if (found->settledAt.isValid())
            end = std::clamp(catalogueMarketDay(found->settledAt), start, end);
        if ((firstDay.isValid() && start < firstDay) || (lastDay.isValid() && end > lastDay))
            continue;
        weeks.append(&found.value());
    }
    return weeks;
}

// The clients of a User Wise P&L request in the order the report lists them: the asked
// profile, else the caller's whole scope by id, with the clients it held in a settled week the
// days cover, wherever they have moved since. A refusal comes back as the reply to send.
std::optional<SandboxReply> pnlUsersClients(SandboxServer& server, const SandboxRequest& request, QList<int>& clients) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    QList<int> ids;
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    if (ok && asked > 0) {
        if (!accessReaches(*directory, *caller, asked) && !pnlUsersReachedInWeek(server, *caller, request, asked))
            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
        ids.append(asked);
    } else {
        QSet<int> scope = pnlReachedUsers(*directory, *caller);
        for (const LedgerSettledPeriod* week : pnlUsersSettledWeeks(server, request)) {
            const LedgerTree tree(*directory, &week->sharing, &week->brokers);
            for (const LedgerBill& bill : week->bills)
                if (!scope.contains(bill.profileId) && accessReachedIn(tree, *caller, bill.profileId))
                    scope.insert(bill.profileId);
        }
        ids = scope.values();
        std::sort(ids.begin(), ids.end());
    }
    for (int id : std::as_const(ids))
        if (const DirectoryUser* user = directory->byId(id); user && user->role == u"CLIENT")
            clients.append(id);
    return std::nullopt;
}

// The User Wise P&L records of `shown` under the request's days: the ledger, the settled bills
// and the settled nets are read once for all of them, so a whole report costs one pass over the
// books however many clients it holds.
QList<QJsonObject> pnlUsersRecords(SandboxServer& server, const SandboxRequest& request, const QList<int>& shown) {
    UserDirectory* directory = userDirectory(server);
    if (!directory || shown.isEmpty())
        return {};
    TradingEngine* engine = TradingEngine::of(server);
    // "from" and "to" (yyyy-MM-dd, India days, either may be left out) keep the fills of those days.
    const QDate firstDay = QDate::fromString(request.query.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    const QDate lastDay = QDate::fromString(request.query.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    const auto inRange = [firstDay, lastDay](const EngineOrder& order) {
        const QDate day = order.filledAt.toOffsetFromUtc(19'800).date();
        return (!firstDay.isValid() || day >= firstDay) && (!lastDay.isValid() || day <= lastDay);
    };
    const QSet<int> scope(shown.cbegin(), shown.cend());
    // The positions the last run carried belong to the period it opened: days that end before its
    // start hold only those of them that a trade of the days (booked since the run) moved.
    bool beforeOpenPeriod = false;
    if (lastDay.isValid()) {
        std::optional<SettlementDeskPeriod> current;
        for (const SettlementDeskPeriod& period : settlementDeskPeriods(server)) {
            if (period.status == u"OPEN") {
                current = period;
                break;
            }
            if (period.status == u"SCHEDULED" && (!current || period.id > current->id))
                current = period;
        }
        beforeOpenPeriod = current && lastDay < QDate::fromString(current->start, Qt::ISODate);
    }
    // A row the caller held only in a settled week the days cover counts that week's bill and none
    // of the open period, whose trades are of the user's tree now.
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    QSet<int> reachedNow;
    for (int id : shown)
        if (!caller || accessReaches(*directory, *caller, id))
            reachedNow.insert(id);
    QHash<int, QList<LedgerPosition>> ledger = pnlLedgerOf(
        server, reachedNow,
        firstDay.isValid() || lastDay.isValid() ? std::function<bool(const EngineOrder&)>(inRange) : nullptr);
    if (beforeOpenPeriod)
        for (QList<LedgerPosition>& positions : ledger)
            positions.removeIf([](const LedgerPosition& p) { return p.trades == 0; });
    const LedgerSettlements& settled = ledgerSettlements(server);
    // A settled week's fills left the open period with its bills: a week the asked days cover
    // whole counts by its bills (what it realised and paid), as the statement and the bill show it.
    // What it paid is its brokerage and the interest its run charged for carrying, as the carry's
    // brokerage took it from the wallet, so the row's net is the bill's.
    // A week counts in a row only when the caller held the row in the week's tree, as its run found
    // it: a client moved under the caller since brings none of the weeks before.
    QHash<int, LedgerBill> settledBills;
    QHash<const LedgerSettledPeriod*, QSet<int>> countedBills; // by week, the profiles whose bill their row counts
    QHash<int, const LedgerSettledPeriod*> latestCounted;      // by profile, the latest week its row counts
    if (caller) {
        for (const LedgerSettledPeriod* week : pnlUsersSettledWeeks(server, request)) {
            const LedgerTree tree(*directory, &week->sharing, &week->brokers);
            for (const LedgerBill& bill : week->bills) {
                if (!scope.contains(bill.profileId) || !accessReachedIn(tree, *caller, bill.profileId))
                    continue;
                countedBills[week].insert(bill.profileId);
                latestCounted.insert(bill.profileId, week); // the desk lists its weeks oldest first
                LedgerBill& sum = settledBills[bill.profileId];
                sum.pnl += bill.pnl;
                sum.brokerage += bill.brokerage + bill.interest;
            }
        }
    }
    // Every settled bill's net booked into its wallet, by profile (what ledgerSettledNet sums for
    // one): all of them, and those of the weeks the row does not count. The run booked a week's
    // bill into the credit, so a row that counts the week by its bill starts from the credit before
    // it, and its equity (that credit and the row's net) holds the week once.
    QHash<int, DecimalAmount> settledNets;
    QHash<int, DecimalAmount> uncountedNets;
    for (auto it = settled.periods.cbegin(); it != settled.periods.cend(); ++it)
        for (const LedgerBill& bill : it->bills)
            if (scope.contains(bill.profileId)) {
                settledNets[bill.profileId] += bill.net();
                if (!countedBills.value(&it.value()).contains(bill.profileId))
                    uncountedNets[bill.profileId] += bill.net();
            }
    const QHash<int, EngineWallet> wallets = engine ? engine->wallets(shown) : QHash<int, EngineWallet>{};
    QList<QJsonObject> records;
    records.reserve(shown.size());
    for (int id : shown) {
        const DirectoryUser* user = directory->byId(id);
        PnlRowFigures figures = pnlFiguresOf(ledger, {id}, *directory, engine);
        figures.realised += settledBills.value(id).pnl;
        figures.brokerage += settledBills.value(id).brokerage;
        const DecimalAmount net = figures.realised + figures.m2m - figures.brokerage;
        // The wallet's credit with the settled bills booked into it (the margin pool), the credit
        // before the weeks the row counts, and the margin its open positions hold, as the trading
        // engine keeps them.
        const EngineWallet wallet = wallets.value(id);
        const DecimalAmount given = ledgerAmount(wallet.creditBalance).rounded(2);
        const DecimalAmount booked = given + settledNets.value(id).rounded(2);
        const DecimalAmount credit = given + uncountedNets.value(id).rounded(2);
        const DecimalAmount equity = credit + net;
        const DecimalAmount used = ledgerAmount(wallet.usedMargin).rounded(2);
        // The row's parent is the one that held it in the latest week the row counts: the open
        // period's, the user's parent now, when the days reach it and the caller reaches the user
        // now; else that of the latest settled week whose bill the row counts, as its run found it.
        const LedgerSettledPeriod* heldIn =
            reachedNow.contains(id) && !beforeOpenPeriod ? nullptr : latestCounted.value(id);
        const DirectoryUser* heldBy =
            directory->byId(heldIn ? ledgerParentAt(*user, &heldIn->sharing) : user->parentId);
        const DirectoryUser* parent = directory->byId(user->parentId);
        records.append(
            QJsonObject{{"profile_id", user->id},
                        {"username", user->userName},
                        {"parent_username", heldBy ? heldBy->userName : QString()},
                        {"mtm", ledgerMoney(figures.m2m)},
                        {"released_pl", ledgerMoney(figures.realised)},
                        {"brk", ledgerMoney(figures.brokerage)},
                        {"net_pnl", ledgerMoney(net)},
                        {"credit", ledgerMoney(credit)},
                        {"equity", ledgerMoney(equity)},
                        {"margin_pool", ledgerMoney(booked)},
                        {"used_margin", ledgerMoney(used)},
                        {"free_margin", ledgerMoney(equity - used)},
                        {"standing_volume", 0},
                        {"margin_level_pct", used.isZero() ? 0 : pnlRound(equity.toDouble() / used.toDouble() * 100)},
                        {"created_by_username", parent ? parent->userName : QString()},
                        {"created_at", user->createdAt.toUTC().toString(Qt::ISODate)},
                        {"open_positions", figures.open}});
    }
    return records;
}

SandboxReply pnlUsersReply(SandboxServer& server, const SandboxRequest& request) {
    // The clients are listed and paged first; only the page's figures are worked out, so a
    // broker's 50,000 clients answer as fast as a page of them.
    QList<int> clients;
    if (std::optional<SandboxReply> refused = pnlUsersClients(server, request, clients))
        return *refused;
    bool ok = false;
    int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt(&ok);
    page = ok && page > 0 ? page : 1;
    int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
    size = ok && size > 0 ? std::min(size, 500) : 100;
    const qsizetype from = qsizetype(page - 1) * size;
    const QList<int> shown = from < clients.size() ? clients.mid(from, size) : QList<int>{};
    const QList<QJsonObject> records = pnlUsersRecords(server, request, shown);
    QHash<int, QJsonObject> byId;
    for (qsizetype i = 0; i < shown.size() && i < records.size(); ++i)
        byId.insert(shown[i], records[i]);
    return SandboxReply::ok(sandboxPageOf(clients, page, size, [&byId](int id) { return byId.value(id); }));
}

} // namespace

QList<QStringList> pnlUsersExportRows(SandboxServer& server, const SandboxRequest& request, QString* refusal,
                                      QString* fault) {
    // The report's own rows, every client of it in one pass: the document holds what the screen
    // lists, in its columns and texts.
    StaffDocument document(u"user_wise_pnl");
    QList<int> clients;
    if (std::optional<SandboxReply> refused = pnlUsersClients(server, request, clients)) {
        if (refusal)
            *refusal = QJsonDocument::fromJson(refused->body).object().value(QStringLiteral("message")).toString();
        return {};
    }
    const auto amount = [](const QJsonObject& r, const char* key) {
        return moneyText(r.value(QLatin1String(key)).toDouble());
    };
    document.reserve(clients.size());
    for (const QJsonObject& r : pnlUsersRecords(server, request, clients)) {
        const QString createdBy = r.value(QStringLiteral("created_by_username")).toString().trimmed();
        document.add({{"userName", r.value(QStringLiteral("username")).toString()},
                      {"parentUser", r.value(QStringLiteral("parent_username")).toString()},
                      {"mtm", amount(r, "mtm")},
                      {"releasedPL", amount(r, "released_pl")},
                      {"brokerage", moneyText(std::fabs(r.value(QStringLiteral("brk")).toDouble()))},
                      {"netPL", amount(r, "net_pnl")},
                      {"credit", realToFixed(r.value(QStringLiteral("credit")).toDouble(), 0)},
                      {"equity", amount(r, "equity")},
                      {"margin", amount(r, "margin_pool")},
                      {"usedMargin", amount(r, "used_margin")},
                      {"freeMargin", amount(r, "free_margin")},
                      {"standingVolume", amount(r, "standing_volume")},
                      {"marginLevelPercentage", amount(r, "margin_level_pct")},
                      {"createdBy", createdBy.isEmpty() ? QStringLiteral("-") : createdBy},
                      {"createdDate", booksExportTime(QDateTime::fromString(
                                          r.value(QStringLiteral("created_at")).toString(), Qt::ISODate))}});
    }
    return document.finish(fault);
}

bool pnlUsersReachedInWeek(SandboxServer& server, const SandboxAccount& caller, const SandboxRequest& request,
                           int target) {
    const UserDirectory* directory = userDirectory(server);
    if (!directory)
        return false;
    for (const LedgerSettledPeriod* week : pnlUsersSettledWeeks(server, request)) {
        const LedgerTree tree(*directory, &week->sharing, &week->brokers);
        if (tree.user(target) && accessReachedIn(tree, caller, target))
            return true;
    }
    return false;
}

namespace {

// The profit-and-loss report of a profile's children, each row and the summary from the ledger's
// open period. `summaryOnly` answers the summary with only the rows that hold open positions (the
// rows whose figures move with the market): what a live our-net total needs, and no more.
SandboxReply pnlChildrenReply(SandboxServer& server, const SandboxRequest& request, bool summaryOnly) {
    const auto caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    UserDirectory* directory = userDirectory(server);
    if (!directory)
        return SandboxReply::error(500, QStringLiteral("No users"));
    int profile = caller->id;
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (!asked.isEmpty()) {
        bool ok = false;
        profile = asked.toInt(&ok);
        if (!ok || !accessReaches(*directory, *caller, profile))
            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    }
    TradingEngine* engine = TradingEngine::of(server);
    const QHash<int, QList<LedgerPosition>> ledger = pnlLedgerOf(server, directory->scopeOf(profile));
    QJsonArray records;
    DecimalAmount realised, brokerage, m2m, ourBrk, ourPnl;
    qsizetype rows = 0;
    for (int childId : directory->childrenOf(profile)) {
        const DirectoryUser* child = directory->byId(childId);
        // A super administrator's children are its administrators; below them, masters and clients.
        if (!child || !pnlReportsChild(child->role))
            continue;
        // A master's row is its whole downline's, shared up the tree by the ledger's rule.
        const QSet<int> downline = directory->scopeOf(child->id);
        const PnlRowFigures row = pnlFiguresOf(ledger, downline, *directory, engine);
        const DecimalAmount rowRealised = row.realised.rounded(2), rowBrk = row.brokerage.rounded(2),
                            rowM2m = row.m2m.rounded(2);
        const QHash<int, LedgerUserResult> results = pnlResultsOf(ledger, downline, engine);
        const LedgerLevelShares shares = ledgerSharesAt(*directory, profile, results);
        const LedgerSharePercents percents =
            pnlRowPercents(ledgerSharePercentsAt(*directory, profile, child->role == u"CLIENT" ? profile : child->id),
                           shares, rowRealised + rowM2m, results.size());
        const DecimalAmount rowOurBrk = shares.brokerage.kept;
        const DecimalAmount rowOurPnl = shares.pnl.kept;
        realised += rowRealised;
        brokerage += rowBrk;
        m2m += rowM2m;
        ourBrk += rowOurBrk;
        ourPnl += rowOurPnl;
        ++rows;
        if (summaryOnly && row.open.isEmpty())
            continue;
        records.append(QJsonObject{
            {"child_profile_id", child->id},
            {"username", child->userName},
            {"child_role", child->role},
            {"brk_sharing_pct", percents.brokerageKept},
            {"pnl_sharing_pct", percents.pnlKept},
            {"upper_brk_sharing_pct", percents.brokeragePassedUp},
            {"upper_pnl_sharing_pct", percents.pnlPassedUp},
            {"realised_pnl", ledgerMoney(rowRealised)},
            {"brk", ledgerMoney(rowBrk)},
            {"m2m", ledgerMoney(rowM2m)},
            {"net_pnl", ledgerMoney(rowRealised + rowM2m - rowBrk)},
            {"our_brk", ledgerMoney(rowOurBrk)},
            {"our_pnl", ledgerMoney(rowOurPnl)},
            {"our_net", ledgerMoney(rowOurBrk + rowOurPnl)},
            {"upper_brk", ledgerMoney(shares.brokerage.passedUp)},
            {"open_positions", row.open},
        });
    }
    const QJsonObject summary{{"realised_pnl", ledgerMoney(realised)},
                              {"brk", ledgerMoney(brokerage)},
                              {"m2m", ledgerMoney(m2m)},
                              {"net_pnl", ledgerMoney(realised + m2m - brokerage)},
                              {"our_brk", ledgerMoney(ourBrk)},
                              {"our_pnl", ledgerMoney(ourPnl)},
                              {"our_net", ledgerMoney(ourBrk + ourPnl)},
                              {"record_count", rows}};
    return SandboxReply::ok(
        QJsonObject{{"profile_id", profile}, {"summary", summary}, {"records", records}, {"totalRecordCount", rows}});
}

} // namespace

void registerPnlReportRoutes(SandboxServer& server) {
    registerPnlBinaryRoutes(server);
    {
        QPointer<SandboxServer> users(&server);
        server.addRoute(
            QStringLiteral("GET"), QStringLiteral("/api/v1/reports/users/pnl"), [users](const SandboxRequest& request) {
                return users ? pnlUsersReply(*users, request) : SandboxReply::error(500, QStringLiteral("No server"));
            });
    }
    {
        QPointer<SandboxServer> tracking(&server);
        server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/script-position-tracking"),
                        [tracking](const SandboxRequest& request) {
                            return tracking ? pnlScriptPositionReply(*tracking, request)
                                            : SandboxReply::error(500, QStringLiteral("No server"));
                        });
    }
    {
        QPointer<SandboxServer> weekly(&server);
        server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/performance/weekly-summary"),
                        [weekly](const SandboxRequest& request) {
                            return weekly ? pnlWeeklySummaryReply(*weekly, request)
                                          : SandboxReply::error(500, QStringLiteral("No server"));
                        });
    }
    QPointer<SandboxServer> srv(&server);
    for (const bool summaryOnly : {false, true})
        server.addRoute(QStringLiteral("GET"),
                        summaryOnly ? QStringLiteral("/api/v1/reports/children/pnl/summary")
                                    : QStringLiteral("/api/v1/reports/children/pnl"),
                        [srv, summaryOnly](const SandboxRequest& request) {
                            return srv ? pnlChildrenReply(*srv, request, summaryOnly)
                                       : SandboxReply::error(500, QStringLiteral("No server"));
                        });
}

} // namespace brakenvale::sandbox
