#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The price-file service under "/api/v1/admin/bhavcopy": POST "/import" (multipart "exchange",
// "trade_date" and a CSV "file" of symbol, exchange, close, ...; names matched to the catalogue's
// symbols of that exchange, the others answered as "unmatched"), POST "/update" (the day's prices
// of one exchange, or of every exchange for "ALL", from the catalogue's last prices), GET "/prices"
// ("exchange", "date", "page"; pages of 20) and GET "/sample.csv".
void registerBhavCopyRoutes(SandboxServer& server);

// Whether the server holds a closing price of `symbol` on `exchange` for any day.
bool bhavCopyHasPrice(SandboxServer& server, const QString& exchange, const QString& symbol);

} // namespace brakenvale::sandbox
