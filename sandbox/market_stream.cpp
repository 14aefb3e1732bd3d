/*
 * Simulates market prices and sends them to the clients subscribed on the market socket path.
 * Subscribe messages add symbols to the price table and count them per socket; each timer step
 * then moves the prices, copies underlying prices to the contracts that follow them, and sends one
 * tick per symbol to its subscribers. The day's figures and the order book are made while the tick
 * is built, so they advance for symbols without a subscriber too. Held prices stay fixed through
 * all of this, and holding one runs a step at once.
 */
#include "sandbox/market_stream.h"

#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace brakenvale::sandbox {

namespace {
const QString kMarketPath = QString::fromLatin1(SandboxServer::kMarketStreamPath);
const QStringList kStreamPaths = {QString::fromLatin1(SandboxServer::kMarketStreamPath),
                                  QString::fromLatin1(SandboxServer::kAccountStreamPath),
                                  QString::fromLatin1(SandboxServer::kSurveillanceStreamPath)};
// A start price from the symbol's letters, so that a run is the same every time.
double sandboxStartPrice(const QString& symbol) {
    // Unsigned arithmetic wraps on overflow, so long names are fine. "AB" gives 65 * 31 + 66 =
    // 2081 and a price of 100 + 208.1 = 308.1; the results run from 100.0 to 9999.9.
    quint32 sum = 0;
    for (const QChar c : symbol)
        sum = sum * 31 + c.unicode();
    return 100.0 + double(sum % 99'000) / 10.0;
}

// Rounds a simulated price to the tick of its size (four decimals below 10, else two).
double roundedPrice(double price) {
    // 1.08417 becomes 1.0842, while 6420.128 becomes 6420.13. A price of exactly 10 already uses
    // two decimals.
    const double scale = price < 10 ? 10'000.0 : 100.0;
    return std::round(price * scale) / scale;
}

} // namespace

std::optional<std::pair<double, double>> MarketStream::dayRange(const QString& symbol) const {
    const auto it = m_days.constFind(symbol);
    // There is no range until the symbol's first tick has been built, since `addBook` is what
    // fills the day's figures.
    if (it == m_days.constEnd() || it->open <= 0)
        return std::nullopt;
    return std::make_pair(it->low, it->high);
}

void MarketStream::addBook(QJsonObject& tick, const QString& symbol, double bid, double ask) {
    DayFigures& day = m_days[symbol];
    // The first bid seen opens the day, and the previous close is set half a percent below it: an
    // opening bid of 6420 gives 6387.9, so the day starts about 0.5% up.
    if (day.open <= 0) {
        day.open = bid;
        day.high = bid;
        day.low = bid;
        day.previousClose = roundedPrice(bid * 0.995);
    }
    day.high = std::max(day.high, bid);
    day.low = std::min(day.low, bid);
    // At least one unit trades per tick, so the volume is never zero when the average price is
    // divided by it below.
    const qint64 traded = 1 + qint64(m_random.bounded(50));
    day.turnover += bid * double(traded);
    day.volume += traded;
    // The gap between book levels is one hundredth of a percent of the bid, but at least 0.05 from
    // a price of 10 up. A bid of 6420 gives 0.64, so the fifth buy level stands at 6417.44; a bid
    // of 1.0842 gives 0.0001 and 1.0838.
    const double step = bid < 10 ? 0.0001 : std::max(0.05, roundedPrice(bid * 0.0001));
    QJsonArray bids;
    QJsonArray asks;
    qint64 totalBids = 0;
    qint64 totalAsks = 0;
    qint64 bestBidQty = 0;
    qint64 bestAskQty = 0;
    for (int level = 0; level < kBookLevels; ++level) {
        const qint64 bidQty = 1 + qint64(m_random.bounded(200));
        const qint64 askQty = 1 + qint64(m_random.bounded(200));
        // Level 0 is the quote itself, so its quantities are also the ones reported as best bid
        // and ask.
        if (level == 0) {
            bestBidQty = bidQty;
            bestAskQty = askQty;
        }
        totalBids += bidQty;
        totalAsks += askQty;
        bids.append(QJsonObject{{QStringLiteral("price"), roundedPrice(bid - step * level)},
                                {QStringLiteral("quantity"), bidQty}});
        asks.append(QJsonObject{{QStringLiteral("price"), roundedPrice(ask + step * level)},
                                {QStringLiteral("quantity"), askQty}});
    }
    tick.insert(QStringLiteral("depth"), QJsonObject{{QStringLiteral("buy"), bids}, {QStringLiteral("sell"), asks}});
    // The quantities at the best bid and ask, the totals of the book and the exchange's time.
    tick.insert(QStringLiteral("buy_qty"), bestBidQty);
    tick.insert(QStringLiteral("sell_qty"), bestAskQty);
    tick.insert(QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch()));
    tick.insert(QStringLiteral("tbq"), totalBids * 7);
    tick.insert(QStringLiteral("tsq"), totalAsks * 7);
    tick.insert(QStringLiteral("volume"), double(day.volume));
    tick.insert(QStringLiteral("average_price"), roundedPrice(day.turnover / double(day.volume)));
    tick.insert(QStringLiteral("open"), day.open);
    tick.insert(QStringLiteral("high_24h"), day.high);
    tick.insert(QStringLiteral("low_24h"), day.low);
    tick.insert(QStringLiteral("prev_close"), day.previousClose);
    // The day's change against the previous close, in the key of the tick's format.
    const double dayChange = day.previousClose > 0 ? (bid - day.previousClose) / day.previousClose * 100.0 : 0;
    // The caller has already put one of the two keys into the tick with a zero; that key shows the
    // format, and its zero is replaced here.
    tick.insert(tick.contains(QStringLiteral("cp")) ? QStringLiteral("cp") : QStringLiteral("change_percent"),
                dayChange);
    // The limits lie 10% either side of the previous close: 5749.11 and 7026.69 for 6387.9. They
    // stay the same all day, and the simulated price is not kept inside them.
    tick.insert(QStringLiteral("lower_circuit_limit"), roundedPrice(day.previousClose * 0.9));
    tick.insert(QStringLiteral("upper_circuit_limit"), roundedPrice(day.previousClose * 1.1));
}

