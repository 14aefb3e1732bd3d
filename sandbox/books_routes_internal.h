#pragma once
// Shared by the books' route files (the orders, the positions, the exports): the caller's scope
// of profiles, the paging and the readers of a request more than one of them uses.
#include "sandbox/ledger.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

#include <optional>

namespace brakenvale::sandbox {

// The query value `key` as a number, or `fallback`.
int booksQueryInt(const SandboxRequest& request, const char* key, int fallback);

// The user name of a profile ("user<id>" for one nobody has).
QString booksUserName(SandboxServer& server, int profileId);
// The user name of the profile's parent in the directory (empty for the top of the tree).
QString booksParentUserName(SandboxServer& server, int profileId);

// The profiles a request reads: the asked one (refused when the caller may not trade for it),
// else the caller's own for a client, the users an administrator, master or broker reaches, the
// super administrator's every profile.
struct BooksScope {
    std::optional<int> profile; // none: every profile
    std::optional<QString> refusal;
    // Whether a staff caller reaches a profile, when no profile is asked (empty: everyone).
    std::function<bool(int)> reaches;

    bool admits(int profileId) const { return !reaches || reaches(profileId); }
};

BooksScope booksScopeOf(const SandboxRequest& request, SandboxServer& server);

// How a book route opens: the running engine, then the caller's scope; the reply instead when
// there is no engine (503) or the scope is refused (403).
struct BooksCall {
    TradingEngine* engine = nullptr;
    BooksScope scope;
    std::optional<SandboxReply> refusal;
};

BooksCall booksCallOf(const SandboxRequest& request, SandboxServer& server);

// One page of `all` with the paging fields, beside the fields of `extra`.
SandboxReply booksPage(const QJsonArray& all, int pageNumber, int pageSize, QJsonObject extra = {});

// What the open position would make at the market its user trades at now (0 without a quote),
// worked in exact decimals.
DecimalAmount booksUnrealised(const TradingEngine& engine, const EnginePosition& position);
// The same at a quote already read (none: 0).
DecimalAmount booksUnrealisedAt(const EnginePosition& position, const std::optional<EngineQuote>& now);

QList<EnginePosition> booksOpenPositions(const TradingEngine& engine, const BooksScope& scope);

// The positive ids of a list of numbers or texts.
QList<qint64> booksIdsOf(const QJsonValue& value);

SandboxReply booksNoEngine();

// One item of a bulk action marked: "status" `doneStatus` and counted in `done` when `error` is
// empty, else "FAILED" with the error, counted in `failed`.
void booksMarkBulkItem(QJsonObject& item, const QString& error, const QString& doneStatus, int& done, int& failed);

// The open period's ledger positions of the profiles holding `open`, by profile and symbol.
QHash<LedgerKey, LedgerPosition> booksOpenPeriodOf(SandboxServer& server, const QList<EnginePosition>& open);
// The caller's part of an open position, by the ledger's sharing rule (a client takes none of
// its own book): the kept share of the position's realised P&L and brokerage of the open period
// (`booked`), and the percent of its result the caller keeps.
struct BooksPositionShare {
    double pnl = 0;
    double brokerage = 0;
    double pct = 0;
};
BooksPositionShare booksPositionShare(SandboxServer& server, const OrderCaller& caller, const EnginePosition& position,
                                      const LedgerPosition& booked);

// The net position book's records of the open positions `open`: a user's row each, with the
// caller's shares and its leg beneath, marked at the market now; `bySymbol`, one node per symbol
// over them (the staff's book of no one profile). The book's reads and its document share them.
QJsonArray booksNetPositionRecords(SandboxServer& server, const OrderCaller& caller, const QList<EnginePosition>& open,
                                   const QHash<LedgerKey, LedgerPosition>& ledger, bool bySymbol);

void registerBooksOrderRoutes(SandboxServer& server);
void registerBooksPositionRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
