#pragma once

#include "features/order_entry/domain/order_entry_types.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

struct OrderDepthRow {
    double price = 0;
    qint64 quantity = 0;
    bool operator==(const OrderDepthRow&) const = default;
};

// One depth snapshot: the rows of each side in the order the feed sent them (the first counts
// as the best price), the lot size, the last traded price and the day's figures (0 unknown).
struct OrderDepthData {
    QList<OrderDepthRow> bidRows{};
    QList<OrderDepthRow> askRows{};
    qint64 lotSize = 0;
    double ltp = 0;
    qint64 volume = 0;
    double avgPrice = 0;
    double lowerCkt = 0;
    double upperCkt = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    qint64 tbq = 0; // the feed's total bid and ask quantities (0 when it sent none)
    qint64 tsq = 0;

    // tbq when above 0, else the sum of the bid rows (tsq and the ask rows likewise).
    qint64 totalBidQty() const;
    qint64 totalAskQty() const;
    // The sums of the rows alone, whatever the feed's totals say.
    qint64 rowsBidQty() const;
    qint64 rowsAskQty() const;
    bool operator==(const OrderDepthData&) const = default;
};

// The application's one market depth session as the order ticket uses it: it opens depth for a
// symbol, closes it, and tells when what it holds changes. The market depth screens provide it.
class OrderDepthSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isOpen() const = 0;
    virtual QString exchange() const = 0;
    virtual QString symbol() const = 0;
    virtual std::optional<OrderDepthData> data() const = 0;
    virtual void open(const QString& exchange, const QString& symbol) = 0;
    virtual void close() = 0;
    // Prices the depth's ask rows under the spread of the user a staff ticket is for (the feed's
    // rows marked by it, as that user's fills are), until cleared with none: the market watch's.
    virtual void priceFor(std::optional<TradeSpread> spread) { Q_UNUSED(spread) }

Q_SIGNALS:
    void changed();
};

// The best price of a side: the first ask row for a buy, the first bid row for a sell, else the
// last traded price; 0 without data.
double quoteFromDepth(const std::optional<OrderDepthData>& data, bool isSell);

} // namespace brakenvale
