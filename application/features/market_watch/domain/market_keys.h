#pragma once

#include <QString>

namespace brakenvale {

// The normalised keys by which the market watch finds symbols, exchanges and rows.
namespace market_keys {

// Live-quote key: trimmed, upper-cased, every blank removed ("nifty 50 " gives "NIFTY50").
QString liveQuoteKey(const QString& symbol);
// Exchange key: trimmed, lower-cased, every white space, "_" and "-" removed ("NSE_FO" gives "nsefo").
QString exchangeKey(const QString& exchange);
// Row key: exchange key, "::" and the symbol trimmed and lower-cased; the symbol part alone when
// the exchange key is empty; empty when the symbol is empty.
QString rowKey(const QString& exchange, const QString& symbol);
// Exact form for comparing symbols: trimmed and lower-cased.
QString norm(const QString& text);
// Exact match, or one of the two ends with ".s" and equals the other without it.
bool symbolsMatch(const QString& a, const QString& b);
// Symbol match, or one starts with the other; both must be non-empty.
bool symbolsLooselyMatch(const QString& a, const QString& b);

} // namespace market_keys

} // namespace brakenvale
