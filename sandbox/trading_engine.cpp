/*
 * Keeps the sandbox's orders, positions and wallets in memory and moves orders from placement to
 * fill, rejection, cancellation or take-back. A request becomes an order, meets the entry checks
 * and the margin check, and is then filled at the client's quote or left pending until
 * matchPending finds its price reached. Quotes start from the feed and gain a spread; used margin
 * and unrealised profit are worked out from the open positions each time a wallet is read.
 * Listeners of the events and signals may call back into the engine, so orders are copied before
 * them or read again by id afterwards.
 */
#include "sandbox/trading_engine.h"

#include "core/utils/marked_up_price.h"

#include "sandbox/account_stream.h"
#include "sandbox/effective_settings.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_halts.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale::sandbox {

namespace {

// The id wins over the name, but an id the catalogue does not know falls back to the name. Null
// means neither was found, so callers test the result before using it.
const CatalogueSymbol* engineFindSymbol(qint64 symbolId, const QString& name) {
    if (symbolId > 0)
        if (const CatalogueSymbol* byId = catalogueSymbolById(symbolId))
            return byId;
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? nullptr : catalogueSymbolByName(trimmed);
}

// At least 1, so that it can be a divisor; an unknown symbol counts in single units.
int engineLotSizeOf(qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    return symbol ? std::max(1, symbol->lotSize) : 1;
}

} // namespace

// Being a child of the server ties the engine's life to it and is what lets of() find it.
TradingEngine::TradingEngine(SandboxServer& server) : QObject(&server), m_server(server) {
    setObjectName(QStringLiteral("bv_trading_engine"));
}

TradingEngine* TradingEngine::of(SandboxServer& server) {
    return server.findChild<TradingEngine*>();
}

void TradingEngine::publish(SandboxServer& server, const QString& channel, const QString& event,
                            const QJsonObject& data) {
    // Without a stream the call returns before it takes a number, so the sequence shows no gap for
    // an event that was not sent.
    AccountStream* stream = AccountStream::of(server);
    if (!stream)
        return;
    // One sequence for every event of the server, shared with the other account-stream routes.
    const qint64 sequence = server.property("bv_account_sequence").toLongLong() + 1;
    // An unset property reads as 0, so the first event is number 1. The number is stored before
    // publishing, so an event raised meanwhile takes the next one.
    server.setProperty("bv_account_sequence", sequence);
    stream->publish(channel, QJsonObject{{QStringLiteral("event"), event},
                                         {QStringLiteral("sequence_id"), sequence},
                                         {QStringLiteral("data"), data}});
}

void TradingEngine::publishComposed(SandboxServer& server, const QString& channel, const QString& event,
                                    const DataComposer& compose) {
    AccountStream* stream = AccountStream::of(server);
    if (!stream)
        return;
    // Taken once, outside the composer: however often the stream composes this event, it carries
    // the same number. The number is spent even when the composer gives no data.
    const qint64 sequence = server.property("bv_account_sequence").toLongLong() + 1;
    server.setProperty("bv_account_sequence", sequence);
    stream->publishComposed(channel, [&](const AccountStream::Reaches& reaches) -> std::optional<QJsonObject> {
        const std::optional<QJsonObject> data = compose(reaches);
        if (!data)
            return std::nullopt;
        return QJsonObject{{QStringLiteral("event"), event},
                           {QStringLiteral("sequence_id"), sequence},
                           {QStringLiteral("data"), *data}};
    });
}

// Rounded to two decimals: 75 units in lots of 50 are 1.5, and 10 units in lots of 3 are 3.33.
// Since that loses detail, margins and refusals work from the units.
double TradingEngine::lotsOf(qint64 quantity, int lotSize) {
    return std::round(double(quantity) / double(std::max(1, lotSize)) * 100.0) / 100.0;
}

// The price before any spread. A price source, once set, replaces the market stream entirely, its
// empty answers included. The stream gives only a bid, from which the ask is derived.
std::optional<EngineQuote> TradingEngine::feedQuote(const QString& symbol) const {
    if (m_priceSource)
        return m_priceSource(symbol);
    const MarketStream* stream = MarketStream::of(m_server);
    if (!stream)
        return std::nullopt;
    const double bid = stream->priceOf(symbol);
    return EngineQuote{bid, MarketStream::askOf(bid)};
}

EngineQuote TradingEngine::marked(EngineQuote feed, const EngineSpread& spread) {
    // The brokerage's sell spread: the ask a client buys at carries it, and a symbol quoted in
    // whole rupees trades in them, by the one rule the market watch prices its quote with.
    if (!spread.active)
        return feed;
    // Only the bid is rounded here, 101.5 becoming 102; markedUpAsk is told of the whole rupees
    // and sees to the ask.
    if (spread.wholeRupees)
        feed.bid = std::round(feed.bid);
    feed.ask = markedUpAsk(feed.ask, spread.pct, spread.wholeRupees);
    return feed;
}

