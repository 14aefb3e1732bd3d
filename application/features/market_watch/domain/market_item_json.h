#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The stored and wire form of a market row: the 31 camel-case keys in their fixed order.
namespace market_item_json {

QJsonObject toJson(const MarketItem& item);
// None when a key the form requires is missing or of another kind (id, exchange, symbol, the
// quantities, the prices and "lut"); other keys are read leniently, some in a second spelling.
std::optional<MarketItem> fromJson(const QJsonObject& json);

QJsonArray toJsonArray(const QList<MarketItem>& rows);
// The rows of a JSON array text; entries that are not objects or do not read are skipped;
// anything but an array gives no rows.
QList<MarketItem> rowsFromText(const QString& text);
QString rowsToText(const QList<MarketItem>& rows);

} // namespace market_item_json

} // namespace brakenvale