MarketStream::MarketStream(SandboxServer& server) : QObject(&server), m_server(server) {
    m_prices = {{QStringLiteral("GOLD"), 71250.0}, {QStringLiteral("SILVER"), 88400.0},
                {QStringLiteral("CRUDEOIL"), 6420.0}, {QStringLiteral("EURUSD"), 1.0842},
                {QStringLiteral("NIFTY"), 22150.0}};
    server.setSocketHandler(kMarketPath, [this](QWebSocket* socket, const QString& text) { handleText(socket, text); });
    // While refusing, a connection is accepted and then closed straight away; the last socket
    // listed for the path is taken as the new one.
    connect(&server, &SandboxServer::socketConnected, this, [this](const QString& path) {
        if (!m_refusing)
            return;
        const QList<QWebSocket*> sockets = m_server.sockets(path);
        if (!sockets.isEmpty())
            sockets.last()->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("refused"));
    });
    connect(&m_timer, &QTimer::timeout, this, &MarketStream::step);
}

MarketStream* MarketStream::of(SandboxServer& server) { return server.findChild<MarketStream*>(); }

void MarketStream::setTicking(bool on, std::chrono::milliseconds interval) {
    if (on)
        m_timer.start(interval);
    else
        m_timer.stop();
}

void MarketStream::handleText(QWebSocket* socket, const QString& text) {
    // Text that is not a JSON object yields an empty object, so its action matches neither word
    // and the message is ignored.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString action = message.value(QLatin1String("action")).toString();
    if (action != QLatin1String("subscribe") && action != QLatin1String("unsubscribe"))
        return;
    // The right to the stream is checked again on each subscription message, so a socket that lost
    // it is closed here without waiting for the next step.
    if (!m_server.socketStillAllowed(kMarketPath, *socket)) {
        closeUnauthorized(socket);
        return;
    }
    // Must come before `m_subscriptions[socket]`, which creates the entry; the clean-up is then
    // connected when the entry is first made. The pointer serves only as a key there and is not
    // dereferenced.
    if (!m_subscriptions.contains(socket))
        connect(socket, &QObject::destroyed, this, [this, socket] { m_subscriptions.remove(socket); });
    QHash<QString, int>& counts = m_subscriptions[socket];
    const int delta = action == QLatin1String("subscribe") ? 1 : -1;
    for (const QJsonValue& value : message.value(QLatin1String("symbols")).toArray()) {
        const QString symbol = value.toString();
        // Every symbol a client subscribes to ticks, from a start price of its own.
        if (delta > 0 && !symbol.trimmed().isEmpty() && !m_prices.contains(symbol))
            m_prices.insert(symbol, priceOf(symbol));
        // Subscriptions are counted: a symbol subscribed twice needs two unsubscribes before its
        // ticks stop. An unsubscribe too many would give -1, and the entry is dropped instead, so
        // the next subscribe starts again from 1.
        counts[symbol] += delta;
        if (counts[symbol] <= 0)
            counts.remove(symbol);
    }
}

