#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace brakenvale::tools {

// One row of the keyboard shortcut card: the trading screens handle the keys themselves.
struct ShortcutEntity {
    QString title{};
    QString keyComb{};
    QString iconPath{};

    QJsonObject toJson() const;
    bool operator==(const ShortcutEntity&) const = default;
};

// The fixed card, in the order shown (F4 and F7 have no entry).
QList<ShortcutEntity> fixedShortcuts();

// How a shortcut's icon is tinted: by the buy or the sell colour, or in its own colours.
enum class ShortcutTint { none, buy, sell };
ShortcutTint shortcutTint(const QString& title);

// The traded turnover of the week so far, for all exchanges ("All") or one.
struct TotalVolumeEntity {
    QString exchange{};
    QString turnover{};
    QString turnoverCompact{};
    QString quantity{};
    qint64 tradeCount = 0;
    QString weekStart{};
    QString weekEnd{};

    bool operator==(const TotalVolumeEntity&) const = default;
    // The reply's "data" object, named after the exchange it was asked for.
    static TotalVolumeEntity fromJson(const QString& exchange, const QJsonObject& data);
};

// "0" for a value of zero or below; Indian grouping, whole or with two decimals.
QString totalVolumeAmountText(double value);

namespace TotalVolumeConstants {
inline constexpr auto kAll = "All";
// "all" in any case, with blanks around it.
bool isAll(const QString& name);
// "All" first: the list as it is when it starts with "All", else "All" before it.
QStringList withAllOption(const QStringList& list);
} // namespace TotalVolumeConstants

// The exchanges the session may filter by and the current turnover per exchange.
class TotalVolumeRepository {
public:
    virtual ~TotalVolumeRepository() = default;
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
    // All exchanges when `isAll(name)`; an unknown name fails with "Exchange not found" unasked.
    virtual QCoro::Task<Result<TotalVolumeEntity>> getTotalVolume(QString exchangeName) = 0;
};

} // namespace brakenvale::tools
