#pragma once

#include "sandbox/ledger_position.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct CatalogueSymbol;

enum class EngineOrderSide { buy, sell };
enum class EngineOrderType { market, limit, stop };
enum class EngineOrderStatus { pending, filled, cancelled, rejected, deleted };

// One order as the sandbox keeps it. `lots` is `quantity` over the symbol's lot size; `price`
// is the limit price of a limit order and the trigger price of a stop order (0 for a market
// order); `executionPrice` is set once it has filled.
struct EngineOrder {
    qint64 id = 0;
    int profileId = 0;
    qint64 symbolId = 0;
    QString symbol;
    QString exchange;
    EngineOrderSide side = EngineOrderSide::buy;
    EngineOrderType type = EngineOrderType::market;
    double lots = 0;
    qint64 quantity = 0;
    double price = 0;
    double executionPrice = 0;
    EngineOrderStatus status = EngineOrderStatus::pending;
    QString rejectReason;
    QString remark;
    QString timeInForce = QStringLiteral("GTC");
    QDateTime createdAt;
    QDateTime updatedAt;
    QDateTime filledAt;
    QDateTime cancelledAt;
    // Who took an executed order back (a rejection or a deletion), why and when.
    QString actedBy;
    QString actionReason;
    QDateTime actedAt;
    // What the fill was charged, by the user's brokerage settings.
    double brokerage = 0;
    // What the fill realised, exactly, as the ledger reckons it when it books the fill: the part
    // it closed against that part's share of the open cost (0 for a fill that only opens or adds).
    DecimalAmount realisedPnl;
    // A settlement's square-off of a position: the engine's own close, listed by no book (the
    // ledger closes the period's positions itself).
    bool settlementClose = false;
    // A settlement's carry of a position into the next period (a settlement close too): closes
    // whatever the position holds at `executionPrice` and opens `quantity` on `side` at it.
    bool settlementCarry = false;
};

// A position a settlement run carried into the next period: the net quantity held (negative for
// a short one), the settlement price it is carried at and what carrying it was charged.
struct EngineCarry {
    int profileId = 0;
    qint64 symbolId = 0;
    qint64 netQuantity = 0;
    double price = 0;
    double charge = 0;
};

// A profile's net position in one symbol. A long position has a positive `netQuantity`;
// `averagePrice` is that of the open quantity (0 when flat); `realisedPnl` sums the parts closed
// in the open settlement period, `settledPnl` those closed in the periods settled before it (a
// carry's close at the settlement price included).
struct EnginePosition {
    qint64 id = 0;
    int profileId = 0;
    qint64 symbolId = 0;
    QString symbol;
    QString exchange;
    int lotSize = 1;
    qint64 netQuantity = 0;
    double netLots = 0;
    double averagePrice = 0;
    double realisedPnl = 0;
    double settledPnl = 0;
    qint64 boughtQuantity = 0;
    qint64 soldQuantity = 0;
    QDateTime openedAt;
    QDateTime updatedAt;
    // The open units' exact cost, moved by every fill as the ledger moves it: what a closing
    // fill realises is reckoned here, once, and kept with the fill.
    LedgerPosition ledger;

    bool isOpen() const { return netQuantity != 0; }
};

// A profile's money. `realisedPnl` is the open settlement period's, `settledPnl` that of the
// periods settled before it; `binaryPnl` what the profile's settled binary trades won and lost.
// Equity is the credit balance plus the settled, realised, unrealised and binary P&L less the
// brokerage charged, the one equity every wallet record, route and message carries; the used
// margin is the margin rate of the open positions' value; free and available margin are the
// equity less the used margin.
struct EngineWallet {
    int profileId = 0;
    double creditBalance = 0;
    double realisedPnl = 0;
    double settledPnl = 0;
    double unrealisedPnl = 0;
    double usedMargin = 0;
    double leverage = 1;
    double brokerage = 0;       // every fill's charge
    double periodBrokerage = 0; // the charges of the fills of the open settlement period
    double binaryPnl = 0;       // what the binary trades won and lost