void MarketStream::closeUnauthorized(QWebSocket* socket) {
    // Dropped at once, since the socket object may live on for a while after the close.
    m_subscriptions.remove(socket);
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
}

void MarketStream::step() {
    // Silence freezes everything: prices do not move, nothing is sent and `stepped` is not
    // emitted, although the timer keeps running.
    if (m_silent)
        return;
    const SandboxServer::Working working(m_server);
    QList<QWebSocket*> sockets = m_server.sockets(kMarketPath);
    // A socket whose token ended since it opened (its expiry, a logout, a password change, a
    // deactivation) is closed as one that opened without it, and hears no further tick.
    sockets.removeIf([this](QWebSocket* socket) {
        if (m_server.socketStillAllowed(kMarketPath, *socket))
            return false;
        closeUnauthorized(socket);
        return true;
    });
    // Every symbol priced as itself moves first; a later contract then takes its underlying's
    // price of this round (unless a test holds it), whether or not the underlying is subscribed.
    QHash<QString, QString> following;
    for (auto it = m_prices.cbegin(); it != m_prices.cend(); ++it)
        if (const QString source = pricedAs(it.key()); source != it.key())
            following.insert(it.key(), source);
    // A separate loop, because inserting into `m_prices` while iterating over it could invalidate
    // the iterator.
    for (const QString& source : std::as_const(following))
        if (!m_prices.contains(source))
            m_prices.insert(source, roundedPrice(sandboxStartPrice(source)));
    for (auto it = m_prices.begin(); it != m_prices.end(); ++it) {
        if (following.contains(it.key()))
            continue;
        // The move is at most 0.1% either way, so 71250 shifts by no more than 71.25 in one step.
        // A held symbol moves by zero.
        const double move = m_held.contains(it.key()) ? 0.0 : (m_random.generateDouble() - 0.5) * 0.002 * it.value();
        // Prices stay on their tick, so that a fill's price is the one the screens show.
        it.value() = roundedPrice(it.value() + move);
    }
    // Runs after the loop above so that followers copy this round's price and not the last one.
    for (auto it = following.cbegin(); it != following.cend(); ++it)
        if (!m_held.contains(it.key()))
            m_prices.insert(it.key(), m_prices.value(it.value()));
    for (auto it = m_prices.begin(); it != m_prices.end(); ++it) {
        const double bid = it.value();
        const double ask = askOf(bid);
        // The two formats the client reads: flat, and prices nested under "data"; both carry
        // the day's figures and a five-level book around the quote.
        QJsonObject tick = m_nested ? QJsonObject{{QStringLiteral("bp"), bid},
                                                  {QStringLiteral("ap"), ask},
                                                  {QStringLiteral("c"), bid},
                                                  {QStringLiteral("cp"), 0.0}}
                                    : QJsonObject{{QStringLiteral("symbol"), it.key()},
                                                  {QStringLiteral("bid"), bid},
                                                  {QStringLiteral("ask"), ask},
                                                  {QStringLiteral("ltp"), bid},
                                                  {QStringLiteral("change_percent"), 0.0}};
        // Must precede the nesting below: `addBook` looks for "cp" at the top level and its
        // figures belong inside "data".
        addBook(tick, it.key(), bid, ask);
        if (m_nested)
            tick = QJsonObject{{QStringLiteral("s"), it.key()}, {QStringLiteral("data"), tick}};
        // Serialised once per symbol and shared by all its subscribers.
        const QString text = QString::fromUtf8(QJsonDocument(tick).toJson(QJsonDocument::Compact));
        for (QWebSocket* socket : sockets) {
            if (m_subscriptions.value(socket).value(it.key()) > 0) {
                socket->sendTextMessage(text);
                ++m_ticksSent;
            }
        }
    }
    // The format alternates by round, so all ticks of one step have the same shape and a client
    // meets both within two steps.
    m_nested = !m_nested;
    Q_EMIT stepped();
}

