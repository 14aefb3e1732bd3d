/*
 * Serves made-up price history for charts: bars, candles, ticks and symbol details, computed on
 * request and not stored. A request's symbol, interval and range are read first, then an
 * `SbHistory` is built from the market stream's current price and one reading of the clock, and
 * its bars are turned into JSON. Bar shapes come from a hash of the symbol and the time, scaled so
 * that the newest bar ends at the current price. `registerChartRoutes` creates the
 * `ChartMarketData` whose switches (empty replies, delay, time format, doubled bars, fixed clock)
 * the handlers read on each request.
 */
#include "sandbox/chart_routes.h"

#include "sandbox/market_stream.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brakenvale::sandbox {

namespace {

constexpr qint64 kSbMinute = 60'000;
constexpr qint64 kSbDay = 86'400'000;
// 330 minutes, the 5 h 30 min India is ahead of UTC. Other times in these functions are
// milliseconds since the epoch, in UTC.
constexpr qint64 kSbIstOffset = 19'800'000;
// Caps a history request that gives a range; the one without a range has its own smaller count.
constexpr int kSbMaxBars = 5000;

// The hours a symbol's chart has bars in: NSE's and MCX's sessions, forex on weekdays, and the
// binary exchange's symbols around the clock (its desk takes trades at any hour).
enum class SbSession { nse, mcx, forex, binary };

// Picks the session by the catalogue first and by parts of the name after that, so a listed binary
// symbol with "USD" in its name stays binary. The currency test comes before the metals: "GOLDUSD"
// is forex, "GOLD" alone is MCX. A name that matches nothing falls to NSE.
SbSession sessionOf(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (const CatalogueSymbol* listed = catalogueSymbolByName(s);
        listed && listed->exchange.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0)
        return SbSession::binary;
    if (s.contains(u"USD") || s.contains(u"EUR") || s.contains(u"JPY") || s.contains(u"GBP"))
        return SbSession::forex;
    if (s.contains(u"GOLD") || s.contains(u"SILVER") || s.contains(u"CRUDE") || s.contains(u"COPPER") ||
        s.contains(u"NATURAL"))
        return SbSession::mcx;
    return SbSession::nse;
}

// Tells whether the market trades at one instant. Only the weekday and the clock count; there is
// no holiday calendar.
bool sessionOpen(SbSession session, qint64 epochMs) {
    if (session == SbSession::binary)
        return true;
    // The offset is added first and the sum read as UTC, so the date and hour come out as India's
    // wall clock whatever zone the machine is in. The result is good for reading fields, not as a
    // real instant.
    const qint64 ist = epochMs + kSbIstOffset;
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ist, Qt::UTC);
    if (wall.date().dayOfWeek() > 5)
        return false;
    const int minute = wall.time().hour() * 60 + wall.time().minute();
    switch (session) {
    case SbSession::forex:
        return true;
    case SbSession::mcx:
        return minute >= 9 * 60 && minute < 23 * 60 + 30;
    case SbSession::nse:
        // The closing minute is outside the session: 15:29 is minute 929 and open, 15:30 is minute
        // 930 and shut.
        return minute >= 9 * 60 + 15 && minute < 15 * 60 + 30;
    case SbSession::binary:
        return true;
    }
    return false;
}

