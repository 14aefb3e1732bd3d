#include "sandbox/pnl_report_routes.h"

#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brakenvale::sandbox {

namespace {

struct PnlSymbol {
    const char* exchange;
    const char* symbol;
};

// Two NSE, two MCX and one COMEX symbol of the catalogue.
QList<PnlSymbol> pnlSymbols() {
    static QByteArray comex;
    if (comex.isEmpty()) {
        for (const CatalogueSymbol& s : catalogueSymbols())
            if (s.exchange == u"COMEX") {
                comex = s.symbol.toLatin1();
                break;
            }
    }
    return {{"NSE", "NIFTY"}, {"NSE", "RELIANCE"}, {"MCX", "GOLD"}, {"MCX", "SILVER"}, {"COMEX", comex.constData()}};
}

double pnlRound(double v) {
    return std::round(v * 100) / 100;
}

double pnlStartPrice(const QString& symbol) {
    quint32 sum = 0;
    for (const QChar c : symbol)
        sum = sum * 31 + c.unicode();
    return 100.0 + double(sum % 99'000) / 10.0;
}

struct PnlRowFigures {
    double realised = 0;
    double brokerage = 0;
    double m2m = 0;
    QJsonArray open;
};

void pnlAddClient(PnlRowFigures& row, const DirectoryUser& client, const DirectoryUser* parent,
                  const MarketStream* market) {
    const PnlWeekBook week = pnlWeekOf(client.id);
    row.realised += week.realised;
    row.brokerage += week.brokerage;
    for (const PnlWeekPosition& p : week.open) {
        const double current = market ? market->priceOf(p.symbol) : pnlStartPrice(p.symbol);
        const double unrealised = pnlRound((current - p.entryPrice) * p.quantity * (p.side == u"SELL" ? -1 : 1));
        row.m2m += unrealised;
        row.open.append(QJsonObject{{"position_id", p.positionId},
                                    {"username", client.userName},
                                    {"parent_username", parent ? parent->userName : QString()},
                                    {"profile_id", client.id},
                                    {"symbol", p.symbol},
                                    {"side", p.side},
                                    {"quantity", p.quantity},
                                    {"lots", p.quantity},
                                    {"entry_price", p.entryPrice},
                                    {"current_price", current},
                                    {"unrealized_pnl", unrealised},
                                    {"pnl_sharing_pct", 0}});
    }
}

} // namespace

PnlWeekBook pnlWeekOf(int clientId, double (*priceOf)(const QString&)) {
    const QList<PnlSymbol> symbols = pnlSymbols();
    PnlWeekBook book;
    // Five trading days, one round trip a day.
    for (int day = 0; day < 5; ++day) {
        const PnlSymbol& s = symbols.at((clientId + day) % symbols.size());
        const QString symbol = QString::fromLatin1(s.symbol);
        const double base = priceOf ? priceOf(symbol) : pnlStartPrice(symbol);
        const double qty = 1 + (clientId + day) % 3;
        const double open = pnlRound(base * (1 + double((clientId * 3 + day) % 7 - 3) / 400));
        const double close = pnlRound(base * (1 + double((clientId * 7 + day * 3) % 11 - 5) / 400));
        const bool longFirst = (clientId + day) % 2 == 0;
        const double realised = pnlRound((longFirst ? close - open : open - close) * qty);
        const double brokerage = pnlRound((open + close) * qty * 0.0002);
        book.realised += realised;
        book.brokerage += brokerage;
        book.fills.append(PnlWeekFill{QString::fromLatin1(s.exchange), symbol, realised, brokerage});
    }
    book.realised = pnlRound(book.realised);
    book.brokerage = pnlRound(book.brokerage);
    if (clientId % 3 != 0) {
        const PnlSymbol& s = symbols.at(clientId % symbols.size());
        const QString symbol = QString::fromLatin1(s.symbol);
        const double base = priceOf ? priceOf(symbol) : pnlStartPrice(symbol);
        book.open.append(PnlWeekPosition{qint64(clientId) * 10 + 1, QString::fromLatin1(s.exchange), symbol,
                                         clientId % 2 ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                                         double(1 + clientId % 4),
                                         pnlRound(base * (1 + double(clientId % 9 - 4) / 500))});
    }
    return book;
}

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

void registerPnlBinaryRoutes(SandboxServer& server) {
    QPointer<SandboxServer> srv(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/binary/children/pnl"),
                    [srv](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        UserDirectory* directory = srv ? userDirectory(*srv) : nullptr;
                        if (!caller || !directory)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const DirectoryUser* owner = directory->byId(caller->id);
                        const double pct = owner ? owner->plSharePct : 0;
                        QJsonArray records;
                        double realised = 0, ours = 0;
                        for (int childId : directory->childrenOf(caller->id)) {
                            const DirectoryUser* child = directory->byId(childId);
                            if (!child || (child->role != u"MASTER" && child->role != u"CLIENT"))
                                continue;
                            const double pnl = pnlBinaryOf(*directory, *child);
                            const double our = pnlRound(-pnl * pct / 100);
                            records.append(QJsonObject{{"child_profile_id", child->id},
                                                       {"username", child->userName},
                                                       {"child_role", child->role},
                                                       {"pnl_sharing_pct", pct},
                                                       {"realised_pnl", pnl},
                                                       {"our_pnl", our},
                                                       {"can_drill", child->role == u"MASTER"}});
                            realised += pnl;
                            ours += our;
                        }
                        const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
                        return SandboxReply::ok(
                            QJsonObject{{"profile_id", caller->id},
                                        {"summary", QJsonObject{{"realised_pnl", pnlRound(realised)},
                                                                {"our_pnl", pnlRound(ours)},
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
            const DirectoryUser* owner = directory->byId(caller->id);
            const double pct = owner ? owner->plSharePct : 0;
            double ours = 0;
            for (int childId : directory->childrenOf(caller->id))
                if (const DirectoryUser* child = directory->byId(childId);
                    child && (child->role == u"MASTER" || child->role == u"CLIENT"))
                    ours += -pnlBinaryOf(*directory, *child) * pct / 100;
            return SandboxReply::ok(QJsonObject{{"our_pnl", pnlRound(ours)}, {"recipient_profile_id", caller->id}});
        });
}

} // namespace

namespace {

struct PnlSummaryRow {
    QString exchange;
    QString symbol;
    double realised = 0;
    double brokerage = 0;
    double m2m = 0;
    QJsonArray open;
};

int pnlExchangeId(const QString& exchange) {
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (s.exchange == exchange)
            return int(s.exchangeId);
    return 0;
}

qint64 pnlSymbolId(const QString& exchange, const QString& symbol) {
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (s.exchange == exchange && s.symbol == symbol)
            return s.id;
    return 0;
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
    const DirectoryUser* owner = directory->byId(caller->id);
    const double pct = owner ? owner->plSharePct : 0;
    const double brkPct = owner ? owner->brokerageSharePct : 0;
    const MarketStream* market = MarketStream::of(server);
    QList<PnlSummaryRow> rows;
    QHash<QString, qsizetype> index;
    const auto rowOf = [&](const QString& exchange, const QString& symbol) -> PnlSummaryRow* {
        if (!byExchange && ((!exchangeName.isEmpty() && exchange.compare(exchangeName, Qt::CaseInsensitive) != 0) ||
                            (!symbolName.isEmpty() && symbol.compare(symbolName, Qt::CaseInsensitive) != 0)))
            return nullptr;
        const QString key = byExchange ? exchange : exchange + QLatin1Char('|') + symbol;
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, rows.size());
            rows.append(PnlSummaryRow{exchange, byExchange ? QString() : symbol});
        }
        return &rows[*it];
    };
    QList<int> scope = directory->scopeOf(caller->id).values();
    std::sort(scope.begin(), scope.end());
    for (int id : std::as_const(scope)) {
        const DirectoryUser* client = directory->byId(id);
        if (!client || client->role != u"CLIENT")
            continue;
        const PnlWeekBook week = pnlWeekOf(client->id);
        for (const PnlWeekFill& fill : week.fills)
            if (PnlSummaryRow* row = rowOf(fill.exchange, fill.symbol)) {
                row->realised += fill.realised;
                row->brokerage += fill.brokerage;
            }
        for (const PnlWeekPosition& p : week.open) {
            PnlSummaryRow* row = rowOf(p.exchange, p.symbol);
            if (!row)
                continue;
            const double current = market ? market->priceOf(p.symbol) : pnlStartPrice(p.symbol);
            const double unrealised = pnlRound((current - p.entryPrice) * p.quantity * (p.side == u"SELL" ? -1 : 1));
            row->m2m += unrealised;
            row->open.append(QJsonObject{{"position_id", p.positionId},
                                         {"username", client->userName},
                                         {"profile_id", client->id},
                                         {"symbol", p.symbol},
                                         {"side", p.side},
                                         {"quantity", p.quantity},
                                         {"entry_price", p.entryPrice},
                                         {"current_price", current},
                                         {"unrealized_pnl", unrealised},
                                         {"pnl_sharing_pct", 0}});
        }
    }
    QJsonArray records;
    double realised = 0, brokerage = 0, m2m = 0;
    for (const PnlSummaryRow& row : std::as_const(rows)) {
        const double r = pnlRound(row.realised), b = pnlRound(row.brokerage), m = pnlRound(row.m2m);
        QJsonObject record{{"exchange_name", row.exchange},
                           {"exchange_id", pnlExchangeId(row.exchange)},
                           {"release_pl", r},
                           {"brk", b},
                           {"m2m", m},
                           {"net_pl", pnlRound(r + m - b)},
                           {"pnl_sharing_pct", pct},
                           {"brk_sharing_pct", brkPct},
                           {"our_pnl", pnlRound(-r * pct / 100)},
                           {"our_brk", pnlRound(b * brkPct / 100)},
                           {"open_positions", row.open}};
        if (!byExchange) {
            record.insert(QStringLiteral("symbol"), row.symbol);
            record.insert(QStringLiteral("symbol_id"), pnlSymbolId(row.exchange, row.symbol));
            record.insert(QStringLiteral("symbol_title"), row.symbol);
        }
        records.append(record);
        realised += r;
        brokerage += b;
        m2m += m;
    }
    const QJsonObject summary{{"release_pl", pnlRound(realised)},
                              {"brk", pnlRound(brokerage)},
                              {"m2m", pnlRound(m2m)},
                              {"net_pl", pnlRound(realised + m2m - brokerage)},
                              {"record_count", records.size()}};
    return SandboxReply::ok(
        QJsonObject{{"group_by", byExchange ? QStringLiteral("exchange") : QStringLiteral("symbol")},
                    {"summary", summary},
                    {"records", records}});
}

namespace {

// One client's result of week `week` (0 the latest) of the fifteen.
double pnlWeekResultOf(int clientId, int week) {
    return week == 0 ? pnlWeekOf(clientId).realised : pnlRound(pnlWeekOf(clientId + 7919 * week).realised);
}

SandboxReply pnlWeeklySummaryReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    if (caller->role != u"ADMIN" && caller->role != u"SUPER_ADMIN")
        return SandboxReply::error(403, QStringLiteral("Administrators only"));
    const bool byClient = request.query.queryItemValue(QStringLiteral("group_by")) == u"client";
    const int weeks = std::clamp(request.query.queryItemValue(QStringLiteral("weeks")).toInt(), 1, 52);
    QList<int> scope = directory->scopeOf(caller->id).values();
    std::sort(scope.begin(), scope.end());
    QJsonArray all;
    for (int id : std::as_const(scope)) {
        const DirectoryUser* user = directory->byId(id);
        if (!user)
            continue;
        const DirectoryUser* parent = directory->byId(user->parentId);
        const bool rootMaster = user->role == u"MASTER" && parent && parent->role != u"MASTER";
        if (byClient ? user->role != u"CLIENT" : !rootMaster)
            continue;
        QList<int> clients;
        if (byClient) {
            clients.append(id);
        } else {
            for (int c : directory->scopeOf(id))
                if (const DirectoryUser* u = directory->byId(c); u && u->role == u"CLIENT")
                    clients.append(c);
        }
        const int with = weeks - id % std::min(weeks, 5);
        int lossWeeks = 0, profitWeeks = 0;
        double lossAmount = 0, profitAmount = 0;
        for (int w = 0; w < with; ++w) {
            double result = 0;
            for (int c : std::as_const(clients))
                result += pnlWeekResultOf(c, w);
            result = pnlRound(result);
            if (result < 0) {
                ++lossWeeks;
                lossAmount += result;
            } else if (result > 0) {
                ++profitWeeks;
                profitAmount += result;
            }
        }
        const DirectoryUser* root = user;
        while (root && root->parentId && directory->byId(root->parentId) &&
               directory->byId(root->parentId)->role == u"MASTER")
            root = directory->byId(root->parentId);
        all.append(
            QJsonObject{{"profile_id", user->id},
                        {"username", user->userName},
                        {"parent_username", parent ? parent->userName : QString()},
                        {"root_master_username", byClient && root ? root->userName : QString()},
                        {"weeks_with_us", with},
                        {"weeks_in_loss", QJsonObject{{"count", lossWeeks}, {"amount", pnlRound(lossAmount)}}},
                        {"weeks_in_profit", QJsonObject{{"count", profitWeeks}, {"amount", pnlRound(profitAmount)}}},
                        {"total_pnl", pnlRound(lossAmount + profitAmount)}});
    }
    bool ok = false;
    int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt(&ok);
    page = ok && page > 0 ? page : 1;
    int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
    size = ok && size > 0 ? std::min(size, 200) : 20;
    const int from = (page - 1) * size;
    QJsonArray records;
    for (int i = from; i < all.size() && i < from + size; ++i)
        records.append(all.at(i));
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"totalRecordCount", all.size()},
                                        {"pageNumber", page},
                                        {"hasNextPage", from + size < all.size()}});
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
        if (asked != caller->id && !directory->isWithin(caller->id, asked))
            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
        scope.insert(asked);
    } else if (caller->role == u"CLIENT") {
        scope.insert(caller->id);
    } else {
        scope = directory->scopeOf(caller->id);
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
    const QDate today = QDate::currentDate();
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
                                   {"days", p.openedAt.toLocalTime().date().daysTo(today)},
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

SandboxReply pnlUsersReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    QList<int> ids;
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    if (ok && asked > 0) {
        if (asked != caller->id && !directory->isWithin(caller->id, asked))
            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
        ids.append(asked);
    } else {
        ids = directory->scopeOf(caller->id).values();
        std::sort(ids.begin(), ids.end());
    }
    const MarketStream* market = MarketStream::of(server);
    QJsonArray all;
    for (int id : std::as_const(ids)) {
        const DirectoryUser* user = directory->byId(id);
        if (!user || user->role != u"CLIENT")
            continue;
        PnlRowFigures figures;
        pnlAddClient(figures, *user, directory->byId(user->parentId), market);
        const double net = pnlRound(figures.realised + figures.m2m - figures.brokerage);
        const double equity = pnlRound(user->credit + net);
        all.append(
            QJsonObject{{"profile_id", user->id},
                        {"username", user->userName},
                        {"parent_username",
                         directory->byId(user->parentId) ? directory->byId(user->parentId)->userName : QString()},
                        {"mtm", pnlRound(figures.m2m)},
                        {"released_pl", pnlRound(figures.realised)},
                        {"brk", pnlRound(figures.brokerage)},
                        {"net_pnl", net},
                        {"credit", user->credit},
                        {"equity", equity},
                        {"margin_pool", user->totalMargin},
                        {"used_margin", user->usedMargin},
                        {"free_margin", pnlRound(equity - user->usedMargin)},
                        {"standing_volume", 0},
                        {"margin_level_pct", user->usedMargin > 0 ? pnlRound(equity / user->usedMargin * 100) : 0},
                        {"created_by_username",
                         directory->byId(user->parentId) ? directory->byId(user->parentId)->userName : QString()},
                        {"created_at", user->createdAt.toUTC().toString(Qt::ISODate)},
                        {"open_positions", figures.open}});
    }
    int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt(&ok);
    page = ok && page > 0 ? page : 1;
    int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
    size = ok && size > 0 ? std::min(size, 500) : 100;
    const int from = (page - 1) * size;
    QJsonArray records;
    for (int i = from; i < all.size() && i < from + size; ++i)
        records.append(all.at(i));
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"pageNumber", page},
                                        {"pageSize", size},
                                        {"totalRecordCount", all.size()},
                                        {"hasNextPage", from + size < all.size()}});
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
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/children/pnl"),
                    [srv](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !srv)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        UserDirectory* directory = userDirectory(*srv);
                        if (!directory)
                            return SandboxReply::error(500, QStringLiteral("No users"));
                        int profile = caller->id;
                        const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
                        if (!asked.isEmpty()) {
                            bool ok = false;
                            profile = asked.toInt(&ok);
                            if (!ok || (profile != caller->id && !directory->isWithin(caller->id, profile)))
                                return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
                        }
                        const DirectoryUser* owner = directory->byId(profile);
                        const DirectoryUser* upper = owner ? directory->byId(owner->parentId) : nullptr;
                        const double pct = owner ? owner->plSharePct : 0;
                        const double brkPct = owner ? owner->brokerageSharePct : 0;
                        const double upperPct = upper ? upper->plSharePct : 0;
                        const double upperBrkPct = upper ? upper->brokerageSharePct : 0;
                        const MarketStream* market = MarketStream::of(*srv);
                        QJsonArray records;
                        double realised = 0, brokerage = 0, m2m = 0, ourBrk = 0, ourPnl = 0;
                        for (int childId : directory->childrenOf(profile)) {
                            const DirectoryUser* child = directory->byId(childId);
                            if (!child || (child->role != u"MASTER" && child->role != u"CLIENT"))
                                continue;
                            PnlRowFigures row;
                            if (child->role == u"CLIENT") {
                                pnlAddClient(row, *child, owner, market);
                            } else {
                                for (int id : directory->scopeOf(child->id)) {
                                    const DirectoryUser* u = directory->byId(id);
                                    if (u && u->role == u"CLIENT")
                                        pnlAddClient(row, *u, directory->byId(u->parentId), market);
                                }
                            }
                            row.realised = pnlRound(row.realised);
                            row.brokerage = pnlRound(row.brokerage);
                            row.m2m = pnlRound(row.m2m);
                            const double rowOurBrk = pnlRound(row.brokerage * brkPct / 100);
                            const double rowOurPnl = pnlRound(-(row.realised + row.m2m) * pct / 100);
                            records.append(QJsonObject{
                                {"child_profile_id", child->id},
                                {"username", child->userName},
                                {"child_role", child->role},
                                {"brk_sharing_pct", brkPct},
                                {"pnl_sharing_pct", pct},
                                {"upper_brk_sharing_pct", upperBrkPct},
                                {"upper_pnl_sharing_pct", upperPct},
                                {"realised_pnl", row.realised},
                                {"brk", row.brokerage},
                                {"m2m", row.m2m},
                                {"net_pnl", pnlRound(row.realised + row.m2m - row.brokerage)},
                                {"our_brk", rowOurBrk},
                                {"our_pnl", rowOurPnl},
                                {"our_net", pnlRound(rowOurBrk + rowOurPnl)},
                                {"upper_brk", pnlRound(row.brokerage * upperBrkPct / 100)},
                                {"open_positions", row.open},
                            });
                            realised += row.realised;
                            brokerage += row.brokerage;
                            m2m += row.m2m;
                            ourBrk += rowOurBrk;
                            ourPnl += rowOurPnl;
                        }
                        const QJsonObject summary{{"realised_pnl", pnlRound(realised)},
                                                  {"brk", pnlRound(brokerage)},
                                                  {"m2m", pnlRound(m2m)},
                                                  {"net_pnl", pnlRound(realised + m2m - brokerage)},
                                                  {"our_brk", pnlRound(ourBrk)},
                                                  {"our_pnl", pnlRound(ourPnl)},
                                                  {"our_net", pnlRound(ourBrk + ourPnl)},
                                                  {"record_count", records.size()}};
                        return SandboxReply::ok(QJsonObject{{"profile_id", profile},
                                                            {"summary", summary},
                                                            {"records", records},
                                                            {"totalRecordCount", records.size()}});
                    });
}

} // namespace brakenvale::sandbox
