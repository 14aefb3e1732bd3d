/*
 * Runs a desk of up-or-down trades held in memory: a trade is placed at the current price, marked
 * while open and settled against a later price. The routes call place and list the trades; place
 * stores a trade and, when the desk is clock-driven, schedules settleNow and starts the one-second
 * tickLive. Each step is announced on the "binary_trades" stream through the trading engine, and
 * settling also books the result in that engine's wallet. All of it shares one trade list, newest
 * first, in which the status decides what may still happen to a trade.
 */
#include "sandbox/binary_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/market_stream.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QList>
#include <QTimer>

#include <cmath>
#include <functional>
#include <optional>

namespace brakenvale::sandbox {

namespace {

// The stake limits are inclusive, and the payout is the percentage of the stake won on top of
// getting it back.
struct DeskTimeframe {
    qint64 id;
    const char* label;
    qint64 seconds;
    double minStake;
    double maxStake;
    double payout;
};

// Both the timeframe listing and the checks in place read this table, so a client is offered
// exactly what the desk accepts. A trade copies its payout and duration from here when placed.
constexpr DeskTimeframe kTimeframes[] = {
    {1, "1 min", 60, 10, 10000, 85},
    {2, "2 min", 120, 25, 25000, 82.5},
    {3, "5 min", 300, 150, 50000, 80},
};

QString isoUtc(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Missing, non-numeric, zero and negative values all give the fallback, so page numbers and sizes
// are at least 1.
int queryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// The live timer is only prepared here; place starts it with the first clock-driven trade and
// tickLive stops it when none is open.
BinaryDesk::BinaryDesk(SandboxServer& server) : QObject(&server), m_server(server) {
    m_liveTimer = new QTimer(this);
    m_liveTimer->setInterval(1000);
    connect(m_liveTimer, &QTimer::timeout, this, &BinaryDesk::tickLive);
}

// Finds the desk among the server's children, so it gives null until one has been created for that
// server.
BinaryDesk* BinaryDesk::of(SandboxServer& server) {
    return server.findChild<BinaryDesk*>();
}

QList<QJsonObject> BinaryDesk::timeframes() {
    QList<QJsonObject> out;
    // Display order follows the table's order and counts from 1.
    int order = 0;
    for (const DeskTimeframe& t : kTimeframes) {
        out.append(QJsonObject{{QStringLiteral("id"), t.id},
                               {QStringLiteral("label"), QString::fromLatin1(t.label)},
                               {QStringLiteral("duration_seconds"), t.seconds},
                               {QStringLiteral("display_order"), ++order},
                               {QStringLiteral("enabled"), true},
                               {QStringLiteral("min_stake"), t.minStake},
                               {QStringLiteral("max_stake"), t.maxStake},
                               {QStringLiteral("payout_percent"), t.payout}});
    }
    return out;
}

// The shape shared by the stream events and the route answers, so a client can treat a trade from
// either alike. The entry time also serves as the creation time.
QJsonObject BinaryDesk::tradeRecord(const BinaryDeskTrade& t) {
    QJsonObject record{{QStringLiteral("id"), t.id},
                       {QStringLiteral("profile_id"), t.profileId},
                       {QStringLiteral("username"), t.username},
                       {QStringLiteral("parent_username"), t.parentUsername},
                       {QStringLiteral("symbol_id"), t.symbolId},
                       {QStringLiteral("asset_symbol"), t.symbol},
                       {QStringLiteral("price_symbol"), t.symbol},
                       {QStringLiteral("direction"), t.direction},
                       {QStringLiteral("amount"), t.amount},
                       {QStringLiteral("payout_percent"), t.payoutPercent},
                       {QStringLiteral("entry_price"), t.entryPrice},
                       {QStringLiteral("status"), t.status},
                       {QStringLiteral("entry_time"), isoUtc(t.entryTime)},
                       {QStringLiteral("expiry_time"), isoUtc(t.expiryTime)},
                       {QStringLiteral("created_at"), isoUtc(t.entryTime)},
                       {QStringLiteral("timeframe_id"), t.timeframeId},
                       {QStringLiteral("timeframe_duration_seconds"), t.durationSeconds}};
    // Exit fields appear only once a trade is settled. A stake of 200 at 85 percent gives a
    // settlement amount of 370 on a win (200 + 170), 200 on a draw and 0 on a loss.
    if (t.status != u"OPEN") {
        record.insert(QStringLiteral("exit_price"), t.exitPrice);
        record.insert(QStringLiteral("profit"), t.profit);
        record.insert(QStringLiteral("settlement_amount"), t.status == u"WIN"    ? t.amount + t.profit
                                                           : t.status == u"DRAW" ? t.amount
                                                                                 : 0.0);
        record.insert(QStringLiteral("settled_at"), isoUtc(t.settledAt));
    }
    return record;
}

// A price source set on the desk wins over the live stream. With neither, every price is 100, so a
// trade opens and closes level and ends as a draw.
double BinaryDesk::priceOf(const QString& symbol) const {
    if (m_priceSource)
        return m_priceSource(symbol);
    const MarketStream* stream = MarketStream::of(m_server);
    return stream ? stream->priceOf(symbol) : 100.0;
}

void BinaryDesk::publish(const QString& event, const QJsonObject& data) {
    TradingEngine::publish(m_server, QStringLiteral("binary_trades"), event, data);
}

// Takes the net result, negative for a loss. Placing a trade books nothing, so this is the one
// point where the desk changes the wallet; without an engine nothing is booked.
void BinaryDesk::bookResult(int profileId, double profit) {
    // The trading engine's wallet is the one equity: the result is booked there and announced
    // with the same record that the wallet routes read.
    if (TradingEngine* engine = TradingEngine::of(m_server))
        engine->bookBinaryResult(profileId, profit);
}

// Returns the words of a refusal, or nullopt with the trade copied to `placed`, which must not be
// null. Every check comes before the first change, so a refused order uses up no id and sends no
// event.
std::optional<QString> BinaryDesk::place(int profileId, const QString& username, const QString& role,
                                         const QJsonObject& body, BinaryDeskTrade* placed) {
    // This check stays first because the POST route picks its status code by role alone: 403 for
    // other roles, 400 for a client's bad order.
    if (role != u"CLIENT")
        return QStringLiteral("Only clients may place binary trades.");
    const qint64 symbolId = body.value(QStringLiteral("symbol_id")).toInteger();
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol || symbol->exchangeId != 4)
        return QStringLiteral("Unknown binary symbol.");
    const qint64 timeframeId = body.value(QStringLiteral("timeframe_id")).toInteger();
    const DeskTimeframe* timeframe = nullptr;
    for (const DeskTimeframe& t : kTimeframes) {
        if (t.id == timeframeId)
            timeframe = &t;
    }
    if (!timeframe)
        return QStringLiteral("Unknown binary timeframe.");
    const QString direction = body.value(QStringLiteral("direction")).toString().trimmed().toUpper();
    if (direction != u"UP" && direction != u"DOWN")
        return QStringLiteral("Direction must be UP or DOWN.");
    // An absent or non-numeric amount reads as 0, which lies below every timeframe's minimum and
    // is refused by the range check.
    const double amount = body.value(QStringLiteral("amount")).toDouble();
    if (amount < timeframe->minStake || amount > timeframe->maxStake)
        return QStringLiteral("Investment must be between %1 and %2.")
            .arg(timeframe->minStake)
            .arg(timeframe->maxStake);
    BinaryDeskTrade trade;
    trade.id = m_nextId++;
    trade.profileId = profileId;
    trade.username = username;
    // Without a user directory the parent's name keeps its default and the trade is still placed.
    if (const UserDirectory* directory = userDirectory(m_server))
        trade.parentUsername = directory->parentUserNameOf(profileId);
    trade.symbolId = symbol->id;
    trade.symbol = symbol->symbol;
    trade.direction = direction;
    trade.amount = amount;
    trade.payoutPercent = timeframe->payout;
    trade.timeframeId = timeframe->id;
    trade.durationSeconds = timeframe->seconds;
    // The entry price is the desk's own at this moment; no price is read from the request. The
    // status is left at its default, which has to be "OPEN" for tickLive and settleNow to pick the
    // trade up.
    trade.entryPrice = priceOf(symbol->symbol);
    trade.entryTime = QDateTime::currentDateTimeUtc();
    trade.expiryTime = trade.entryTime.addSecs(timeframe->seconds);
    // Putting new trades in front makes the route lists run newest first without sorting.
    m_trades.prepend(trade);
    // The stream tells of the trade before the POST is answered.
    publish(QStringLiteral("binary_trade.created"), tradeRecord(trade));
    // When the desk is not clock-driven, the trade stays open until settleNow is called for it,
    // and no live marks are started here.
    if (m_clockDriven) {
        // The timer keeps the id and not a pointer, since later trades shift the list. If the
        // trade was settled by hand meanwhile, settleNow finds nothing open and does nothing.
        // Passing `this` as context drops the call if the desk is gone.
        const qint64 id = trade.id;
        QTimer::singleShot(std::chrono::seconds(timeframe->seconds), this, [this, id] { settleNow(id); });
        // Starting a running timer would restart its second, so a quick run of orders could hold
        // back the live marks.
        if (!m_liveTimer->isActive())
            m_liveTimer->start();
    }
    *placed = trade;
    return std::nullopt;
}

// Settles one open trade at the current price, whether or not its expiry has come. False means the
// id is unknown or already settled, which is what keeps a result from being booked twice.
bool BinaryDesk::settleNow(qint64 tradeId) {
    for (BinaryDeskTrade& trade : m_trades) {
        if (trade.id != tradeId || trade.status != u"OPEN")
            continue;
        trade.exitPrice = priceOf(trade.symbol);
        trade.settledAt = QDateTime::currentDateTimeUtc();
        const double move = trade.exitPrice - trade.entryPrice;
        // Prices are doubles, so a move of up to 1e-8 counts as none. Otherwise the trade wins
        // when the move's sign agrees with its direction: from 100 to 99, DOWN wins (false ==
        // false) and UP loses (false == true).
        if (std::fabs(move) <= 1e-8) {
            trade.status = QStringLiteral("DRAW");
            trade.profit = 0;
        } else if ((move > 0) == (trade.direction == u"UP")) {
            trade.status = QStringLiteral("WIN");
            // A stake of 200 at 82.5 percent wins 165.
            trade.profit = trade.amount * trade.payoutPercent / 100;
        } else {
            trade.status = QStringLiteral("LOSS");
            trade.profit = -trade.amount;
        }
        // Built after the status changes, because tradeRecord adds the exit price, profit and
        // settlement only to a trade that is no longer open.
        const QJsonObject record = tradeRecord(trade);
        publish(QStringLiteral("binary_trade.settled"), record);
        // These two switches alter only what listeners hear: a repeated settled event, or a late
        // update that says "OPEN" yet still carries the exit fields. The stored trade and the
        // single wallet booking are unaffected.
        if (m_settleTwice)
            publish(QStringLiteral("binary_trade.settled"), record);
        if (m_lateOpen) {
            QJsonObject late = record;
            late.insert(QStringLiteral("status"), QStringLiteral("OPEN"));
            publish(QStringLiteral("binary_trade.updated"), late);
        }
        // Booked after the events, so listeners learn of the settlement before the wallet changes.
        bookResult(trade.profileId, trade.profit);
        return true;
    }
    return false;
}

// Works in two passes: the first marks every open trade and sends its own event, the second sums
// those marks per listener. The price is read once per trade, so both passes agree.
void BinaryDesk::tickLive() {
    // Holds a pointer into the trade list, valid only during this call and while no trade is
    // added.
    struct Marked {
        const BinaryDeskTrade* trade;
        bool wins;
        bool loses;
    };
    QList<Marked> open;
    for (const BinaryDeskTrade& trade : std::as_const(m_trades)) {
        if (trade.status != u"OPEN")
            continue;
        const double mark = priceOf(trade.symbol);
        const bool up = trade.direction == u"UP";
        // A trade at its entry price is pending: neither won nor lost yet.
        const bool wins = up ? mark > trade.entryPrice : mark < trade.entryPrice;
        const bool loses = up ? mark < trade.entryPrice : mark > trade.entryPrice;
        open.append({&trade, wins, loses});
        // The percentages are all or nothing: 100 on the side the trade is on, and 0 on both while
        // it stands at its entry price.
        publish(QStringLiteral("binary_trade.live"),
                QJsonObject{{QStringLiteral("trade_id"), trade.id},
                            {QStringLiteral("profile_id"), trade.profileId},
                            {QStringLiteral("direction"), trade.direction},
                            {QStringLiteral("entry_price"), trade.entryPrice},
                            {QStringLiteral("mark_price"), mark},
                            {QStringLiteral("pct"), QJsonObject{{QStringLiteral("winning"), wins ? 100 : 0},
                                                                {QStringLiteral("losing"), loses ? 100 : 0}}}});
    }
    // With nothing open the timer stops itself and no summary is sent; the next clock-driven trade
    // starts it again.
    if (open.isEmpty()) {
        m_liveTimer->stop();
        return;
    }
    // The window's figures are summed over the open trades of the users each listener reaches:
    // a client's of its own trades, an administrator's of its tree's; one who reaches none of
    // them is told nothing.
    TradingEngine::publishComposed(
        m_server, QStringLiteral("binary_trades"), QStringLiteral("binary_trade.window_pct"),
        [&open](const std::function<bool(int)>& reaches) -> std::optional<QJsonObject> {
            bool any = false;
            double winning = 0;
            double losing = 0;
            QJsonObject bySymbol;
            for (const Marked& marked : std::as_const(open)) {
                const BinaryDeskTrade& trade = *marked.trade;
                if (!reaches(trade.profileId))
                    continue;
                // Set even for a trade at its entry price, which adds to neither side. A listener
                // whose trades are all level therefore gets a summary of zeros, not silence.
                any = true;
                // The window's buckets are the house's book, as the server sends them: its
                // winning side holds the stakes the traders are losing, its losing side those
                // they are winning.
                if (marked.wins)
                    losing += trade.amount;
                else if (marked.loses)
                    winning += trade.amount;
                // A symbol's row holds every open trade of it, summed like the window's total.
                const QJsonObject before = bySymbol.value(trade.symbol).toObject();
                // insert replaces the symbol's whole row, so the earlier sums are read first and
                // added in; a symbol not seen yet reads as 0.
                bySymbol.insert(trade.symbol, QJsonObject{{QStringLiteral("winning_amount"),
                                                           before.value(QStringLiteral("winning_amount")).toDouble() +
                                                               (marked.loses ? trade.amount : 0.0)},
                                                          {QStringLiteral("losing_amount"),
                                                           before.value(QStringLiteral("losing_amount")).toDouble() +
                                                               (marked.wins ? trade.amount : 0.0)}});
            }
            if (!any)
                return std::nullopt;
            const double total = winning + losing;
            // If traders are winning on stakes of 300 and losing on 100, winning is 100 and losing
            // 300, giving 25 and 75 percent. The test on the total avoids dividing by zero when
            // every trade is level.
            const QJsonObject bucket{{QStringLiteral("winning_pct"), total > 0 ? winning * 100 / total : 0},
                                     {QStringLiteral("losing_pct"), total > 0 ? losing * 100 / total : 0},
                                     {QStringLiteral("winning_amount"), winning},
                                     {QStringLiteral("losing_amount"), losing}};
            return QJsonObject{{QStringLiteral("1m"), bucket}, {QStringLiteral("by_symbol"), bySymbol}};
        });
}

// Call once per server, since each call creates another desk with its own trades. The server owns
// the desk, and the handlers keep plain pointers to both.
void registerBinaryRoutes(SandboxServer& server) {
    auto* desk = new BinaryDesk(server);
    SandboxServer* srv = &server;
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/binary/timeframes"), [](const SandboxRequest& request) {
            return SandboxReply::ok(sandboxPageOf(BinaryDesk::timeframes(), queryInt(request, "pageNumber", 1),
                                                  queryInt(request, "pageSize", 20)));
        });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/binary/trades"), [desk](const SandboxRequest& request) {
            const OrderCaller caller = orderCallerOf(request);
            if (!caller.signedIn)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // Only "completed" filters; any other value, or none, lists open and settled trades
            // together.
            const QString status = request.query.queryItemValue(QStringLiteral("status")).trimmed().toLower();
            QList<QJsonObject> all;
            for (const BinaryDeskTrade& trade : desk->trades()) {
                if (trade.profileId != caller.ownProfile)
                    continue;
                if (status == u"completed" && trade.status == u"OPEN")
                    continue;
                all.append(BinaryDesk::tradeRecord(trade));
            }
            return SandboxReply::ok(
                sandboxPageOf(all, queryInt(request, "pageNumber", 1), queryInt(request, "pageSize", 20)));
        });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/binary/trades"), [desk](const SandboxRequest& request) {
            const OrderCaller caller = orderCallerOf(request);
            if (!caller.signedIn)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // The account is looked up only for its user name; if it is not found, the trade
            // carries an empty one.
            const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId);
            BinaryDeskTrade placed;
            const std::optional<QString> refused = desk->place(
                caller.ownProfile, account ? account->userName : QString(), caller.role, request.json(), &placed);
            if (refused)
                return SandboxReply::error(caller.role == u"CLIENT" ? 400 : 403, *refused);
            return SandboxReply::ok(BinaryDesk::tradeRecord(placed), QStringLiteral("Binary trade placed."));
        });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/binary/trades"),
                    [desk, srv](const SandboxRequest& request) {
                        const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
                        // A caller with no account is answered with 403 like one of the wrong
                        // role, where the client routes answer 401.
                        if (!caller || !isAdministratorRole(caller->role))
                            return SandboxReply::error(403, QStringLiteral("Only administrators may list them."));
                        QList<QJsonObject> all;
                        for (const BinaryDeskTrade& trade : desk->trades()) {
                            // Lists settled trades only, and of those just the ones whose profile
                            // the caller's access reaches.
                            if (trade.status != u"OPEN" && accessReaches(*srv, *caller, trade.profileId))
                                all.append(BinaryDesk::tradeRecord(trade));
                        }
                        return SandboxReply::ok(
                            sandboxPageOf(all, queryInt(request, "pageNumber", 1), queryInt(request, "pageSize", 20)));
                    });
}

} // namespace brakenvale::sandbox