// Scrambles 64 bits so that neighbouring inputs, such as two successive bar times, give unrelated
// outputs. The arithmetic is unsigned, so overflow wraps by definition and the result is the same
// on each run.
quint64 sbMix(quint64 x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Hashes the trimmed upper-case name, one UTF-16 unit at a time, so " nifty" and "NIFTY" share one
// history. Changing the constants or the normalising changes the history of the symbols.
quint64 symbolSeed(const QString& symbol) {
    quint64 h = 1469598103934665603ULL;
    for (const QChar c : symbol.trimmed().toUpper())
        h = (h ^ c.unicode()) * 1099511628211ULL;
    return h;
}

// A value in [-1, 1) fixed by the symbol, the time and a salt.
double sbNoise(quint64 seed, qint64 t, quint64 salt) {
    // The shift keeps 53 bits, as many as a double holds exactly; dividing by 2^53 gives [0, 1),
    // and doubling less 1 gives [-1, 1).
    return double(sbMix(seed ^ sbMix(quint64(t) + salt)) >> 11) / double(1ULL << 53) * 2 - 1;
}

// The log-price path of a symbol: slow waves and a little noise, all fixed by time alone, so
// every request (any range or interval) sees the same history.
double logLevel(quint64 seed, qint64 t) {
    // Time in days drives waves of about 7 days, 21 hours and 2.5 hours. The seed shifts their
    // phase so symbols don't move together. The amplitudes add up to 0.0475, which bounds how far
    // the level strays from 0. The noise takes the minute's number, so it holds still within a
    // minute.
    const double days = double(t) / double(kSbDay);
    const double phase = double(seed % 1000) / 1000.0 * 6.283;
    return 0.03 * std::sin(days * 0.9 + phase) + 0.012 * std::sin(days * 7.3 + 2 * phase) +
           0.004 * std::sin(days * 61.0 + phase) + 0.0015 * sbNoise(seed, t / kSbMinute, 7);
}

// The start of the interval holding `t`, for times from 1970 on. Buckets count from the UTC epoch,
// so a daily one starts at 05:30 in India and a weekly one on a Thursday.
qint64 bucketOfSb(qint64 t, qint64 interval) {
    return (t / interval) * interval;
}

struct SbBar {
    qint64 time = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// One symbol's history as seen at one moment and one current price. The handlers build one per
// request, so the bars of a reply agree with each other.
class SbHistory {
public:
    SbHistory(const QString& symbol, double currentPrice, qint64 nowMs)
        : m_symbol(symbol), m_session(sessionOf(symbol)), m_seed(symbolSeed(symbol)), m_price(currentPrice),
          m_now(nowMs) {}

    // The newest open bucket at or before now.
    qint64 anchorFor(qint64 interval) const {
        // Steps back over shut hours to the last bucket with trading. The limit of 20,000 steps is
        // nearly 14 days of one-minute bars, enough to cross a weekend; when it runs out, the
        // bucket reached is returned as it is.
        qint64 t = bucketOfSb(m_now, interval);
        for (int i = 0; i < 20'000 && !barOpen(t, interval); ++i)
            t -= interval;
        return t;
    }

    // Decides which buckets get a bar at all; both the anchor and the listing of bars rely on it,
    // so they agree on what is open.
    bool barOpen(qint64 t, qint64 interval) const {
        if (interval >= kSbDay) {
            // A daily or weekly bar counts when any weekday falls in it.
            for (qint64 d = t; d < t + interval; d += kSbDay) {
                const int weekday = QDateTime::fromMSecsSinceEpoch(d + kSbIstOffset, Qt::UTC).date().dayOfWeek();
                if (weekday <= 5)
                    return true;
            }
            return false;
        }
        // Testing the first and the last millisecond keeps a bar the session opens or closes
        // inside. NSE's hour from 08:30 to 09:30 India time is shut at its start but open at
        // 09:29:59.999, so it counts.
        return sessionOpen(m_session, t) || sessionOpen(m_session, t + interval - 1);
    }

    // Builds one bar from its time alone, so bars can be made in any order. `anchor` must be the
    // newest open bucket of the same interval, since prices are scaled from its end.
    SbBar barAt(qint64 t, qint64 interval, qint64 anchor) const {
        // The level at the anchor's end is taken as zero, so the price there is exactly `m_price`.
        // With a price of 200, a level 0.01 below the base gives 200 * exp(-0.01), about 198.01.
        // What time fixes is the ratio between two prices; their height follows the current price
        // and the anchor.
        const double base = logLevel(m_seed, anchor + interval);
        auto priceAt = [&](qint64 at) { return m_price * std::exp(logLevel(m_seed, at) - base); };
        SbBar bar;
        bar.time = t;
        bar.open = priceAt(t);
        // The close is read at the next bucket's start, which is that bucket's open, so adjoining
        // bars meet without a gap.
        bar.close = priceAt(t + interval);
        // The small share of the price (0.08%) leaves room for wicks on a bar that opens and
        // closes at the same price.
        const double span = std::fabs(bar.close - bar.open) + m_price * 0.0008;
        // The factor 0.5 * (1 + noise) lies in [0, 1), so a wick is shorter than `span` and never
        // points inward: high stays at or above both open and close, low at or below them. The
        // different salts make the two wicks and the volume independent.
        bar.high = std::max(bar.open, bar.close) + span * 0.5 * (1 + sbNoise(m_seed, t, 11));
        bar.low = std::min(bar.open, bar.close) - span * 0.5 * (1 + sbNoise(m_seed, t, 13));
        // Between 100 and 1900, in whole units.
        bar.volume = std::round(100 + 900 * (1 + sbNoise(m_seed, t, 17)));
        if (t == anchor) {
            bar.close = m_price; // the forming bar ends at the stream's price
            bar.high = std::max(bar.high, m_price);
            bar.low = std::min(bar.low, m_price);
        }
        return bar;
    }

    // Open bars with from <= time <= to, oldest first; without a range the latest `count`.
    QList<SbBar> bars(qint64 interval, std::optional<qint64> from, std::optional<qint64> to, int count) const {
        // Taken from now and not from the asked range, so two pages of the same history are scaled
        // alike.
        const qint64 anchor = anchorFor(interval);
        QList<SbBar> out;
        // A range ending in the future is cut back to the newest open bucket, so no bar lies ahead
        // of the clock.
        qint64 t = to ? std::min(bucketOfSb(*to, interval), anchor) : anchor;
        const qint64 stop = from ? *from : std::numeric_limits<qint64>::min();
        int guard = 0;
        // Walks from new to old, so when `count` is reached the oldest bars are the ones left out.
        // A bar belongs to the range by its start: with `from` at 10:02, the five-minute bar of
        // 10:00 is out. The guard also counts shut buckets and ends a walk that has no `from`.
        while (t >= stop && out.size() < count && guard++ < 400'000) {
            if (barOpen(t, interval))
                out.append(barAt(t, interval, anchor));
            t -= interval;
        }
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    QString m_symbol;
    SbSession m_session; // looked up once: the catalogue is read by name
    quint64 m_seed;
    double m_price;
    // Fixed at construction, so the anchor can't move while a reply is being built.
    qint64 m_now;
};

// Reads the chart's resolution: "1D", "1W" or a number of minutes ("60" is 3,600,000 ms). Anything
// else, an empty text included, gives one minute.
qint64 intervalOfResolution(const QString& resolution) {
    const QString r = resolution.trimmed().toUpper();
    if (r == u"1W")
        return 7 * kSbDay;
    if (r == u"1D")
        return kSbDay;
    bool ok = false;
    const int minutes = r.toInt(&ok);
    return ok && minutes > 0 ? minutes * kSbMinute : kSbMinute;
}

// Reads codes such as "15m" or "4h": the last character is taken off as the unit and the rest must
// be a positive number. "4h" is 4 * 60 minutes. An empty code gives one minute.
qint64 intervalOfCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    bool ok = false;
    const int n = c.left(c.size() - 1).toInt(&ok);
    if (!ok || n <= 0)
        return kSbMinute;
    return c.endsWith(u'h') ? n * 60 * kSbMinute : n * kSbMinute;
}

// Milliseconds since the epoch, or none for an empty or unreadable text, so callers can't tell a
// bad time from a missing one. A time without an offset is read in the machine's local zone.
std::optional<qint64> isoParam(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!t.isValid()) {
        // The market query form: "2024-03-05 09:07:03.250000+00".
        static const QRegularExpression market(QStringLiteral(
            R"(^(\d{4}-\d{2}-\d{2})[ T+](\d{2}:\d{2}:\d{2})(?:\.(\d{1,3})\d*)?([+-]\d{2})(?::?(\d{2}))?$)"));
        const QRegularExpressionMatch m = market.match(text.trimmed());
        if (m.hasMatch()) {
            // The fraction is filled up on the right, as ".5" means 500 ms and not 5. The example
            // above is put together as "2024-03-05T09:07:03.250+00:00".
            const QString ms = m.captured(3).isEmpty() ? QStringLiteral("000") : m.captured(3).leftJustified(3, u'0');
            const QString minutes = m.captured(5).isEmpty() ? QStringLiteral("00") : m.captured(5);
            t = QDateTime::fromString(m.captured(1) + u'T' + m.captured(2) + u'.' + ms + m.captured(4) + u':' + minutes,
                                      Qt::ISODateWithMs);
        }
    }
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

// The text form wins over `seconds`; both it and the seconds form drop the milliseconds.
QJsonValue sbTime(qint64 ms, bool seconds, bool asText) {
    if (asText)
        return QJsonValue(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                          QStringLiteral("+00"));
    return seconds ? double(ms / 1000) : double(ms);
}

QJsonArray sbBarsJson(const QList<SbBar>& bars, int decimals, bool seconds, const ChartMarketData& data) {
    auto round = [decimals](double v) {
        const double f = std::pow(10.0, decimals);
        return std::round(v * f) / f;
    };
    QJsonArray list;
    for (const SbBar& b : bars) {
        QJsonObject o;
        o.insert(QStringLiteral("time"), sbTime(b.time, seconds, data.textTimes()));
        o.insert(QStringLiteral("open"), round(b.open));
        o.insert(QStringLiteral("high"), round(b.high));
        o.insert(QStringLiteral("low"), round(b.low));
        o.insert(QStringLiteral("close"), round(b.close));
        o.insert(QStringLiteral("volume"), b.volume);
        list.append(o);
        // Sends the bar a second time under the same time with its close 0.01% higher (200 becomes
        // 200.02), so a reader meets two versions of one bar. The high is raised along with it, so
        // that it still covers the close.
        if (data.duplicateTimes()) {
            o.insert(QStringLiteral("close"), round(b.close * 1.0001));
            o.insert(QStringLiteral("high"), round(std::max(b.high, b.close * 1.0001)));
            list.append(o);
        }
    }
    return list;
}

// Successful replies of these routes pass through here to take on the set delay; the 400 replies
// don't.
SandboxReply sbSlow(SandboxReply reply, const ChartMarketData& data) {
    reply.delayMs = data.slowMs();
    return reply;
}

double sbPriceOf(SandboxServer& server, const QString& symbol) {
    // Without a market stream on the server the history is scaled to 100.
    MarketStream* stream = MarketStream::of(server);
    return stream ? stream->priceOf(symbol) : 100.0;
}

QString sbSymbolParam(const SandboxRequest& request) {
    return formQueryValue(request.query, QStringLiteral("symbol")).trimmed();
}

// The symbol, the interval code and the ISO range of the candles and ticks requests.
struct SbRangeRead {
    QString symbol;
    qint64 interval = kSbMinute;
    std::optional<qint64> from;
    std::optional<qint64> to;
};

// None when the request names no symbol, which both reads refuse with 400.
std::optional<SbRangeRead> sbRangeRead(const SandboxRequest& request) {
    SbRangeRead range;
    range.symbol = sbSymbolParam(request);
    if (range.symbol.isEmpty())
        return std::nullopt;
    // A missing or unreadable interval becomes one minute, and unreadable times become none;
    // neither refuses the request.
    range.interval = intervalOfCode(request.query.queryItemValue(QStringLiteral("interval")));
    // Fully decoded, so the "%2B" of an offset arrives as "+". A bare "+" is left as it is, which
    // is why the market form of `isoParam` also takes "+" between date and time.
    range.from = isoParam(request.query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded));
    range.to = isoParam(request.query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    return range;
}

} // namespace

// Reads a value as an HTML form encodes it, where "+" is a space. The "+" must be replaced before
// percent-decoding: "A%2BB+C" becomes "A+B C", while the other order would turn the real plus into
// a space too.
QString formQueryValue(const QUrlQuery& query, const QString& key) {
    QString raw = query.queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

// The server is the QObject parent: it deletes this object with itself, and `of` finds it among
// the server's children.
ChartMarketData::ChartMarketData(SandboxServer& server) : QObject(&server), m_server(server) {}

// Null until `registerChartRoutes` has run for this server.
ChartMarketData* ChartMarketData::of(SandboxServer& server) {
    return server.findChild<ChartMarketData*>();
}

void ChartMarketData::setEmpty(Endpoint endpoint, bool empty) {
    m_empty[int(endpoint)] = empty;
}

bool ChartMarketData::isEmpty(Endpoint endpoint) const {
    return m_empty[int(endpoint)];
}

// The set time when there is one, else the system clock. With a set time, the anchor and so the
// newest bar stay put.
qint64 ChartMarketData::nowMs() const {
    return m_nowMs ? *m_nowMs : QDateTime::currentMSecsSinceEpoch();
}

bool ChartMarketData::isOpen(const QString& symbol, qint64 epochMs) {
    return sessionOpen(sessionOf(symbol), epochMs);
}

// Five decimals for forex, two for the rest. The rounding of bars and the "pricescale" of the
// resolve reply both come from here and so match.
int ChartMarketData::decimalsOf(const QString& symbol) {
    return sessionOf(symbol) == SbSession::forex ? 5 : 2;
}

void registerChartRoutes(SandboxServer& server) {
    // Owned by the server through its parent, so the handlers may hold the bare pointers as long
    // as the server lives. Call this once per server, as each call makes another object.
    auto* data = new ChartMarketData(server);
    SandboxServer* srv = &server;

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/market/chart/history"),
                    [srv, data](const SandboxRequest& request) {
                        const QString symbol = sbSymbolParam(request);
                        if (symbol.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("symbol is required"));
                        const qint64 interval =
                            intervalOfResolution(request.query.queryItemValue(QStringLiteral("resolution")));
                        // Epoch seconds here, unlike the ISO texts of the other reads; a missing
                        // or unreadable value is 0.
                        const qint64 from = request.query.queryItemValue(QStringLiteral("from")).toLongLong();
                        const qint64 to = request.query.queryItemValue(QStringLiteral("to")).toLongLong();
                        QList<SbBar> bars;
                        if (!data->isEmpty(ChartMarketData::Endpoint::history)) {
                            SbHistory history(symbol, sbPriceOf(*srv, symbol), data->nowMs());
                            // With both at 0 the chart gets its latest 300 bars. A "to" alone runs
                            // back from there to at most `kSbMaxBars` bars.
                            if (from == 0 && to == 0)
                                bars = history.bars(interval, std::nullopt, std::nullopt, 300);
                            else
                                bars = history.bars(interval, from * 1000, to * 1000, kSbMaxBars);
                        }
                        QJsonObject body{{QStringLiteral("bars"),
                                          sbBarsJson(bars, ChartMarketData::decimalsOf(symbol), true, *data)}};
                        return sbSlow(SandboxReply::ok(body), *data);
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/market/candles"), [srv, data](const SandboxRequest& request) {
            const std::optional<SbRangeRead> read = sbRangeRead(request);
            if (!read)
                return SandboxReply::error(400, QStringLiteral("symbol is required"));
            const QString& symbol = read->symbol;
            QList<SbBar> page;
            QJsonObject pagination;
            if (!data->isEmpty(ChartMarketData::Endpoint::candles)) {
                SbHistory history(symbol, sbPriceOf(*srv, symbol), data->nowMs());
                // Without "from" this is a read of the latest candles, with no paging; with it,
                // the range is cut into pages.
                if (!read->from) {
                    // A missing or unreadable limit reads as 0 and is raised to 1.
                    const int limit =
                        std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 1000);
                    // "before" (epoch seconds): the candles that began before it.
                    bool hasBefore = false;
                    const qint64 before = request.query.queryItemValue(QStringLiteral("before")).toLongLong(&hasBefore);
                    // One millisecond less keeps out the candle that starts exactly at "before".
                    // With 600 and five-minute candles, 599,999 falls in the bucket of 300,000, so
                    // that one is the newest sent. "before" wins over "to".
                    const std::optional<qint64> end = hasBefore ? std::optional<qint64>(before * 1000 - 1) : read->to;
                    page = history.bars(read->interval, std::nullopt, end, limit);
                } else {
                    // At most the 10,000 newest candles of the range are counted and paged; page 1
                    // holds the oldest of them.
                    const QList<SbBar> all = history.bars(read->interval, read->from, read->to, 20 * 500);
                    const int pageNo = std::max(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
                    const int size =
                        std::clamp(request.query.queryItemValue(QStringLiteral("sizePerPage")).toInt(), 1, 500);
                    // Widened before multiplying, so a huge page number can't overflow an int. A
                    // page past the end is empty.
                    page = all.mid(qsizetype(pageNo - 1) * size, size);
                    // The page count is rounded up: 1201 candles at 500 a page give (1201 + 499) /
                    // 500 = 3. An empty range has 0 pages.
                    pagination = QJsonObject{{QStringLiteral("page"), pageNo},
                                             {QStringLiteral("totalPages"), int((all.size() + size - 1) / size)},
                                             {QStringLiteral("totalRecords"), int(all.size())}};
                }
            }
            QJsonArray list = sbBarsJson(page, ChartMarketData::decimalsOf(symbol), false, *data);
            // The times were written as milliseconds and are turned into ISO text here. Times that
            // are text already must be skipped: `toInteger` gives 0 for a string, which would put
            // the candle in 1970.
            if (!data->textTimes())
                for (qsizetype i = 0; i < list.size(); ++i) {
                    QJsonObject o = list[i].toObject();
                    o.insert(QStringLiteral("time"),
                             QDateTime::fromMSecsSinceEpoch(o.value(QStringLiteral("time")).toInteger(), Qt::UTC)
                                 .toString(Qt::ISODate));
                    list[i] = o;
                }
            QJsonObject body{{QStringLiteral("candles"), list}};
            if (!pagination.isEmpty())
                body.insert(QStringLiteral("pagination"), pagination);
            return sbSlow(SandboxReply::ok(body), *data);
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/market/ticks"), [srv, data](const SandboxRequest& request) {
            const std::optional<SbRangeRead> read = sbRangeRead(request);
            if (!read)
                return SandboxReply::error(400, QStringLiteral("symbol is required"));
            const QString& symbol = read->symbol;
            const int limit = std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 5000);
            QJsonArray ticks;
            QJsonArray candleTicks;
            // Ticks need both ends of the range; without one the reply is a normal one with an
            // empty list.
            if (!data->isEmpty(ChartMarketData::Endpoint::ticks) && read->from && read->to) {
                SbHistory history(symbol, sbPriceOf(*srv, symbol), data->nowMs());
                // Four samples per bar (open, high, low, close), bid and ask only. Without an
                // interval (a candle's ticks) every second of the range is one bar.
                const qint64 step = request.query.hasQueryItem(QStringLiteral("interval")) ? read->interval : 1000;
                // The sampled price itself is the bid, so the ask takes twice the distance of the
                // stream's factor from 1: a factor of 1.0001 would give 1.0002.
                const double spread = 1 + 2 * (MarketStream::kAskFactor - 1);
                const bool perCandle = !request.query.hasQueryItem(QStringLiteral("interval"));
                // With an interval, the limit is turned into whole bars of four ticks: 10 gives 2
                // bars and 8 ticks, and anything below 4 still gives one bar. A candle's ticks
                // ignore the limit.
                const int count = perCandle ? 125 : std::max(1, limit / 4); // a candle's ticks: up to 500
                for (const SbBar& b : history.bars(step, read->from, read->to, count)) {
                    const double prices[] = {b.open, b.high, b.low, b.close};
                    for (int i = 0; i < 4; ++i) {
                        // Spreads the four samples evenly over the bar: 0, 250, 500 and 750 ms for
                        // a one-second bar, 15 seconds apart for a minute.
                        const double at = double(b.time + i * std::max<qint64>(1, step / 4));
                        QJsonObject t;
                        t.insert(QStringLiteral("timestamp"), at);
                        t.insert(QStringLiteral("bid"), prices[i]);
                        t.insert(QStringLiteral("ask"), prices[i] * spread);
                        ticks.append(t);
                        // The bar that starts right at "to" is in the range, but its later samples
                        // fall after it; this test drops them.
                        if (perCandle && candleTicks.size() < 500 && qint64(at) <= *read->to)
                            candleTicks.append(QJsonObject{
                                {QStringLiteral("timestamp"),
                                 QDateTime::fromMSecsSinceEpoch(qint64(at), Qt::UTC).toString(Qt::ISODateWithMs)},
                                {QStringLiteral("bid"), moneyText(prices[i])},
                                {QStringLiteral("ask"), moneyText(prices[i] * spread)},
                                {QStringLiteral("last"), moneyText(prices[i])},
                                {QStringLiteral("volume"), QString::number(b.volume, 'f', 0)},
                                {QStringLiteral("symbol"), symbol}});
                    }
                }
            }
            if (request.query.hasQueryItem(QStringLiteral("interval")))
                return sbSlow(SandboxReply::ok(QJsonObject{{QStringLiteral("ticks"), ticks}}), *data);
            // Without an interval: the ticks inside one candle ("candle_ticks", with its paging), as
            // the intraday history reads them.
            return sbSlow(
                SandboxReply::ok(QJsonObject{{QStringLiteral("candle_ticks"), candleTicks},
                                             {QStringLiteral("pagination"),
                                              QJsonObject{{QStringLiteral("page"), 1},
                                                          {QStringLiteral("totalPages"), 1},
                                                          {QStringLiteral("totalRecords"), int(candleTicks.size())}}}}),
                *data);
        });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/market/chart/resolve"),
                    [data](const SandboxRequest& request) {
                        const QString symbol = sbSymbolParam(request);
                        if (symbol.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("symbol is required"));
                        // An emptied endpoint still answers 200, with no "symbol" in the body.
                        if (data->isEmpty(ChartMarketData::Endpoint::resolve))
                            return sbSlow(SandboxReply::ok(QJsonObject{}), *data);
                        const int decimals = ChartMarketData::decimalsOf(symbol);
                        // The name isn't checked against the catalogue, so an unknown one resolves
                        // too, as NSE if no part of it matches. "pricescale" is 10 to the number
                        // of decimals: 100, or 100000 for forex.
                        QJsonObject record{{QStringLiteral("ticker"), symbol.toUpper()},
                                           {QStringLiteral("description"), symbol.toUpper()},
                                           {QStringLiteral("pricescale"), std::pow(10.0, decimals)},
                                           {QStringLiteral("exchange"),
                                            sessionOf(symbol) == SbSession::nse      ? QStringLiteral("NSE")
                                            : sessionOf(symbol) == SbSession::mcx    ? QStringLiteral("MCX")
                                            : sessionOf(symbol) == SbSession::binary ? QStringLiteral("BINARY")
                                                                                     : QStringLiteral("FOREX")}};
                        return sbSlow(SandboxReply::ok(QJsonObject{{QStringLiteral("symbol"), record}}), *data);
                    });
}

} // namespace brakenvale::sandbox
