#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::binary {

// An administrator's instruction to move a binary symbol's price toward a target over minutes.
struct BinaryPriceSteer {
    qint64 id = 0;
    QString symbol{};
    QString targetPrice{};
    QString startPrice{};
    QString currentPrice{};
    qint64 durationMinutes = 0;
    QString actor{};
    std::optional<QDateTime> startedAt{};
    std::optional<QDateTime> endsAt{};
    QString status{};
    bool operator==(const BinaryPriceSteer&) const = default;
};

struct BinaryPriceSteerModel {
    BinaryPriceSteer fields{};
    // Each field from the first of its keys holding a non-null value; only that value is read.
    static BinaryPriceSteerModel fromJson(const QJsonObject& map);
    BinaryPriceSteer toEntity() const { return fields; }
};

} // namespace brakenvale::binary