std::function<EngineSpread(qint64 symbolId)> TradingEngine::spreadsOf(int profileId) const {
    // Read once and copied into the returned function, which can therefore outlive this call and
    // price many symbols without asking the rule again. It does not see later changes. Profile 0
    // stands for no user and gets the catalogue's spreads.
    const QHash<qint64, double> own =
        m_rules.spreads && profileId > 0 ? m_rules.spreads(profileId) : QHash<qint64, double>();
    return [own](qint64 symbolId) {
        const CatalogueSymbol* s = catalogueSymbolById(symbolId);
        if (!s)
            return EngineSpread{};
        // A user's own spread of 0 % is no spread (nor whole rupees), as every screen reads a
        // spread of 0: it replaces the catalogue's all the same.
        if (const auto found = own.constFind(symbolId); found != own.cend())
            return EngineSpread{*found > 0, *found, *found > 0 && s->floorCeiling, true};
        // Reached only without a spread of the user's own. An own spread of 0.5 comes back active
        // and marked as own; one of 0 comes back inactive but still marked as own, which sends
        // quoteUnder to the bare feed.
        return EngineSpread{s->spreadActive, s->spreadActive ? s->spreadPct : 0.0, s->spreadActive && s->floorCeiling};
    };
}

EngineSpread TradingEngine::spreadOf(int profileId, qint64 symbolId) const {
    return spreadsOf(profileId)(symbolId);
}

std::optional<EngineQuote> TradingEngine::quote(const QString& symbol) const {
    std::optional<EngineQuote> out = feedQuote(symbol);
    // A price source's quotes are taken as they come, the catalogue's spread included.
    const CatalogueSymbol* s = out && !m_priceSource ? catalogueSymbolByName(symbol) : nullptr;
    if (s)
        out = marked(*out, spreadOf(0, s->id));
    return out;
}

// An unknown symbol has no id to look a spread up by and takes the plain quote, which a price
// source may still give.
std::optional<EngineQuote> TradingEngine::quoteFor(int profileId, const QString& symbol) const {
    const CatalogueSymbol* s = catalogueSymbolByName(symbol);
    return s ? quoteUnder(symbol, spreadOf(profileId, s->id)) : quote(symbol);
}

// Marking the result of quote() would put the user's spread on top of the catalogue's, so an own
// spread starts again from the feed. It applies to a price source's quotes as well.
std::optional<EngineQuote> TradingEngine::quoteUnder(const QString& symbol, const EngineSpread& spread) const {
    if (!spread.own)
        return quote(symbol);
    // From the feed's ask, in place of the catalogue's spread.
    const std::optional<EngineQuote> feed = feedQuote(symbol);
    return feed ? std::optional<EngineQuote>(marked(*feed, spread)) : std::nullopt;
}

// Case and outer spaces do not matter: " stop loss " gives a stop. Other text gives an empty
// result and no default type, so the caller has to decide what to do with it.
std::optional<EngineOrderType> TradingEngine::parseType(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == u"MARKET" || t == u"MKT")
        return EngineOrderType::market;
    if (t == u"LIMIT")
        return EngineOrderType::limit;
    if (t == u"SL" || t == u"STOP" || t == u"STOP_LOSS" || t == u"STOPLOSS" || t == u"STOP LOSS")
        return EngineOrderType::stop;
    return std::nullopt;
}

QString TradingEngine::sideText(EngineOrderSide side) {
    return side == EngineOrderSide::sell ? QStringLiteral("SELL") : QStringLiteral("BUY");
}

QString TradingEngine::typeText(EngineOrderType type) {
    // There is no default label, here or in statusText, so a compiler that checks enum switches
    // can point out a value added later.
    switch (type) {
    case EngineOrderType::limit:
        return QStringLiteral("LIMIT");
    case EngineOrderType::stop:
        return QStringLiteral("SL");
    case EngineOrderType::market:
        break;
    }
    return QStringLiteral("MARKET");
}

QString TradingEngine::statusText(EngineOrderStatus status) {
    switch (status) {
    case EngineOrderStatus::filled:
        return QStringLiteral("FILLED");
    case EngineOrderStatus::cancelled:
        return QStringLiteral("CANCELLED");
    case EngineOrderStatus::rejected:
        return QStringLiteral("REJECTED");
    case EngineOrderStatus::deleted:
        return QStringLiteral("DELETED");
    case EngineOrderStatus::pending:
        break;
    }
    return QStringLiteral("PENDING");
}

// A fixed percentage of the value. The sign of the quantity is dropped, so a short position needs
// as much as a long one.
double TradingEngine::requiredMargin(qint64 quantity, double price) {
    return std::abs(double(quantity)) * price * kMarginPercent / 100.0;
}

// Without a rule, or when the rule has no answer, the fixed percentage applies; an answer of 0 is
// an answer and is used. A rule has to take signed quantities: wallets() passes the net quantity,
// marginRefusal a positive one.
double TradingEngine::marginOf(int profileId, qint64 symbolId, qint64 quantity, double price) const {
    const std::optional<double> held =
        m_rules.margin ? m_rules.margin(profileId, symbolId, quantity, price) : std::nullopt;
    return held ? *held : requiredMargin(quantity, price);
}

// Creates the stored wallet on first use. The reference points into a hash, so it must not be kept
// across a call that may add another wallet.
EngineWallet& TradingEngine::walletOf(int profileId) {
    auto it = m_wallets.find(profileId);
    if (it == m_wallets.end()) {
        EngineWallet fresh;
        fresh.profileId = profileId;
        fresh.creditBalance = kStartingCredit;
        it = m_wallets.insert(profileId, fresh);
    }
    return it.value();
}

