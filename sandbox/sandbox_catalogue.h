#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// The sandbox's one instrument catalogue: every route that names an exchange or a symbol reads
// it, so the account stream's filters, the market watch and the reports agree on ids and names.
struct CatalogueExchange {
    qint64 id = 0;
    QString name;
    bool active = true;
    bool binary = false;
    QString marketKind;
    int sequence = 0;
    bool deleted = false;
};

struct CatalogueSymbol {
    qint64 id = 0;
    qint64 exchangeId = 0;
    QString exchange;
    QString symbol;
    QString title;
    int lotSize = 1;
    double spreadPct = 0;
    bool spreadActive = false;
    bool floorCeiling = false;
    bool showInWatchlist = false;
    int sequence = 0;
    // The commodity or index the contract is of (empty: the symbol's own name): contracts of
    // one underlying differ only by their expiry.
    QString underlying = {};
};

// NSE (1), MCX (2), COMEX (3) and BINARY (4, binary trading), in that sequence.
const QList<CatalogueExchange>& catalogueExchanges();
// Every symbol, exchange by exchange in sequence: NSE 250 (NIFTY, RELIANCE, TCS first),
// MCX 120 (GOLD, SILVER, CRUDEOIL first), COMEX 120, BINARY 12. The named ones have ids 1-6;
// the rest are "SYM<exchange>_<nnn>" with id exchange * 1000 + n.
const QList<CatalogueSymbol>& catalogueSymbols();
// Adds symbols after the catalogue's (a broker-sized seed's), for the rest of the process; ids
// the catalogue holds already are left out. Returns how many were added.
int addCatalogueSymbols(const QList<CatalogueSymbol>& symbols);
const CatalogueSymbol* catalogueSymbolById(qint64 id);
// Whether the symbol trades in parts of a lot by default: NSE's do, the futures exchanges' trade
// whole lots. It seeds the exchange's Odd Lot switch (`exchangeAdminSettings`), which the engine
// applies as seeded or saved (`TradingEngine::oddLotAllowed`).
bool catalogueExchangeOddLot(qint64 exchangeId);
bool catalogueOddLot(const CatalogueSymbol& symbol);
// The underlying of a contract: its own, else its symbol.
QString catalogueUnderlying(const CatalogueSymbol& symbol);
// Adds the next month's contracts of GOLD and NIFTY ("GOLDNEXT", "NIFTYNEXT": the same lot size and
// underlying) for the rest of the process, once; the symbol master's seeded roll-overs carry a
// position into them. The program adds them; tests that need them do (they change the lists).
void addCatalogueNextContracts();
const CatalogueSymbol* catalogueSymbolByName(const QString& symbol);

// The market's day of an instant: its date in India time, the exchanges' own, whatever zone the
// machine is in.
QDate catalogueMarketDay(const QDateTime& instant);
// The day the sandbox trades on: its clock's (`SandboxAccounts::nowSecs`) market day.
QDate catalogueTradingDay();
// The last day of the month `monthsAhead` months after `day`'s: a contract of that month expires
// then, never before `day`.
QDate catalogueMonthEnd(QDate day, int monthsAhead = 0);
// When a contract expires, for a sandbox that starts on `day`: a front contract at the end of that
// month, a later contract of its underlying (GOLDNEXT) at the end of the next one.
QDate catalogueExpiry(const CatalogueSymbol& symbol, QDate day);

QJsonObject catalogueExchangeRecord(const CatalogueExchange& exchange);
QJsonObject catalogueSymbolRecord(const CatalogueSymbol& symbol);

// One page of `all` in the server's list envelope, from "pageNumber" and "pageSize" (1 and 100
// when absent or not positive).
QJsonObject cataloguePage(const SandboxRequest& request, const QList<QJsonObject>& all);

// A test switch, off by default: "/admin/exchanges" then lists 103 exchanges, the four above
// followed by "EXCH005" to "EXCH103" (ids 5 to 103, sequence 10 + id), of which "EXCH050" is
// inactive, so that the first page of 100 holds an inactive record.
void setCataloguePagingFill(SandboxServer& server, bool on);

// The further exchanges of the user wizard's trading steps, after the four above: CE/PE, OTHERS,
// CRYPTO, GIFTNIFTY, USSTOCKS, FOREX, the equity exchange NSEEQ, the inactive BSE and the deleted
// NCDEX (ids 201 to 209, sequence 5 to 13). Listed only with the switch below, which the sandbox
// program turns on; off by default so that tests of other features keep their four exchanges.
const QList<CatalogueExchange>& catalogueWizardExchanges();
void setCatalogueWizardExchanges(SandboxServer& server, bool on);
// What "/admin/exchanges" lists on this server, the paging fill left out.
QList<CatalogueExchange> catalogueListedExchanges(const SandboxServer& server);
// The records "/admin/exchanges" lists, the paging fill included.
QList<QJsonObject> catalogueExchangeListRecords(const SandboxServer& server);

// "/admin/exchanges" and "/admin/symbol" (by "exchangeId", and "show_in_watchlist=true"), paged.
void registerCatalogueRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
