#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The controls of the trade settings routes, one per server.
class TradeSettingsDesk : public QObject {
    Q_OBJECT
public:
    explicit TradeSettingsDesk(QObject* parent = nullptr);

    // Every symbol page, past the end too, is full, says another follows and brings symbols
    // not listed before.
    bool endlessSymbolPages = false;
    // Page `failSymbolPage` (from 1; 0: none) of any exchange's symbols answers `failStatus`.
    int failSymbolPage = 0;
    int failStatus = 503;
    // The trade settings, group and symbol replies come this late.
    int delayMs = 0;
    // The `failSymbolChunk`-th symbol bulk PUT after arming (from 1; 0: none) answers 500.
    int failSymbolChunk = 0;
    // Every exchange without catalogue symbols has this many (0: 2,000 on CE/PE, 300 elsewhere).
    int generatedSymbolCount = 0;
    // Such exchanges all list the same symbol ids.
    bool sharedSymbolIds = false;

    // What the writes changed, by exchange id and by symbol id; reads merge it in.
    QHash<qint64, QJsonObject> exchangeChanges;
    QHash<qint64, QJsonObject> symbolChanges;
    // The ids of every symbol bulk PUT since arming, in order (the refused one too).
    QList<QList<qint64>> symbolBulkRequests;
    QList<QList<qint64>> exchangeBulkRequests;
};

TradeSettingsDesk* tradeSettingsDesk(SandboxServer& server);

// The administrator's trade settings as they apply and as the routes below answer them, seeded
// or saved alike: an exchange's seeded record with what was written over it (empty for an
// exchange not listed), and the margins of a catalogue symbol's record ("margin_type", the
// percentages and amounts), its exchange's as they apply under what was written for the symbol
// (empty for a symbol not in the catalogue).
QJsonObject tradeSettingsExchangeRecord(SandboxServer& server, qint64 exchangeId);
QJsonObject tradeSettingsSymbolMargins(SandboxServer& server, qint64 symbolId);
// The interest a catalogue symbol's carried positions pay ("interest_pct_per_annum",
// "interest_start_day"): its exchange's as they apply under what was written for the symbol.
QJsonObject tradeSettingsSymbolInterest(SandboxServer& server, qint64 symbolId);
// The symbols' records of a listed exchange as the symbol routes answer them, seeded or saved
// (their brokerage types and amounts among their fields); none for an exchange not listed.
QList<QJsonObject> tradeSettingsSymbolRecords(SandboxServer& server, qint64 exchangeId);

// The administrator's trade settings over the catalogue's listed exchanges (the
// deleted one left out):
// - GET "/admin/trade-settings/exchanges" ("pageNumber", "pageSize", "search" on the name): one
//   record per exchange, with brokerage types TURNOVER (NSE), LOT (MCX), BOTH (COMEX) and their
//   "_WISE" forms on the wizard's exchanges, margins by percentage, amount or both, leverage
//   multipliers, equity interest on the equity exchanges; BINARY has no brokerage.
// - GET "/admin/trade-settings/exchanges/{id}/symbols" (pages, "search" on the symbol): the
//   catalogue's symbols of the four first exchanges, 2,000 on CE/PE and 300 on the others.
// The admin's brokerage lies below the user directory's masters' (NSE 100 per crore against
// their 500, MCX 20 a lot against 30), so a master's floors lie above it.
// - PUT "/admin/trade-settings/exchanges/bulk" ("exchange_ids" and the fields) and
//   "/admin/trade-settings/symbols/bulk" ("symbol_ids", at most 100, else 422): the fields
//   written over the records, answering the count and the ids; PUT "…/exchanges/{id}" and
//   "…/symbols/{id}": the body written over that record. Reads reflect the writes.
// Test control: POST "/api/v1/test/trade-settings" with "endless_symbol_pages",
// "fail_symbol_page", "fail_status", "delay_ms", "fail_symbol_chunk", "symbol_count" and
// "shared_symbol_ids"; arming forgets the request log (not the writes).
void registerTradeSettingsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