    double equity() const { return creditBalance + settledPnl + realisedPnl + unrealisedPnl + binaryPnl - brokerage; }
    // The credit with the settled bills booked into it (what the settled periods realised less
    // their charges): equity is this plus the open period's realised and unrealised P&L and the
    // binary results, less its brokerage.
    double bookedCredit() const { return creditBalance + settledPnl - (brokerage - periodBrokerage); }
    double freeMargin() const { return equity() - usedMargin; }
};

// What a caller asks for. Either `quantity` (units) or `lots` is given; `quantity` wins when
// above 0. `symbol` is matched by name, `symbolId` when above 0 first.
struct EngineOrderRequest {
    int profileId = 1;
    qint64 symbolId = 0;
    QString symbol;
    EngineOrderSide side = EngineOrderSide::buy;
    EngineOrderType type = EngineOrderType::market;
    std::optional<double> lots;
    std::optional<qint64> quantity;
    double price = 0;
    QString remark;
    // How long the order stands; every order of the sandbox stands until it fills or is cancelled.
    QString timeInForce = QStringLiteral("GTC");
};

// A change of a pending order: each given field replaces the order's (a pending LIMIT order may
// become a stop order and back; a MARKET one is filled at once instead, see `fillAtMarket`).
struct EngineOrderChange {
    std::optional<double> lots = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
    std::optional<double> price = std::nullopt;
    std::optional<EngineOrderType> type = std::nullopt;
};

// The outcome of place, cancel and modify: the order as it stands afterwards (absent when no
// order exists, e.g. an unknown symbol), the HTTP status a route answers and the message.
struct EngineResult {
    std::optional<EngineOrder> order;
    int status = 200;
    QString message;

    bool ok() const { return status >= 200 && status < 300; }
};

struct EngineQuote {
    double bid = 0;
    double ask = 0;
};

// The sell spread a quote is marked with: whether one applies, its percentage, whether the
// symbol's prices are whole rupees, and whether it is a user's own (else the catalogue's).
struct EngineSpread {
    bool active = false;
    double pct = 0;
    bool wholeRupees = false;
    bool own = false;
    bool operator==(const EngineSpread&) const = default;
};

// Where the engine's money rules come from (sandbox/ledger's, once installed): a profile's credit
// balance now, what a fill at a price is charged, and why an order may not trade now (an exchange
// holiday), and the lot sizes the symbol settings changed. Without them every profile holds
// kStartingCredit, fills are free, markets open and lot sizes are the catalogue's.
struct EngineRules {
    std::function<double(int profileId)> credit;
    std::function<double(const EngineOrder& order, double price)> brokerage;
    std::function<std::optional<QString>(const EngineOrder& order)> closed;
    // The symbol's lot size as the symbol settings now give it (0: the catalogue's).
    std::function<int(qint64 symbolId)> lotSize;
    // Whether the symbol's exchange trades in parts of a lot as its settings now say (none: the
    // catalogue's default, `catalogueOddLot`).
    std::function<std::optional<bool>(qint64 symbolId)> oddLot;
    // The margin `quantity` units of the symbol at `price` hold by the profile's settings
    // (none: kMarginPercent of their value).
    std::function<std::optional<double>(int profileId, qint64 symbolId, qint64 quantity, double price)> margin;
    // Why the profile's settings refuse an order (none: they let it trade); `held` is the
    // profile's net quantity in the symbol before it.
    std::function<std::optional<QString>(const EngineOrder& order, qint64 held)> refusal;
    // The sell spreads (percentages by symbol id) the profile's own settings give, over the
    // catalogue's (a symbol not there: the catalogue's).
    std::function<QHash<qint64, double>(int profileId)> spreads;
    // Why the profile's settings refuse a new order as it is placed or changed (after `refusal`).
    std::function<std::optional<QString>(const EngineOrder& order, qint64 held)> entry;
};

