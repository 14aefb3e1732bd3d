/*
 * Holds the sandbox's exchanges and symbols and serves them as paged JSON to the admin lists. The
 * symbol list is built on first use, shared by the whole process and only appended to, with a hash
 * from id to position beside it. The switches for extra exchanges are properties of one server,
 * read again at each request. A request is filtered first, turned into records, then cut to a page
 * by cataloguePage. Expiry dates are not stored but worked out from the trading day, which follows
 * the same clock as the tokens.
 */
#include "sandbox/sandbox_catalogue.h"

#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

namespace brakenvale::sandbox {

namespace {

// Names of dynamic properties on the server object. A property that was never set reads as false,
// so both switches start off.
constexpr char kCataloguePagingFill[] = "brakenvale_catalogue_paging_fill";
constexpr char kCatalogueWizardExchanges[] = "brakenvale_catalogue_wizard_exchanges";

// A missing, non-numeric, zero or negative value gives the fallback: "pageSize=0" is read as 100
// where cataloguePage asks.
int catalogueQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Fills each exchange up to a fixed count, the named symbols first and generated ones after. NSE
// gets its three named symbols as sequence 1 to 3, then SYM1_004 (id 1004) up to SYM1_250 (id
// 1250).
QList<CatalogueSymbol> buildCatalogueSymbols() {
    struct Named {
        qint64 id;
        qint64 exchangeId;
        const char* symbol;
        const char* title;
        int lotSize;
        double spreadPct;
        bool spreadActive;
        bool floorCeiling;
        bool showInWatchlist;
    };
    // These ids stay below 1000, clear of the generated ones, which start at 1001.
    static const Named named[] = {
        {4, 1, "NIFTY", "Nifty 50", 50, 0, false, false, true},
        {5, 1, "RELIANCE", "Reliance Industries", 250, 0, false, false, false},
        {6, 1, "TCS", "Tata Consultancy Services", 150, 0, false, false, false},
        {1, 2, "GOLD", "Gold", 100, 0.25, true, true, true},
        {2, 2, "SILVER", "Silver", 30, 0, false, false, true},
        {3, 2, "CRUDEOIL", "Crude Oil", 100, 2, true, false, true},
    };
    QList<CatalogueSymbol> out;
    for (const CatalogueExchange& exchange : catalogueExchanges()) {
        const int count = exchange.id == 1 ? 250 : exchange.binary ? 12 : 120;
        int sequence = 0;
        for (const Named& n : named) {
            if (n.exchangeId != exchange.id)
                continue;
            out.append(CatalogueSymbol{n.id, exchange.id, exchange.name, QString::fromLatin1(n.symbol),
                                       QString::fromLatin1(n.title), n.lotSize, n.spreadPct, n.spreadActive,
                                       n.floorCeiling, n.showInWatchlist, ++sequence});
        }
        // Goes on from the last named sequence, so the named symbols count towards the total and
        // no sequence number repeats within an exchange.
        for (int i = sequence + 1; i <= count; ++i) {
            CatalogueSymbol s;
            // Unique across exchanges while an exchange has fewer than 1000 symbols; a larger
            // count would run into the next exchange's ids.
            s.id = exchange.id * 1000 + i;
            s.exchangeId = exchange.id;
            s.exchange = exchange.name;
            // Padded to three digits so that sorting by name gives the same order as the sequence.
            s.symbol = QStringLiteral("SYM%1_%2").arg(exchange.id).arg(i, 3, 10, QChar(u'0'));
            s.title = QStringLiteral("Symbol %1 %2").arg(exchange.id).arg(i);
            s.sequence = i;
            out.append(s);
        }
    }
    return out;
}

} // namespace

const QList<CatalogueExchange>& catalogueExchanges() {
    static const QList<CatalogueExchange> exchanges{
        {1, QStringLiteral("NSE"), true, false, QStringLiteral("EQUITY"), 1},
        {2, QStringLiteral("MCX"), true, false, QStringLiteral("FUTURES"), 2},
        {3, QStringLiteral("COMEX"), true, false, QStringLiteral("FUTURES"), 3},
        {4, QStringLiteral("BINARY"), true, true, QStringLiteral("FUTURES"), 4},
    };
    return exchanges;
}

// Kept apart from catalogueExchanges, which buildCatalogueSymbols walks, so no symbols are
// generated for these. Their ids start at 201, above the paging filler's 5 to 103, so both
// switches can be on together.
const QList<CatalogueExchange>& catalogueWizardExchanges() {
    static const QList<CatalogueExchange> exchanges{
        {201, QStringLiteral("CE/PE"), true, false, QStringLiteral("FUTURES"), 5},
        {202, QStringLiteral("OTHERS"), true, false, QStringLiteral("FUTURES"), 6},
        {203, QStringLiteral("CRYPTO"), true, false, QStringLiteral("FUTURES"), 7},
        {204, QStringLiteral("GIFTNIFTY"), true, false, QStringLiteral("FUTURES"), 8},
        {205, QStringLiteral("USSTOCKS"), true, false, QStringLiteral("FUTURES"), 9},
        {206, QStringLiteral("FOREX"), true, false, QStringLiteral("FUTURES"), 10},
        {207, QStringLiteral("NSEEQ"), true, false, QStringLiteral("EQUITY"), 11},
        {208, QStringLiteral("BSE"), false, false, QStringLiteral("EQUITY"), 12},
        {209, QStringLiteral("NCDEX"), true, false, QStringLiteral("FUTURES"), 13, true},
    };
    return exchanges;
}

void setCatalogueWizardExchanges(SandboxServer& server, bool on) {
    server.setProperty(kCatalogueWizardExchanges, on);
}

// Appends to a copy; the shared list of the four base exchanges stays as it is.
QList<CatalogueExchange> catalogueListedExchanges(const SandboxServer& server) {
    QList<CatalogueExchange> out = catalogueExchanges();
    if (server.property(kCatalogueWizardExchanges).toBool())
        out.append(catalogueWizardExchanges());
    return out;
}

namespace {

QList<CatalogueSymbol>& catalogueSymbolList() {
    static QList<CatalogueSymbol> symbols = buildCatalogueSymbols();
    return symbols;
}

// Maps an id to a position rather than a pointer, since appending may move the symbols in memory.
// Positions stay right because the list is neither reordered nor shortened; a removal or an
// insertion in the middle would need the index rebuilt.
QHash<qint64, qsizetype>& catalogueSymbolIndex() {
    static QHash<qint64, qsizetype> index = [] {
        QHash<qint64, qsizetype> out;
        const QList<CatalogueSymbol>& symbols = catalogueSymbolList();
        for (qsizetype i = 0; i < symbols.size(); ++i)
            out.insert(symbols.at(i).id, i);
        return out;
    }();
    return index;
}

} // namespace

const QList<CatalogueSymbol>& catalogueSymbols() {
    return catalogueSymbolList();
}

// Skips ids of 0 or less and ids already taken, including one repeated within `symbols`, because
// the index is updated as the loop runs. Returns how many were really added.
int addCatalogueSymbols(const QList<CatalogueSymbol>& symbols) {
    QList<CatalogueSymbol>& list = catalogueSymbolList();
    QHash<qint64, qsizetype>& index = catalogueSymbolIndex();
    int added = 0;
    for (const CatalogueSymbol& symbol : symbols) {
        if (symbol.id <= 0 || index.contains(symbol.id))
            continue;
        // The size before the append is the position the new symbol is about to take, so this line
        // must come first.
        index.insert(symbol.id, list.size());
        list.append(symbol);
        ++added;
    }
    return added;
}

// The pointer leads into the shared list and holds only until symbols are next added; copy the
// symbol to keep it longer. Null for an unknown id.
const CatalogueSymbol* catalogueSymbolById(qint64 id) {
    const auto it = catalogueSymbolIndex().constFind(id);
    return it == catalogueSymbolIndex().constEnd() ? nullptr : &catalogueSymbolList().at(*it);
}

bool catalogueExchangeOddLot(qint64 exchangeId) {
    return exchangeId == 1;
}

bool catalogueOddLot(const CatalogueSymbol& symbol) {
    return catalogueExchangeOddLot(symbol.exchangeId);
}

// An empty `underlying` means the symbol is its own underlying, as it is for those built at start.
QString catalogueUnderlying(const CatalogueSymbol& symbol) {
    return symbol.underlying.isEmpty() ? symbol.symbol : symbol.underlying;
}

// Copies two symbols as next-month contracts with ids outside the generated ranges (2001 to 2120
// and 1001 to 1250). Calling it again adds nothing, as the ids are then taken.
void addCatalogueNextContracts() {
    QList<CatalogueSymbol> next;
    for (const auto& [from, id] : {std::pair{"GOLD", 2201}, std::pair{"NIFTY", 1301}}) {
        const CatalogueSymbol* current = catalogueSymbolByName(QLatin1String(from));
        if (!current)
            continue;
        CatalogueSymbol s = *current;
        s.id = id;
        s.symbol = current->symbol + QStringLiteral("NEXT");
        s.title = current->title + QStringLiteral(" (next month)");
        s.showInWatchlist = false;
        // Differs from the new symbol's own name, which is what makes catalogueExpiry put it a
        // month later.
        s.underlying = catalogueUnderlying(*current);
        next.append(s);
    }
    // Added only after the loop: `current` points into the list that this call may move.
    addCatalogueSymbols(next);
}

// Scans in list order and returns the first match; addCatalogueSymbols checks ids, not names, so a
// later symbol of the same name is not reached here. The pointer holds until symbols are next
// added.
const CatalogueSymbol* catalogueSymbolByName(const QString& symbol) {
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (s.symbol.compare(symbol, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The date in India, which can be a day ahead of UTC: 19:00 UTC on 31 January is 00:30 on 1
// February.
QDate catalogueMarketDay(const QDateTime& instant) {
    constexpr int kIndiaOffsetSecs = 19'800; // UTC+05:30, with no summer time
    return instant.toOffsetFromUtc(kIndiaOffsetSecs).date();
}

// Reads the sandbox's token clock, so a test's clock shift moves the trading day and the expiry
// dates with it.
QDate catalogueTradingDay() {
    return catalogueMarketDay(QDateTime::fromSecsSinceEpoch(SandboxAccounts::nowSecs(), Qt::UTC));
}

// Steps from the first of the month, as every month has one, then back a day. For 31 January and
// one month ahead: 1 January, 1 March, then the last day of February, leap year or not.
QDate catalogueMonthEnd(QDate day, int monthsAhead) {
    return QDate(day.year(), day.month(), 1).addMonths(monthsAhead + 1).addDays(-1);
}

// On 10 May, GOLD expires on 31 May and GOLDNEXT, whose underlying is GOLD, on 30 June.
QDate catalogueExpiry(const CatalogueSymbol& symbol, QDate day) {
    const bool later = catalogueUnderlying(symbol).compare(symbol.symbol, Qt::CaseInsensitive) != 0;
    return catalogueMonthEnd(day, later ? 1 : 0);
}

QJsonObject catalogueExchangeRecord(const CatalogueExchange& e) {
    return QJsonObject{{QStringLiteral("id"), e.id},
                       {QStringLiteral("name"), e.name},
                       {QStringLiteral("is_active"), e.active},
                       {QStringLiteral("is_deleted"), e.deleted},
                       {QStringLiteral("is_binary_trade"), e.binary},
                       {QStringLiteral("sequence"), e.sequence},
                       {QStringLiteral("market_kind"), e.marketKind},
                       {QStringLiteral("market_type"), e.marketKind}};
}

QJsonObject catalogueSymbolRecord(const CatalogueSymbol& s) {
    return QJsonObject{
        {QStringLiteral("id"), s.id},
        {QStringLiteral("symbol_id"), s.id},
        {QStringLiteral("exchange_id"), s.exchangeId},
        {QStringLiteral("exchange_name"), s.exchange},
        {QStringLiteral("symbol"), s.symbol},
        {QStringLiteral("title"), s.title},
        {QStringLiteral("symbol_title"), s.title},
        {QStringLiteral("lot_size"), s.lotSize},
        {QStringLiteral("expiry_date"),
         QString(catalogueExpiry(s, catalogueTradingDay()).toString(Qt::ISODate) + QStringLiteral("T00:00:00Z"))},
        {QStringLiteral("spread_pct"), s.spreadPct},
        {QStringLiteral("spread_is_active"), s.spreadActive},
        {QStringLiteral("use_floor_ceiling"), s.floorCeiling},
        {QStringLiteral("show_in_watchlist"), s.showInWatchlist},
        {QStringLiteral("sequence"), s.sequence},
        {QStringLiteral("status"), QStringLiteral("OPEN")}};
}

// The totals count all the records passed in, not those on the page, so callers must filter before
// they call this.
QJsonObject cataloguePage(const SandboxRequest& request, const QList<QJsonObject>& all) {
    const int page = catalogueQueryInt(request, "pageNumber", 1);
    const int size = catalogueQueryInt(request, "pageSize", 100);
    const QJsonArray records = sandboxPageRows(all, page, size);
    return QJsonObject{{QStringLiteral("records"), records},
                       {QStringLiteral("pageNumber"), page},
                       {QStringLiteral("pageSize"), size},
                       {QStringLiteral("totalRecordCount"), all.size()},
                       {QStringLiteral("totalRecords"), all.size()},
                       {QStringLiteral("hasNextPage"), sandboxHasNextPage(all.size(), page, size)}};
}

void setCataloguePagingFill(SandboxServer& server, bool on) {
    server.setProperty(kCataloguePagingFill, on);
}

QList<QJsonObject> catalogueExchangeListRecords(const SandboxServer& server) {
    const SandboxServer* owner = &server;
    QList<QJsonObject> all;
    for (const CatalogueExchange& e : catalogueListedExchanges(*owner))
        all.append(catalogueExchangeRecord(e));
    if (owner->property(kCataloguePagingFill).toBool()) {
        // Adds 99 exchanges to the four base ones, 103 in all, so the default page of 100 does not
        // hold them. Number 50 is inactive, and sequences from 15 up place them after the wizard
        // exchanges.
        for (qint64 id = 5; id <= 103; ++id) {
            CatalogueExchange filler;
            filler.id = id;
            filler.name = QStringLiteral("EXCH%1").arg(id, 3, 10, QLatin1Char('0'));
            filler.active = id != 50;
            filler.marketKind = QStringLiteral("FUTURES");
            filler.sequence = int(10 + id);
            all.append(catalogueExchangeRecord(filler));
        }
    }
    return all;
}

// The handlers keep the server's address, so it must stay alive as long as they can be called.
// They build their records on each request, so a switch or an added symbol shows in the next
// reply.
void registerCatalogueRoutes(SandboxServer& server) {
    SandboxServer* owner = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    [owner](const SandboxRequest& request) {
                        return SandboxReply::ok(cataloguePage(request, catalogueExchangeListRecords(*owner)));
                    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"), [&server](const SandboxRequest& request) {
            const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId"));
            // Only the exact text "true" narrows the list; "1", "false" or no value leaves it
            // whole.
            const bool watchlistOnly = request.query.queryItemValue(QStringLiteral("show_in_watchlist")) == u"true";
            // Each symbol with the spread the caller trades it under.
            const OrderCaller caller = orderCallerOf(request);
            const TradingEngine* engine = TradingEngine::of(server);
            // Without an engine this is an empty function, tested below before each call, and the
            // records go out as they are. A caller who is not signed in asks with profile 0.
            const auto spreads = engine ? engine->spreadsOf(caller.signedIn ? caller.ownProfile : 0)
                                        : std::function<EngineSpread(qint64)>();
            QList<QJsonObject> all;
            for (const CatalogueSymbol& s : catalogueSymbols()) {
                // Compared as text, so "2" selects MCX but "02" selects nothing.
                if (!exchangeId.isEmpty() && exchangeId != QString::number(s.exchangeId))
                    continue;
                if (watchlistOnly && !s.showInWatchlist)
                    continue;
                const QJsonObject record = currentSymbolRecord(server, s);
                all.append(spreads ? TradingEngine::withSpread(record, spreads(s.id), QString()) : record);
            }
            return SandboxReply::ok(cataloguePage(request, all));
        });
}

} // namespace brakenvale::sandbox
