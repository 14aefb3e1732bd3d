#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/admin_binary_symbol_pages.h"
#include "features/binary_trading/domain/binary_records.h"
#include "features/binary_trading/domain/binary_symbol_setting.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brakenvale::binary::binary_readers {

// Readers of the binary trading replies, exposed for the tests of their edge cases.
// A page of administrator symbols: status 200 and "success" true, else the server's message or
// "Failed to fetch symbols.".
Result<AdminBinarySymbolPage> adminSymbolPage(const QJsonValue& body, int status);
Result<BinaryPage<BinaryTimeframe>> timeframesPage(const QJsonValue& body);
// A 404 (by status or by the body) is an empty page `page`.
Result<BinaryPage<BinaryTrade>> tradesPage(const QJsonValue& body, std::optional<int> status, int page);
Result<BinaryTrade> placedTrade(const QJsonValue& body);
// A page of an exchange's symbols as the symbol catalogue reads it: a body that is an object
// whose "success" is true, else the server's message or "Failed to fetch symbols."; the page's
// settings, one per record object, and whether a next page follows.
struct BinaryCataloguePage {
    QList<BinarySymbolSetting> symbols{};
    bool hasNextPage = false;
};
Result<BinaryCataloguePage> catalogueSymbolPage(const QJsonValue& body);
// A page of the exchange list as the binary exchange is looked for in it: status 200 and
// "success" true, else "Failed to resolve BINARY exchange (<status>)." or the server's message
// ("Failed to resolve BINARY exchange." without one). The page's record objects are counted; of
// the active, not deleted ones with an id that are named as the binary exchange or flagged
// "is_binary_trade", the first, and the first so named.
struct BinaryExchangeCandidates {
    int recordCount = 0;
    std::optional<qint64> first{};
    std::optional<qint64> named{};
};
Result<BinaryExchangeCandidates> binaryExchangeCandidates(const QJsonValue& body, int status);
// "/admin/binary/trades": a list, or a paged "data" object; "success" read leniently.
Result<BinaryPage<BinaryTrade>> adminTradesPage(const QJsonValue& body);

// The pieces the requests read with too: "success" exactly true, the server's message or
// `fallback`, a boolean given as a boolean, a number or a word ("true"/"1"/"yes",
// "false"/"0"/"no"; `fallback` for anything else), and one symbol's setting.
bool replySucceeded(const QJsonObject& root);
QString replyMessageOr(const QJsonObject& root, const QString& fallback);
bool looseBool(const QJsonValue& value, bool fallback);
BinarySymbolSetting symbolSettingFromJson(const QJsonObject& record);

} // namespace brakenvale::binary::binary_readers