EngineWallet TradingEngine::wallet(int profileId) const {
    return wallets({profileId}).value(profileId);
}

// Positions and fills are grouped by profile in one pass each, so many wallets do not cost a walk
// through the books apiece. The results are copies: a profile without a wallet is answered with
// the starting credit, but none is stored for it. Repeated ids are worked out once.
QHash<int, EngineWallet> TradingEngine::wallets(const QList<int>& profileIds) const {
    const QSet<int> wanted(profileIds.cbegin(), profileIds.cend());
    QHash<int, QList<const EnginePosition*>> open;
    for (const EnginePosition& p : m_positions)
        if (p.isOpen() && wanted.contains(p.profileId))
            open[p.profileId].append(&p);
    // Fills are needed only once a settlement run has closed a period. Until then the wallet's
    // whole brokerage belongs to the open period and this pass is skipped.
    QHash<int, QList<const EngineOrder*>> filled;
    if (!m_periodCloses.isEmpty())
        for (const EngineOrder& o : m_orders)
            if (o.status == EngineOrderStatus::filled && wanted.contains(o.profileId))
                filled[o.profileId].append(&o);
    QHash<int, EngineWallet> out;
    out.reserve(wanted.size());
    for (int profileId : wanted) {
        EngineWallet w = m_wallets.value(profileId);
        if (!m_wallets.contains(profileId)) {
            w.profileId = profileId;
            w.creditBalance = kStartingCredit;
        }
        if (m_rules.credit)
            w.creditBalance = m_rules.credit(profileId);
        // The open period's charges: those of the fills no settlement run has closed yet.
        w.periodBrokerage = w.brokerage;
        if (!m_periodCloses.isEmpty()) {
            w.periodBrokerage = 0;
            for (const EngineOrder* o : filled.value(profileId)) {
                // A fill is settled when one single run covers both its id and its exchange. After
                // a run up to order 40 for NSE, NSE order 38 drops out, while NSE order 41 and MCX
                // order 38 still count. The name is looked up in capitals, so a close has to hold
                // it that way.
                const QString exchange = o->exchange.toUpper();
                const bool settled =
                    std::any_of(m_periodCloses.cbegin(), m_periodCloses.cend(), [&](const PeriodClose& close) {
                        return o->id <= close.lastOrderId && close.exchanges.contains(exchange);
                    });
                if (!settled)
                    w.periodBrokerage += o->brokerage;
            }
        }
        // A position without a quote still uses margin, at its average price, but adds no profit
        // or loss.
        for (const EnginePosition* p : open.value(profileId)) {
            w.usedMargin += marginOf(p->profileId, p->symbolId, p->netQuantity, p->averagePrice);
            if (const std::optional<EngineQuote> now = quoteFor(p->profileId, p->symbol)) {
                // Valued at the price that would close it. The signed quantity sets the sign: 10
                // bought at 100 with a bid of 103 give +30, and 10 sold at 100 with an ask of 103
                // give -30.
                const double current = p->netQuantity > 0 ? now->bid : now->ask;
                w.unrealisedPnl += (current - p->averagePrice) * double(p->netQuantity);
            }
        }
        out.insert(profileId, w);
    }
    return out;
}

// An order that closes a position for a settlement stays in the books but reads as not found here,
// and orders() leaves it out too.
std::optional<EngineOrder> TradingEngine::order(qint64 id) const {
    const auto it = m_orders.constFind(id);
    return it == m_orders.constEnd() || it->settlementClose ? std::nullopt : std::optional<EngineOrder>(it.value());
}

// Walks the list of ids because a hash has no order of its own; the result follows the order in
// which the orders were stored. Without a profile it covers all of them.
QList<EngineOrder> TradingEngine::orders(std::optional<int> profileId) const {
    QList<EngineOrder> out;
    for (qint64 id : m_orderIds) {
        const EngineOrder& o = m_orders[id];
        if (!o.settlementClose && (!profileId || o.profileId == *profileId))
            out.append(o);
    }
    return out;
}

QList<EngineOrder> TradingEngine::pendingOrders(std::optional<int> profileId) const {
    QList<EngineOrder> out;
    for (const EngineOrder& o : orders(profileId))
        if (o.status == EngineOrderStatus::pending)
            out.append(o);
    return out;
}

// A position is held in units; its lots are those units in the symbol's lot size in force now,
// the size its margin is charged by, so that after a lot size change the books, the margin and
// the reports count the same lots.
EnginePosition TradingEngine::withLotsNow(EnginePosition p) const {
    p.lotSize = lotSizeOf(p.symbolId);
    // The lots are worked out on the absolute size and the sign is put back: -75 units in lots of
    // 50 give -1.5.
    p.netLots = lotsOf(std::abs(p.netQuantity), p.lotSize) * (p.netQuantity < 0 ? -1 : 1);
    return p;
}

// Flat positions are included; openPositions is the one that leaves them out.
QList<EnginePosition> TradingEngine::positions(std::optional<int> profileId) const {
    QList<EnginePosition> out;
    for (const auto& key : m_positionKeys)
        if (!profileId || key.first == *profileId)
            out.append(withLotsNow(m_positions.value(key)));
    return out;
}

