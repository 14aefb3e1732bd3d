#pragma once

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
};

TradeSettingsDesk* tradeSettingsDesk(SandboxServer& server);

// The administrator's trade settings and groups over the catalogue's listed exchanges (the
// deleted one left out):
// - GET "/admin/trade-settings/exchanges" ("pageNumber", "pageSize", "search" on the name): one
//   record per exchange, with brokerage types TURNOVER (NSE), LOT (MCX), BOTH (COMEX) and their
//   "_WISE" forms on the wizard's exchanges, margins by percentage, amount or both, leverage
//   multipliers, equity interest on the equity exchanges; BINARY has no brokerage.
// - GET "/admin/trade-settings/exchanges/{id}/symbols" (pages, "search" on the symbol): the
//   catalogue's symbols of the four first exchanges, 2,000 on CE/PE and 300 on the others.
// - GET "/admin/groups/{id}/groups" ("limit"): NSE_X (the default) to NSE_5X with ids 11 to 15
//   (the user directory's exchange allow names 11 and 12), two groups on the other exchanges,
//   none on BINARY.
// The admin's brokerage lies below the user directory's masters' (NSE 100 per crore against
// their 500, MCX 20 a lot against 30), so a master's floors lie above it.
// Test control: POST "/api/v1/test/trade-settings" with "endless_symbol_pages",
// "fail_symbol_page", "fail_status" and "delay_ms".
void registerTradeSettingsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
