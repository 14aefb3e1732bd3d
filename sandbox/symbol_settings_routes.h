#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct CatalogueSymbol;

// The administrator's symbol master over the catalogue, one per server: what was edited, banned
// or mapped lies here over the catalogue's records, and the test controls.
class SymbolSettingsDesk : public QObject {
    Q_OBJECT
public:
    explicit SymbolSettingsDesk(QObject* parent = nullptr);

    // The fields written over one catalogue symbol (by id), in the records' keys.
    QHash<qint64, QJsonObject> edits;
    // Roll-over mappings in the order they were added, each with its "id".
    QList<QJsonObject> rollovers;
    qint64 nextRolloverId = 1;

    // Controls: the list answers this late; page `failPage` (from 1; 0: none) answers
    // `failStatus`; the writes answer 403 to every caller.
    // The Indian market session: whether a broker token was handed over (the token itself is
    // never kept), and its events, newest first.
    bool indianSessionHasToken = false;
    QList<QJsonObject> indianSessionHistory;

    int delayMs = 0;
    int failPage = 0;
    int failStatus = 503;
    bool refuseWrites = false;
    // Symbols whose ban changes the bulk ban route reports as failed (and leaves as they are).
    QSet<qint64> refusedBanIds;
    // The masters' own bans, by symbol id: each binds only the banning master's tree, so it
    // lies here beside the shared record, never on it.
    QHash<qint64, QSet<int>> masterBans;

    // Admin symbols created here (whole records, listed after the catalogue's) and catalogue
    // symbols deleted here.
    QList<QJsonObject> createdSymbols;
    QSet<qint64> deletedSymbols;
    qint64 nextSymbolId = 900000;

    // One symbol as the list shows it: the catalogue's record with the edits over it.
    QJsonObject record(qint64 symbolId) const;
    bool isBanned(qint64 symbolId) const;
};

SymbolSettingsDesk* symbolSettingsDesk(SandboxServer& server);

// A catalogue symbol's record as it stands now: with the symbol master's edits over it (lot
// size, expiry, ...) when the server has a symbol master, so that every list and the trade
// context read one record.
QJsonObject currentSymbolRecord(SandboxServer& server, const CatalogueSymbol& symbol);
// The same record as a profile is told it: with the sell spread that profile trades the symbol
// under (its own where its settings give one), the spread its fills take.
QJsonObject symbolRecordFor(SandboxServer& server, int profileId, const CatalogueSymbol& symbol);

// Seeds what a person trying the screens wants to find: expiries over the next three months on
// MCX, two banned symbols (one by the exchange, one by the administrator), a split cut date and
// two roll-overs, GOLD and NIFTY into their next month's contracts (`addCatalogueNextContracts`,
// which the program calls first). Tests start without it.
void seedSymbolSettingsDesk(SandboxServer& server);
// Why a roll-over from `from` into `to` is no roll-over (none: it is, or a symbol is not the
// catalogue's): a roll-over carries a position into a later contract of its own underlying.
std::optional<QString> rolloverMappingRefusal(const QString& from, const QString& to);

// The symbol master (every route but the list asks for a signed-in caller; writes need an
// administrator's Operations right, else 403):
// - GET "/admin/symbol" ("pageNumber", "pageSize", "exchangeId", "show_in_watchlist",
//   "expire_month" as yyyy-MM, "search" on symbol and title ignoring case, "includeBanned"):
//   banned symbols only with "includeBanned=true".
// - POST "/admin/symbol": a new symbol of a listed exchange (a symbol already on that exchange is
//   refused with 409); DELETE "/admin/symbol/{id}" with a "remark" (422 without one).
// - PUT "/admin/symbol/{id}": the edit body over the record; the saved record back.
// - PUT "/admin/symbol/bulk-update" ({"items"}): per item, unknown ids reported in
//   "data"."failures" with a reason, and each stored record in "data"."rows". An item's positive
//   "sequence" is kept with its "show_in_watchlist", so the market watch's default watchlist (the
//   same list read with "show_in_watchlist=true") shows a change on its next reset.
// - PUT "/admin/script-settings/bans/bulk" ({"rows"}, "isBan", "ban_by"): a "MASTER" ban needs a
//   positive "master_profile_id" (else 422); a master may send its own "MASTER" bans; the
//   record then carries "banned" and "ban_by". A row whose "isBan" is not true or false is
//   refused; "data" has each refused row in "failures" with its reason, "updated_count" the rows
//   done and "failed_count" those refused.
// - GET "/admin/symbol/rollover-mappings" (pages of 50), PUT ".../bulk" ({"items"}).
// - POST "/admin/symbol/import-excel?exchange=": a multipart "file" part named .xlsx (an .xls
//   one is refused with 422): its first sheet's rows set the symbols they name on the exchange
//   (columns by their headings: the record's keys or the symbol table's), creating those it does
//   not list; "created_count" and "updated_count", the rows refused named in the message. A file
//   that is no workbook, or one without a SYMBOL column, is refused with 422.
// - GET "/admin/indian-market/session/status" ("page", "limit"): the session's flag and its last
//   events; POST "/admin/indian-market/session" ({"request_token"}): a blank token is refused
//   (422), any other sets the flag and adds an event; the token is neither kept nor echoed.
// Test control: POST "/api/v1/test/symbol-settings" with "delay_ms", "fail_page", "fail_status"
// "refuse_writes" and "refuse_ban_ids" (the symbol ids whose ban changes fail).
void registerSymbolSettingsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