QList<EnginePosition> TradingEngine::openPositions(const std::function<bool(qint64 symbolId)>& onSymbol) const {
    QList<EnginePosition> out;
    for (const auto& key : m_positionKeys) {
        const auto it = m_positions.constFind(key);
        if (it != m_positions.constEnd() && it->isOpen() && onSymbol(key.second))
            out.append(withLotsNow(it.value()));
    }
    return out;
}

std::optional<EnginePosition> TradingEngine::position(int profileId, qint64 symbolId) const {
    const auto it = m_positions.constFind(qMakePair(profileId, symbolId));
    return it == m_positions.constEnd() ? std::nullopt : std::optional<EnginePosition>(withLotsNow(it.value()));
}

// Stores the refused order in the books with its reason, so that it can be read like any other.
// The caller must have given it an id and must not have stored it yet, or the id would be listed
// twice.
EngineResult TradingEngine::reject(EngineOrder order, const QString& reason, int status) {
    order.status = EngineOrderStatus::rejected;
    order.rejectReason = reason;
    m_orderIds.append(order.id);
    m_orders.insert(order.id, order);
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.rejected"), namedOrderRecord(order));
    publish(m_server, QStringLiteral("rejection_logs"), QStringLiteral("rejection.created"), rejectionRecord(order));
    Q_EMIT orderChanged(order);
    return EngineResult{order, status, reason};
}

// Sends `count` orders down the path of a real refusal without running a check. Symbols are taken
// in turn and sides alternate: five orders over three symbols use symbols 0, 1, 2, 0, 1 as buy,
// sell, buy, sell, buy. An empty catalogue gives none.
QList<qint64> TradingEngine::rejectBurst(int profileId, int count, const QString& reason) {
    QList<qint64> ids;
    const QList<CatalogueSymbol>& symbols = catalogueSymbols();
    for (int i = 0; i < count && !symbols.isEmpty(); ++i) {
        const CatalogueSymbol& symbol = symbols.at(i % symbols.size());
        EngineOrder o;
        o.id = ++m_nextOrderId;
        o.profileId = profileId;
        o.symbolId = symbol.id;
        o.symbol = symbol.symbol;
        o.exchange = symbol.exchange;
        o.side = i % 2 == 0 ? EngineOrderSide::buy : EngineOrderSide::sell;
        o.type = EngineOrderType::market;
        o.lots = 1;
        o.quantity = std::max(1, symbol.lotSize);
        o.createdAt = now();
        o.updatedAt = o.createdAt;
        ids.append(o.id);
        reject(o, reason, 422);
    }
    return ids;
}

// An edited size applies when it is above 0; otherwise the catalogue's does.
int TradingEngine::lotSizeOf(qint64 symbolId) const {
    const int edited = m_rules.lotSize ? m_rules.lotSize(symbolId) : 0;
    return edited > 0 ? edited : engineLotSizeOf(symbolId);
}

// The rule can allow, refuse or leave the matter unset, and only the last asks the catalogue. An
// unknown symbol is not held to whole lots.
bool TradingEngine::oddLotAllowed(qint64 symbolId) const {
    if (m_rules.oddLot)
        if (const std::optional<bool> set = m_rules.oddLot(symbolId))
            return *set;
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    return !symbol || catalogueOddLot(*symbol);
}

bool TradingEngine::onlyReduces(const EngineOrder& order) const {
    return effectiveOrderReduces(order, m_positions.value(qMakePair(order.profileId, order.symbolId)).netQuantity);
}

// Builds the order the request would become, without placing it; an unknown symbol answers false.
bool TradingEngine::onlyReduces(const EngineOrderRequest& request) const {
    const CatalogueSymbol* symbol = engineFindSymbol(request.symbolId, request.symbol);
    return symbol && onlyReduces(orderOf(request, *symbol));
}

std::optional<QString> TradingEngine::oddLotRefusal(const EngineOrder& order, qint64 held) const {
    const int lotSize = lotSizeOf(order.symbolId);
    if (lotSize <= 1 || order.quantity % lotSize == 0 || oddLotAllowed(order.symbolId))
        return std::nullopt;
    const qint64 signedQuantity = order.side == EngineOrderSide::buy ? order.quantity : -order.quantity;
    // An odd quantity may still wind a position down. With 75 held in lots of 50, selling 25 or 75
    // passes. Selling 80 would leave 5 short, a smaller size, but the second condition refuses it
    // because it trades past zero. With nothing held the first condition cannot be met.
    const bool onlyReduces =
        std::abs(held + signedQuantity) < std::abs(held) && std::abs(signedQuantity) <= std::abs(held);
    if (onlyReduces)
        return std::nullopt;
    return QStringLiteral("%1 trades in whole lots only: %2 is not a multiple of its lot size %3.")
        .arg(order.symbol)
        .arg(order.quantity)
        .arg(lotSize);
}