// The sandbox's trading store and matching step, one per sandbox server: orders, net positions
// per profile and symbol, and the wallet and margin summary per profile. A market order fills at
// once at the simulated price (buys at the ask, sells at the bid); a limit order rests until the
// price reaches its limit and fills at the limit or better; a stop order rests until the price
// crosses its trigger and fills at the price then. An order the price has already reached when
// it is placed is created and filled at once. Every change is published on the account stream: orders
// ("order.created", "order.updated", "order.filled", "order.cancelled", "order.rejected"), the
// rejection log ("rejection.created"), positions ("position.updated") (the deals of closed positions are
// sandbox/deals_routes's) and the wallet ("wallet.updated"). Symbols come from the sandbox catalogue.
class TradingEngine : public QObject {
    Q_OBJECT
public:
    // Every profile starts with this credit balance.
    static constexpr double kStartingCredit = 10'000'000.0;
    // Margin per order and position: this percentage of its value.
    static constexpr double kMarginPercent = 5.0;

    using PriceSource = std::function<std::optional<EngineQuote>(const QString& symbol)>;

    explicit TradingEngine(SandboxServer& server);

    // The instance registered on `server` (nullptr when none).
    static TradingEngine* of(SandboxServer& server);

    EngineResult place(const EngineOrderRequest& request);
    // Why `place` would refuse `request` now, by the same checks, asked without placing it: no
    // order is booked and nothing is announced. The free margin is not asked (the fills before
    // the order may change it; `place` asks it). With `closedFirst` (a profile and a symbol), that
    // position is read as though it were closed before the order, as a roll-over closes it.
    std::optional<QString> placementRefusal(const EngineOrderRequest& request,
                                            std::optional<QPair<int, qint64>> closedFirst = std::nullopt);
    // `by`: the user name of who cancelled it (the order's owner when empty).
    EngineResult cancel(qint64 orderId, const QString& by = {});
    // A change of a pending order meets what `place` asks of a new order of the changed quantity,
    // price and type, the free margin for what it adds included, and is refused (422, the order
    // as it stood) in the same words.
    EngineResult modify(qint64 orderId, const EngineOrderChange& change);
    // Turns a pending order into a market order and fills it at once at the current price
    // (a buy at the ask, a sell at the bid); 404 for an order that is not pending, 422 without
    // a price or where a new market order of it would be refused now (in the same words; the
    // order rests on).
    EngineResult fillAtMarket(qint64 orderId);
    // Takes an executed order back, as an administrator does from the trades book: it becomes
    // rejected or deleted with the reason and the acting user, and its event is published. 404
    // for an order that is not filled. The trade no longer counts: its position is replayed from
    // the profile's other fills of the symbol and its brokerage leaves the wallet; the position's change
    // is published.
    EngineResult rejectFilled(qint64 orderId, const QString& reason, const QString& actedBy);
    EngineResult deleteFilled(qint64 orderId, const QString& reason, const QString& actedBy);
    // `count` market orders of the profile refused at once with `reason`, each announced as
    // "rejection.created" (a test's burst); their ids.
    QList<qint64> rejectBurst(int profileId, int count, const QString& reason);
    // Books executed orders as they are (side, quantity, profile, symbol, execution price, fill
    // time and brokerage), moving positions and wallets as fills do but announcing nothing: a
    // seed's day of trades. Orders of unknown symbols or no quantity are left out; returns how many were kept.
    int seedFilled(const QList<EngineOrder>& orders);
    // Books one executed trade entered by hand (side, quantity, profile, symbol, price, placing
    // and fill times, remark) as a fill of its own, announced as fills are; charged by the
    // user's brokerage when `charge`, else free. A symbol the engine does not know is refused.
    EngineResult book(EngineOrder trade, bool charge);
    // A settlement's square-off: closes every open position on the exchanges (upper case) at
    // its symbol's settlement price (by symbol, upper case), free of charge; returns how many.
    int squareOff(const QSet<QString>& exchanges, const QHash<QString, double>& prices);
    // A settlement's carry: each position named is closed at its settlement price into the
    // period just settled (its settled P&L) and opened again at it for the carried quantity, free
    // of charge, so the next period's average, M2M and realised P&L run from the settlement price;
    // the position's and wallet's changes are announced. Returns how many positions moved.
    int carryForward(const QList<EngineCarry>& carries);
    // A settlement run's end: every position on the exchanges (upper case), flat ones too, moves
    // what it realised into its settled P&L, so the next period starts at 0 realised; the fills
    // booked so far (the run's carries and square-offs included) belong to the period closed.
    // The positions' and wallets' changes are announced.
    void closePeriod(const QSet<QString>& exchanges);

