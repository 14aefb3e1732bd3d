#pragma once

#include <QDate>
#include <QHash>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The price-file service under "/api/v1/admin/bhavcopy": POST "/import" (multipart "exchange",
// "trade_date" and a CSV "file" of symbol, exchange, close, ...; names matched to the catalogue's
// symbols of that exchange, the others answered as "unmatched"; a spreadsheet file is refused
// with 422), POST "/update" (the day's prices of one exchange, or of every exchange for "ALL",
// the live feed's last prices), GET "/prices"
// ("exchange", "date", "page"; pages of 20) and GET "/sample.csv".
void registerBhavCopyRoutes(SandboxServer& server);

// Loads the day's ("yyyy-MM-dd") closing prices of one exchange from the live feed, as POST
// "/update" does; how many.
int loadBhavCopyPrices(SandboxServer& server, const QString& exchange, const QString& day);
// Whether the server holds a closing price of `symbol` on `exchange` for any day.
bool bhavCopyHasPrice(SandboxServer& server, const QString& exchange, const QString& symbol);
// The closing prices of `exchange` loaded for the days from `from` to `to`, by symbol in upper
// case: each symbol's latest day's, as loaded (plain decimal text).
QHash<QString, QString> bhavCopyPrices(SandboxServer& server, const QString& exchange, QDate from, QDate to);

} // namespace brakenvale::sandbox