QDateTime TradingEngine::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Gives no id and stores nothing, so placementRefusal and onlyReduces can build an order just to
// ask about it.
EngineOrder TradingEngine::orderOf(const EngineOrderRequest& request, const CatalogueSymbol& symbol) const {
    const int lotSize = lotSizeOf(symbol.id);
    EngineOrder o;
    o.profileId = request.profileId;
    o.symbolId = symbol.id;
    o.symbol = symbol.symbol;
    o.exchange = symbol.exchange;
    o.side = request.side;
    o.type = request.type;
    o.remark = request.remark.trimmed();
    o.timeInForce =
        request.timeInForce.trimmed().isEmpty() ? QStringLiteral("GTC") : request.timeInForce.trimmed().toUpper();
    o.createdAt = now();
    o.updatedAt = o.createdAt;
    // Units win over lots: 1.5 lots of 50 become 75 units. The lots are then worked out again from
    // the units, so the two fields agree even where rounding changed the amount.
    if (request.quantity && *request.quantity > 0)
        o.quantity = *request.quantity;
    else if (request.lots && *request.lots > 0)
        o.quantity = qint64(std::llround(*request.lots * lotSize));
    o.lots = lotsOf(o.quantity, lotSize);
    o.price = request.type == EngineOrderType::market ? 0.0 : request.price;
    return o;
}

// Kept apart from the other entry checks because matchPending asks it alone: there a refusal makes
// the order wait, while at entry it turns the order away.
std::optional<QString> TradingEngine::marketRefusal(const EngineOrder& o) const {
    if (m_rules.closed) {
        if (std::optional<QString> closed = m_rules.closed(o))
            return closed;
    }
    const CatalogueSymbol* symbol = catalogueSymbolById(o.symbolId);
    return symbol ? settlementHaltRefusal(m_server, symbol->exchangeId, o.exchange) : std::nullopt;
}

// The first refusal is the answer, so the order of the checks decides which text the client sees.
// A market order that passes is known to have a quote, and callers dereference `current` on that
// ground. Free margin is not looked at; callers that need it ask marginRefusal afterwards.
std::optional<QString> TradingEngine::entryRefusal(const EngineOrder& o,
                                                   const std::optional<EngineQuote>& current) const {
    if (o.quantity <= 0)
        return QStringLiteral("Lots must be above 0");
    // Written as "not above 0" so that a price that is not a number is refused as well.
    if (o.type == EngineOrderType::limit && !(o.price > 0))
        return QStringLiteral("Limit price is required.");
    if (o.type == EngineOrderType::stop && !(o.price > 0))
        return QStringLiteral("Stop price is required.");
    if (o.type == EngineOrderType::market && !current)
        return QStringLiteral("No price for %1.").arg(o.symbol);
    if (std::optional<QString> shut = marketRefusal(o))
        return shut;
    const qint64 held = m_positions.value(qMakePair(o.profileId, o.symbolId)).netQuantity;
    if (std::optional<QString> odd = oddLotRefusal(o, held))
        return odd;
    // This rule is asked again when a pending order comes due in matchPending; m_rules.entry is
    // not.
    if (m_rules.refusal) {
        if (std::optional<QString> refused = m_rules.refusal(o, held))
            return refused;
    }
    if (m_rules.entry) {
        if (std::optional<QString> refused = m_rules.entry(o, held))
            return refused;
    }
    return std::nullopt;
}

// Puts the entry checks of place() to a request without using an id, storing an order or
// publishing anything. Free margin is no part of the answer.
std::optional<QString> TradingEngine::placementRefusal(const EngineOrderRequest& request,
                                                       std::optional<QPair<int, qint64>> closedFirst) {
    const CatalogueSymbol* symbol = engineFindSymbol(request.symbolId, request.symbol);
    if (!symbol)
        return QStringLiteral("Unknown symbol.");
    const EngineOrder o = orderOf(request, *symbol);
    // The position closed first is read as flat for the question alone, and put back untouched.
    std::optional<EnginePosition> kept;
    // The stored position itself is changed because entryRefusal reads the held quantity from
    // there. With 50 held and closed first, the order is judged as one that starts from flat.
    if (closedFirst && m_positions.contains(*closedFirst)) {
        kept = m_positions.value(*closedFirst);
        m_positions[*closedFirst].netQuantity = 0;
    }
    const std::optional<QString> refused = entryRefusal(o, quoteFor(o.profileId, o.symbol));
    // Must run before the return whatever the answer was, or the position would stay at 0.
    if (kept)
        m_positions.insert(*closedFirst, *kept);
    return refused;
}