    // Books a settled binary trade's profit (a loss below 0) into the profile's wallet and
    // announces the wallet.
    void bookBinaryResult(int profileId, double profit);

    // Fills every pending order that the current prices have reached on a market that trades
    // (one closed or halted keeps its orders resting), in placement order; one that its symbol's
    // lots, its user's settings or the free margin refuse by then is rejected with the reason.
    // Runs after every round of the market stream; tests call it after moving prices through a
    // price source.
    void matchPending();

    // The current simulated quote of a symbol (from the market stream, with the symbol's sell
    // spread on the ask and whole rupees where the symbol is quoted in them, unless a price
    // source is set), or none when there is no price.
    std::optional<EngineQuote> quote(const QString& symbol) const;
    // The quote a profile trades a symbol at: the ask carries the profile's own sell spread where
    // its settings give one (in place of the catalogue's), by the same rounding.
    std::optional<EngineQuote> quoteFor(int profileId, const QString& symbol) const;
    // The quote of a symbol under a spread `spreadOf` gave (read once for a record and its quote).
    std::optional<EngineQuote> quoteUnder(const QString& symbol, const EngineSpread& spread) const;
    // The one answer to which sell spread a profile trades a symbol under: its own settings'
    // (seeded or saved) where they give one (a 0 % of its own: none at all), else the
    // catalogue's. Every record the sandbox answers for a profile (symbol records, positions,
    // orders) carries this, so that a screen prices as the fill does. Profile 0 is nobody's: the
    // catalogue's.
    EngineSpread spreadOf(int profileId, qint64 symbolId) const;
    // The same answer for every symbol of one profile, its settings read once: for a list.
    std::function<EngineSpread(qint64 symbolId)> spreadsOf(int profileId) const;
    // Replaces where prices come from (tests); an empty source restores the market stream.
    void setPriceSource(PriceSource source) { m_priceSource = std::move(source); }
    // Replaces the engine's clock (tests that need orders of other days); an empty one restores
    // the system clock. Whatever follows the time (the market status edges) reads it afresh.
    void setClock(std::function<QDateTime()> clock) {
        m_clock = std::move(clock);
        Q_EMIT clockChanged();
    }
    void setRules(EngineRules rules) { m_rules = std::move(rules); }
    QDateTime currentTime() const { return now(); }
    int lotSizeOf(qint64 symbolId) const;
    // Whether the symbol trades in parts of a lot; where it does not, an order that opens or adds
    // to a position is a whole number of lots (one that only reduces a position is let through).
    bool oddLotAllowed(qint64 symbolId) const;
    // Whether the order only reduces or closes its profile's position in the symbol as held now:
    // the opposite side for no more than is held. What may refuse new exposure lets it through.
    bool onlyReduces(const EngineOrder& order) const;
    bool onlyReduces(const EngineOrderRequest& request) const;
    // `p` with its lot size and lots as the symbol's lot size in force now gives them.
    EnginePosition withLotsNow(EnginePosition p) const;