// Gives the symbol whose price this one takes: the catalogue's entry for its underlying, or the
// symbol itself when it is not in the catalogue, is its own underlying, or has an underlying the
// catalogue lacks.
QString MarketStream::pricedAs(const QString& symbol) const {
    // The catalogue only grows; what was worked out holds until it does.
    if (m_pricedAsCatalogueSize != catalogueSymbols().size()) {
        // Older answers may be wrong after growth, as an underlying that was missing can now be
        // found.
        m_pricedAs.clear();
        m_pricedAsCatalogueSize = catalogueSymbols().size();
    }
    if (const auto known = m_pricedAs.constFind(symbol); known != m_pricedAs.constEnd())
        return *known;
    QString source = symbol;
    if (const CatalogueSymbol* contract = catalogueSymbolByName(symbol)) {
        const QString underlying = catalogueUnderlying(*contract);
        if (underlying.compare(contract->symbol, Qt::CaseInsensitive) != 0)
            if (const CatalogueSymbol* front = catalogueSymbolByName(underlying))
                source = front->symbol;
    }
    m_pricedAs.insert(symbol, source);
    return source;
}

// A held symbol answers with its own price even if it normally follows another. Otherwise the
// source's price counts, or the source's start price when it has none yet, so a contract and its
// underlying agree from the start.
double MarketStream::priceOf(const QString& symbol) const {
    if (m_held.contains(symbol))
        return m_prices.value(symbol);
    const QString source = pricedAs(symbol);
    const auto it = m_prices.constFind(source);
    return it != m_prices.constEnd() ? it.value() : roundedPrice(sandboxStartPrice(source));
}

// The step sends the held price right away and passes it on to the followers that are not held
// themselves. It is a full round, so other prices move as well.
void MarketStream::hold(const QString& symbol, double bid) {
    m_prices.insert(symbol, roundedPrice(bid));
    m_held.insert(symbol);
    step();
}

double MarketStream::askOf(double bid) {
    return roundedPrice(bid * kAskFactor);
}

double MarketStream::tickPrice(double price) {
    return roundedPrice(price);
}

void MarketStream::dropAll() {
    for (const QString& path : kStreamPaths)
        m_server.dropSockets(path);
}

// Sums over the sockets the server lists now: one client with GOLD once and another with it twice
// give 3.
QHash<QString, int> MarketStream::subscriptionCounts() const {
    QHash<QString, int> total;
    const QList<QWebSocket*> sockets = m_server.sockets(kMarketPath);
    for (QWebSocket* socket : sockets)
        for (auto it = m_subscriptions.value(socket).cbegin(); it != m_subscriptions.value(socket).cend(); ++it)
            total[it.key()] += it.value();
    return total;
}

void registerMarketStream(SandboxServer& server) {
    // The server becomes the parent and owns the stream, which is also how `of` finds it.
    auto* stream = new MarketStream(server);
    stream->setTicking(true);
}

} // namespace brakenvale::sandbox