// An unknown symbol leaves no trace and uses no id, while a refusal by the later checks is stored
// as a rejected order. An accepted order is stored before it is filled or matched, since both work
// on the stored one.
EngineResult TradingEngine::place(const EngineOrderRequest& request) {
    const CatalogueSymbol* symbol = engineFindSymbol(request.symbolId, request.symbol);
    if (!symbol)
        return EngineResult{std::nullopt, 422, QStringLiteral("Unknown symbol.")};
    EngineOrder o = orderOf(request, *symbol);
    o.id = ++m_nextOrderId;
    const std::optional<EngineQuote> current = quoteFor(o.profileId, o.symbol);
    if (const std::optional<QString> refused = entryRefusal(o, current))
        return reject(o, *refused, 422);
    // A limit or stop order is measured at its own price, because the price it will fill at is not
    // known yet.
    const double reference =
        o.type == EngineOrderType::market ? (o.side == EngineOrderSide::buy ? current->ask : current->bid) : o.price;
    if (const std::optional<QString> refused = marginRefusal(o, reference))
        return reject(o, *refused, 422);

    m_orderIds.append(o.id);
    m_orders.insert(o.id, o);
    EngineOrder& stored = m_orders[o.id];
    if (o.type == EngineOrderType::market) {
        fill(stored, o.side == EngineOrderSide::buy ? current->ask : current->bid);
        // Listeners of the fill may have placed orders meanwhile: read the order afresh.
        return EngineResult{m_orders.value(o.id), 200, QStringLiteral("Order placed")};
    }
    // Listed before the event goes out, so a matching run started by a listener already finds the
    // order.
    m_pendingIds.append(o.id);
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.created"), namedOrderRecord(stored));
    Q_EMIT orderChanged(stored);
    // A limit or stop order that the price has already reached fills at once.
    matchPending();
    // Read again by id because the matching run may have filled or rejected it.
    return EngineResult{m_orders.value(o.id), 200, QStringLiteral("Order placed")};
}

std::optional<QString> TradingEngine::marginRefusal(const EngineOrder& o, double price) const {
    // Only an order that opens or adds to a position needs free margin; one that reduces it frees some.
    const qint64 held = m_positions.value(qMakePair(o.profileId, o.symbolId)).netQuantity;
    const qint64 signedQuantity = o.side == EngineOrderSide::buy ? o.quantity : -o.quantity;
    // Only growth in size needs margin. Holding 100, a sale of 150 leaves 50 short and adds 0,
    // while a sale of 250 leaves 150 short and adds 50. The small allowance below keeps rounding
    // dust from refusing an order that needs exactly the free margin.
    const qint64 added = std::max<qint64>(0, std::abs(held + signedQuantity) - std::abs(held));
    if (added > 0 && marginOf(o.profileId, o.symbolId, added, price) > wallet(o.profileId).freeMargin() + 1e-9)
        return QStringLiteral("Insufficient margin");
    return std::nullopt;
}

EngineResult TradingEngine::cancel(qint64 orderId, const QString& by) {
    auto it = m_orders.find(orderId);
    // An order that is no longer pending goes back with the 404, so the caller can see what became
    // of it; an unknown id comes back without one.
    if (it == m_orders.end() || it->status != EngineOrderStatus::pending)
        return EngineResult{it == m_orders.end() ? std::nullopt : std::optional<EngineOrder>(it.value()), 404,
                            QStringLiteral("Order not found.")};
    // Pending orders hold no margin, so no wallet is published. The id stays in m_pendingIds until
    // matchPending next clears out the ended orders.
    it->status = EngineOrderStatus::cancelled;
    it->actedBy = by;
    it->cancelledAt = now();
    it->updatedAt = it->cancelledAt;
    // Copied because a listener may add orders, after which the iterator no longer holds.
    const EngineOrder cancelled = it.value();
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.cancelled"), namedOrderRecord(cancelled));
    Q_EMIT orderChanged(cancelled);
    return EngineResult{cancelled, 200, QStringLiteral("Order cancelled")};
}

EngineResult TradingEngine::rejectFilled(qint64 orderId, const QString& reason, const QString& actedBy) {
    return takeBackFilled(orderId, reason, actedBy, EngineOrderStatus::rejected, QStringLiteral("order.rejected"),
                          QStringLiteral("Trade rejected"));
}

EngineResult TradingEngine::deleteFilled(qint64 orderId, const QString& reason, const QString& actedBy) {
    return takeBackFilled(orderId, reason, actedBy, EngineOrderStatus::deleted, QStringLiteral("order.deleted"),
                          QStringLiteral("Trade deleted"));
}

EngineResult TradingEngine::takeBackFilled(qint64 orderId, const QString& reason, const QString& actedBy,
                                           EngineOrderStatus status, const QString& event, const QString& message) {
    auto it = m_orders.find(orderId);
    if (it == m_orders.end() || it->status != EngineOrderStatus::filled || it->settlementClose)
        return EngineResult{std::nullopt, 404, QStringLiteral("Trade not found.")};
    // The status changes before the position is replayed. It also makes a second take-back of the
    // same trade answer 404, as only a filled order passes the test above.
    it->status = status;
    it->actionReason = reason;
    it->actedBy = actedBy;
    it->actedAt = now();
    it->updatedAt = it->actedAt;
    const EngineOrder taken = it.value();
    replayPosition(taken.profileId, taken.symbolId);
    publish(m_server, QStringLiteral("orders"), event, namedOrderRecord(taken));
    Q_EMIT orderChanged(taken);
    // Read after the replay, so the event and the signal carry the position as the take-back left
    // it.
    const EnginePosition moved = m_positions.value(qMakePair(taken.profileId, taken.symbolId));
    publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"), positionRecord(moved));
    Q_EMIT positionChanged(moved);
    publishWallet(taken.profileId);
    return EngineResult{taken, 200, message};
}