    std::optional<EngineOrder> order(qint64 id) const;
    // In placement order; of one profile when given.
    QList<EngineOrder> orders(std::optional<int> profileId = std::nullopt) const;
    QList<EngineOrder> pendingOrders(std::optional<int> profileId = std::nullopt) const;
    // Every position ever opened (flat ones included), of one profile when given.
    QList<EnginePosition> positions(std::optional<int> profileId = std::nullopt) const;
    // The open positions on the symbols `onSymbol` accepts, in opening order, with their lots now.
    QList<EnginePosition> openPositions(const std::function<bool(qint64 symbolId)>& onSymbol) const;
    std::optional<EnginePosition> position(int profileId, qint64 symbolId) const;
    EngineWallet wallet(int profileId) const;
    // The wallets of `profileIds` as `wallet` gives each, with the book read once for all of
    // them: what a report over a broker's whole downline asks.
    QHash<int, EngineWallet> wallets(const QList<int>& profileIds) const;
    // The margin an order of `quantity` units at `price` requires at kMarginPercent.
    static double requiredMargin(qint64 quantity, double price);
    // Lots of a quantity, to two places (a part of a lot where the symbol allows one).
    static double lotsOf(qint64 quantity, int lotSize);
    // The margin of `quantity` units of a symbol at `price` for a profile, by its settings.
    double marginOf(int profileId, qint64 symbolId, qint64 quantity, double price) const;

    // The records the routes and the account stream carry. An order's own fields, without the
    // spread it is priced with, which is its user's (`pricedOrderRecord` adds it).
    static QJsonObject orderRecord(const EngineOrder& order);
    // An order as the books and the account stream carry it: the record with its user's name and
    // its parent user's (the user directory's), so that a row a live message brings reads as the
    // read would give it.
    QJsonObject namedOrderRecord(const EngineOrder& order) const;
    // A rejected order as the rejection log reads it: the order with its user, time, device,
    // address and location.
    QJsonObject rejectionRecord(const EngineOrder& order) const;
    // An order as the routes answer it: the record with the spread it is priced with, its user's.
    QJsonObject pricedOrderRecord(const EngineOrder& order) const;
    // A position as the positions list and the stream carry it. `periodBrokerage`: what its
    // user's fills of the symbol were charged this period, where the caller read it from one
    // replay of the period for every record it writes; none: the period is replayed for this one.
    QJsonObject positionRecord(const EnginePosition& position,
                               std::optional<DecimalAmount> periodBrokerage = std::nullopt) const;
    // `record` with the spread fields of the sell spread the profile trades the symbol under:
    // "spread_pct", "spread_is_active" where the record carries that flag, and `roundingKey`
    // (none when empty).
    QJsonObject withSpreadOf(QJsonObject record, int profileId, qint64 symbolId,
                             const QString& roundingKey = QStringLiteral("use_floor_ceiling")) const;
    static QJsonObject withSpread(QJsonObject record, const EngineSpread& spread, const QString& roundingKey);
    static QJsonObject walletRecord(const EngineWallet& wallet);
    static QString sideText(EngineOrderSide side);
    static QString typeText(EngineOrderType type);
    static QString statusText(EngineOrderStatus status);
    // "MARKET", "LIMIT", and "SL", "STOP", "STOP_LOSS", "STOPLOSS" (any case); none otherwise.
    static std::optional<EngineOrderType> parseType(const QString& text);

