#include "features/binary_trading/domain/binary_price_steer.h"
#include "features/binary_trading/domain/binary_json.h"

#include "core/utils/date_formatter.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QLocale>

#include <cmath>

namespace brakenvale::binary {

namespace {

using json::firstOf;
using json::present;
using json::textOf;

std::optional<QDateTime> timeOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

} // namespace

BinaryPriceSteerModel BinaryPriceSteerModel::fromJson(const QJsonObject& m) {
    BinaryPriceSteer s;
    s.id = parseBinaryInt(firstOf(m, {"id", "steer_id", "steerId"}), 0);
    s.symbol = textOf(firstOf(m, {"symbol", "asset_symbol", "assetSymbol"}));
    s.targetPrice = textOf(firstOf(m, {"target_price", "targetPrice", "price"}));
    s.startPrice = textOf(firstOf(m, {"start_price", "startPrice"}));
    s.currentPrice = textOf(firstOf(m, {"current_price", "currentPrice"}));
    s.durationMinutes = parseBinaryInt(firstOf(m, {"duration_minutes", "durationMinutes", "duration"}), 0);
    s.actor = textOf(firstOf(m, {"actor", "created_by", "createdBy"}));
    s.startedAt = timeOf(firstOf(m, {"started_at", "startedAt", "created_at", "createdAt", "created"}));
    s.endsAt = timeOf(firstOf(m, {"ends_at", "endsAt", "expires_at", "expiresAt", "end_at", "endAt", "expires"}));
    s.status = textOf(firstOf(m, {"status", "state"}));
    return BinaryPriceSteerModel{s};
}

} // namespace brakenvale::binary