EngineResult TradingEngine::modify(qint64 orderId, const EngineOrderChange& change) {
    auto it = m_orders.find(orderId);
    if (it == m_orders.end() || it->status != EngineOrderStatus::pending)
        return EngineResult{std::nullopt, 404, QStringLiteral("Order not found.")};
    const int lotSize = lotSizeOf(it->symbolId);
    // A field left out of the change keeps its present value. Units win over lots, and lots are
    // turned into units by the lot size in force now.
    qint64 quantity = it->quantity;
    if (change.quantity)
        quantity = *change.quantity;
    else if (change.lots)
        quantity = qint64(std::llround(*change.lots * lotSize));
    const double price = change.price.value_or(it->price);
    const EngineOrderType type = change.type.value_or(it->type);
    {
        // The changed order is held to what a new order of its quantity, price and type meets
        // now, in the same words, and the order stands as it was when it is refused.
        EngineOrder asked = it.value();
        asked.quantity = quantity;
        asked.lots = lotsOf(quantity, lotSize);
        asked.type = type;
        asked.price = type == EngineOrderType::market ? 0.0 : price;
        const std::optional<EngineQuote> current = quoteFor(asked.profileId, asked.symbol);
        // This check has to come first: it refuses a market order without a quote, which is why
        // `current` can be dereferenced for the margin.
        std::optional<QString> refused = entryRefusal(asked, current);
        if (!refused)
            refused = marginRefusal(asked, type != EngineOrderType::market      ? asked.price
                                           : asked.side == EngineOrderSide::buy ? current->ask
                                                                                : current->bid);
        if (refused)
            return EngineResult{it.value(), 422, *refused};
    }
    it->quantity = quantity;
    it->lots = lotsOf(quantity, lotSize);
    it->type = type;
    if (type != EngineOrderType::market)
        it->price = price;
    it->updatedAt = now();
    const EngineOrder changed = it.value();
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.updated"), namedOrderRecord(changed));
    Q_EMIT orderChanged(changed);
    return EngineResult{changed, 200, QStringLiteral("Order updated")};
}

EngineResult TradingEngine::fillAtMarket(qint64 orderId) {
    auto it = m_orders.find(orderId);
    if (it == m_orders.end() || it->status != EngineOrderStatus::pending)
        return EngineResult{std::nullopt, 404, QStringLiteral("Order not found.")};
    const std::optional<EngineQuote> now = quoteFor(it->profileId, it->symbol);
    if (!now)
        return EngineResult{it.value(), 422, QStringLiteral("No price for this symbol.")};
    // The market order it becomes meets what a new one meets now (the market's hours, whole lots,
    // the user's settings, the free margin), and the order rests on as it was when refused.
    EngineOrder asked = it.value();
    asked.type = EngineOrderType::market;
    asked.price = 0;
    const double price = asked.side == EngineOrderSide::buy ? now->ask : now->bid;
    std::optional<QString> refused = entryRefusal(asked, now);
    if (!refused)
        refused = marginRefusal(asked, price);
    if (refused)
        return EngineResult{it.value(), 422, *refused};
    // Written to the stored order before the fill, so that the published record shows a market
    // order and not the limit or stop it was.
    it->type = EngineOrderType::market;
    it->price = 0;
    fill(it.value(), price);
    return EngineResult{m_orders.value(orderId), 200, QStringLiteral("Order executed")};
}

void TradingEngine::matchPending() {
    // Collect first: a fill publishes and emits, and a listener may place or cancel orders.
    m_pendingIds.removeIf([this](qint64 id) {
        // Orders that were filled, cancelled or rejected leave the pending list here and not where
        // they ended. The sweep also lets the loop below dereference its lookup without a test.
        const auto it = m_orders.constFind(id);
        return it == m_orders.constEnd() || it->status != EngineOrderStatus::pending;
    });
    QList<qint64> due;
    QHash<qint64, double> at;
    for (qint64 id : std::as_const(m_pendingIds)) {
        const EngineOrder& o = *m_orders.constFind(id);
        // A closed or halted market fills nothing: the order rests until it trades again. Nor
        // does an account switched off take new exposure: its order that adds rests, to be
        // cancelled, while one that only closes its position fills.
        if (marketRefusal(o) || (!directoryUserActive(m_server, o.profileId) && !onlyReduces(o)))
            continue;
        const std::optional<EngineQuote> now = quoteFor(o.profileId, o.symbol);
        if (!now)
            continue;
        // A buy is compared with the ask, a sell with the bid. A buy limit at 100 is reached by an
        // ask of 98 and fills at 98; a buy stop at 100 waits for an ask of 100 or more, and at 101
        // fills at 101.
        const bool buy = o.side == EngineOrderSide::buy;
        const double market = buy ? now->ask : now->bid;
        bool reached = false;
        if (o.type == EngineOrderType::limit)
            reached = buy ? market <= o.price : market >= o.price;
        else if (o.type == EngineOrderType::stop)
            reached = buy ? market >= o.price : market <= o.price;
        if (reached) {
            due.append(id);
            // A limit fills at its limit or better; a stop at the market once triggered.
            const double better = buy ? std::min(o.price, market) : std::max(o.price, market);
            at.insert(id, o.type == EngineOrderType::limit ? better : market);
        }
    }
    for (qint64 id : std::as_const(due)) {
        // Looked up by id each time, since the fill before it may have led a listener to add
        // orders. The status test passes over one that was cancelled or filled meanwhile, by a
        // nested matching run for instance.
        EngineOrder& o = m_orders[id];
        if (o.status != EngineOrderStatus::pending)
            continue;
        // What the symbol's lots or the user's settings refuse now (a ban, a limit reached since)
        // does not fill, nor what the free margin no longer holds at the fill's price (the fills
        // before it in this round included).
        const qint64 held = m_positions.value(qMakePair(o.profileId, o.symbolId)).netQuantity;
        std::optional<QString> refused = oddLotRefusal(o, held);
        if (!refused && m_rules.refusal)
            refused = m_rules.refusal(o, held);
        if (!refused)
            refused = marginRefusal(o, at.value(id));
        if (refused) {
            // Marked in place and not through reject(), which would list the id a second time.
            o.status = EngineOrderStatus::rejected;
            o.rejectReason = *refused;
            o.updatedAt = now();
            const EngineOrder rejected = o;
            publish(m_server, QStringLiteral("orders"), QStringLiteral("order.rejected"), namedOrderRecord(rejected));
            publish(m_server, QStringLiteral("rejection_logs"), QStringLiteral("rejection.created"),
                    rejectionRecord(rejected));
            Q_EMIT orderChanged(rejected);
            continue;
        }
        fill(o, at.value(id));
    }
}