    // Sends one event on the account stream's `channel` with the server's next sequence id.
    static void publish(SandboxServer& server, const QString& channel, const QString& event, const QJsonObject& data);
    // The same for data summed over many users' records: each socket is sent the data `compose`
    // makes of what its user reaches (`AccountStream::publishComposed`), none when it answers none.
    using DataComposer = std::function<std::optional<QJsonObject>(const std::function<bool(int profileId)>& reaches)>;
    static void publishComposed(SandboxServer& server, const QString& channel, const QString& event,
                                const DataComposer& compose);

Q_SIGNALS:
    void orderChanged(const brakenvale::sandbox::EngineOrder& order);
    void positionChanged(const brakenvale::sandbox::EnginePosition& position);
    void walletChanged(int profileId);
    // The clock was replaced: the time may have jumped either way.
    void clockChanged();

private:
    // The feed's quote (or the price source's), before any sell spread.
    std::optional<EngineQuote> feedQuote(const QString& symbol) const;
    static EngineQuote marked(EngineQuote feed, const EngineSpread& spread);
    EngineResult reject(EngineOrder order, const QString& reason, int status);
    // The order `request` asks for in `symbol`, as `place` books it (no id yet).
    EngineOrder orderOf(const EngineOrderRequest& request, const CatalogueSymbol& symbol) const;
    // Why the order's market takes no order now: closed (hours, holidays, switches) or halted for
    // a settlement.
    std::optional<QString> marketRefusal(const EngineOrder& order) const;
    // Why an order is refused before the margin is asked: its quantity and price, the price of
    // the symbol, the market's hours and halts, whole lots and the profile's settings.
    std::optional<QString> entryRefusal(const EngineOrder& order, const std::optional<EngineQuote>& current) const;
    // Why the free margin cannot hold what `order` adds to the profile's position at `price`
    // (none when it only reduces the position, or the margin holds it).
    std::optional<QString> marginRefusal(const EngineOrder& order, double price) const;
    // Why `order` breaks its symbol's whole lots (none: it keeps them); `held` is the profile's
    // net quantity in the symbol before it.
    std::optional<QString> oddLotRefusal(const EngineOrder& order, qint64 held) const;
    QDateTime now() const;
    void fill(EngineOrder& order, double price);
    EnginePosition applyFill(EngineOrder& order, double price, bool charge);
    // Replays a profile's position in a symbol from its executed orders (after one was taken back).
    void replayPosition(int profileId, qint64 symbolId);
    // rejectFilled and deleteFilled: the order taken back into `status`, announced as `event`.
    EngineResult takeBackFilled(qint64 orderId, const QString& reason, const QString& actedBy, EngineOrderStatus status,
                                const QString& event, const QString& message);
    EngineWallet& walletOf(int profileId);
    void publishWallet(int profileId);

    SandboxServer& m_server;
    PriceSource m_priceSource;
    std::function<QDateTime()> m_clock;
    EngineRules m_rules;
    qint64 m_nextOrderId = 5000;
    qint64 m_nextPositionId = 0;
    qint64 m_nextDealId = 9000;
    QList<qint64> m_orderIds; // placement order
    QHash<qint64, EngineOrder> m_orders;
    // The orders placed as pending, in placement order; one that has since left pending is
    // dropped at the next match (an order never returns to pending). The match looks at these
    // alone, not at a broker's whole day of fills on every tick.
    QList<qint64> m_pendingIds;
    QHash<QPair<int, qint64>, EnginePosition> m_positions;
    QList<QPair<int, qint64>> m_positionKeys;
    QHash<int, EngineWallet> m_wallets; // credit balance and realised P&L; the rest is computed
    // Each closed settlement period: its exchanges (upper case) and the last order id it holds.
    struct PeriodClose {
        QSet<QString> exchanges;
        qint64 lastOrderId = 0;
    };
    QList<PeriodClose> m_periodCloses;
};

// Reads an order body: "symbol" or "symbol_id", "side" ("BUY" or "SELL"), "order_type" (see
// parseType; "MARKET" when absent), "quantity" in units or "lots", "price" (the limit price, and
// the trigger of a stop order without "stop_price"), "stop_price", "profile_id", "remark" and
// "time_in_force" ("GTC" when absent).
// Numbers may come as numbers or as texts. The profile is `fallbackProfile` when none is given.
// None when the order type is not one the engine knows.
std::optional<EngineOrderRequest> engineOrderRequestFromJson(const QJsonObject& body, int fallbackProfile);

// Creates the engine of `server` and lets it match on every round of the market stream
// (register the market stream first).
void registerTradingEngine(SandboxServer& server);

} // namespace brakenvale::sandbox
