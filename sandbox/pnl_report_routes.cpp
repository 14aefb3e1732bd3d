#include "sandbox/pnl_report_routes.h"

#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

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
        book.realised += pnlRound((longFirst ? close - open : open - close) * qty);
        book.brokerage += pnlRound((open + close) * qty * 0.0002);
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

void registerPnlReportRoutes(SandboxServer& server) {
    registerPnlBinaryRoutes(server);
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