void TradingEngine::fill(EngineOrder& o, double price) {
    const QDateTime now = this->now();
    o.filledAt = now;
    const EnginePosition moved = applyFill(o, price, true);
    // A copy for the events and signals: a listener may add an order and leave `o` dangling, so
    // nothing below touches it. Order and position are both up to date before the first event goes
    // out.
    const EngineOrder filled = o;
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.filled"), namedOrderRecord(filled));
    publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"), positionRecord(moved));
    Q_EMIT orderChanged(filled);
    Q_EMIT positionChanged(moved);
    publishWallet(filled.profileId);
}

// Loads past trades in silence: no check of market or margin, no charge asked for, no event or
// signal. Orders with an unknown symbol, no quantity or no valid fill time are skipped and use no
// id. The result counts those stored, so three orders, one of them with quantity 0, give 2.
int TradingEngine::seedFilled(const QList<EngineOrder>& orders) {
    int stored = 0;
    for (EngineOrder o : orders) {
        const CatalogueSymbol* symbol = engineFindSymbol(o.symbolId, o.symbol);
        if (!symbol || o.quantity <= 0 || !o.filledAt.isValid())
            continue;
        o.id = ++m_nextOrderId;
        o.symbolId = symbol->id;
        o.symbol = symbol->symbol;
        o.exchange = symbol->exchange;
        o.lots = lotsOf(o.quantity, lotSizeOf(symbol->id));
        if (!o.createdAt.isValid())
            o.createdAt = o.filledAt;
        m_orderIds.append(o.id);
        EngineOrder& kept = m_orders.insert(o.id, o).value();
        applyFill(kept, o.executionPrice, false);
        ++stored;
    }
    return stored;
}

// Records a trade that has already taken place: market hours, whole lots, user rules and free
// margin are not asked, and the times stay as given. It requires only a known symbol, a quantity
// above 0 and a valid fill time, and unlike seedFilled it publishes the result.
EngineResult TradingEngine::book(EngineOrder o, bool charge) {
    const CatalogueSymbol* symbol = engineFindSymbol(o.symbolId, o.symbol);
    if (!symbol)
        return EngineResult{std::nullopt, 422, QStringLiteral("Unknown symbol.")};
    if (o.quantity <= 0 || !o.filledAt.isValid())
        return EngineResult{std::nullopt, 422, QStringLiteral("Quantity and execution time are required.")};
    o.id = ++m_nextOrderId;
    o.symbolId = symbol->id;
    o.symbol = symbol->symbol;
    o.exchange = symbol->exchange;
    o.lots = lotsOf(o.quantity, lotSizeOf(symbol->id));
    // The order shows the price it was executed at. A brokerage handed in by the caller is
    // dropped, and `charge` is passed on to applyFill to settle whether there is one.
    o.price = o.executionPrice;
    o.brokerage = 0;
    if (!o.createdAt.isValid())
        o.createdAt = o.filledAt;
    m_orderIds.append(o.id);
    EngineOrder& kept = m_orders.insert(o.id, o).value();
    const EnginePosition moved = applyFill(kept, o.executionPrice, charge);
    const EngineOrder filled = kept;
    publish(m_server, QStringLiteral("orders"), QStringLiteral("order.filled"), namedOrderRecord(filled));
    publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"), positionRecord(moved));
    Q_EMIT orderChanged(filled);
    Q_EMIT positionChanged(moved);
    publishWallet(filled.profileId);
    return EngineResult{filled, 200, QString()};
}

// The market stream has to be there first: without it nothing is connected, and pending orders are
// matched only when another limit or stop order is placed. The server owns the engine as its
// parent, so the pointer is not deleted here.
void registerTradingEngine(SandboxServer& server) {
    auto* engine = new TradingEngine(server);
    if (MarketStream* stream = MarketStream::of(server))
        QObject::connect(stream, &MarketStream::stepped, engine, &TradingEngine::matchPending);
}

} // namespace brakenvale::sandbox
