// The reconciliation journeys' hand computation: the day's book worked out by hand in exact
// decimals from the trades the sandbox holds, the symbols it trades, and the amounts as the
// screens show them read back to the paisa.
#pragma once

#include "core/utils/decimal_amount.h"
#include "sandbox/trading_engine.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

namespace brakenvale::test {

inline const QString kGold = QStringLiteral("GOLD");
inline const QString kSilver = QStringLiteral("SILVER");
inline const QString kCrude = QStringLiteral("CRUDEOIL");
inline const QString kClient = QStringLiteral("client");
// The GOLD bid the day is marked and settled at.
inline const DecimalAmount kBid = DecimalAmount::fromInteger(71'000);

inline std::optional<DecimalAmount> amountOf(QString text) {
    text.remove(QLatin1Char(',')).remove(QLatin1Char('+')).remove(QStringLiteral("\u20b9"));
    return DecimalAmount::fromText(text.trimmed());
}

inline DecimalAmount exact(double value) {
    return DecimalAmount::fromReal(value).value_or(DecimalAmount());
}

inline DecimalAmount money(const DecimalAmount& amount) {
    return amount.rounded(2);
}
inline std::optional<std::pair<DecimalAmount, DecimalAmount>> pair(const DecimalAmount& a, const DecimalAmount& b) {
    return std::pair{a.rounded(2), b.rounded(2)};
}

// A level's share of what reached it, `pct` per cent, to the paisa.
inline DecimalAmount shareOf(const DecimalAmount& amount, qint64 pct) {
    return amount.times(pct)->dividedBy(100)->rounded(2);
}

// The day by hand: each symbol's open quantity and its average (average cost, a close against
// it realises, a fill through zero closes all and opens the rest at its price), the realised
// P&L and the charges of the fills that stand (a deleted trade is none).
struct HandBook {
    struct Held {
        qint64 quantity = 0;
        DecimalAmount average;
    };
    std::map<QString, Held> held;
    DecimalAmount realised;
    DecimalAmount brokerage;
    int trades = 0;

    static HandBook of(const QList<sandbox::EngineOrder>& orders) {
        QList<sandbox::EngineOrder> fills;
        for (const sandbox::EngineOrder& o : orders)
            if (o.status == sandbox::EngineOrderStatus::filled && !o.settlementClose && !o.settlementCarry)
                fills << o;
        std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        HandBook book;
        for (const sandbox::EngineOrder& fill : fills) {
            ++book.trades;
            book.brokerage += exact(fill.brokerage);
            Held& h = book.held[fill.symbol];
            const DecimalAmount price = exact(fill.executionPrice);
            qint64 left = fill.side == sandbox::EngineOrderSide::buy ? fill.quantity : -fill.quantity;
            // The part that closes what is held realises against the average.
            if (h.quantity != 0 && (h.quantity > 0) != (left > 0)) {
                const qint64 closing = std::min(std::abs(h.quantity), std::abs(left));
                const DecimalAmount perUnit = h.quantity > 0 ? price - h.average : h.average - price;
                book.realised += *perUnit.times(closing);
                h.quantity += h.quantity > 0 ? -closing : closing;
                left += left > 0 ? -closing : closing;
                if (h.quantity == 0)
                    h.average = DecimalAmount();
            }
            if (left != 0) {
                const DecimalAmount cost = *h.average.times(std::abs(h.quantity)) + *price.times(std::abs(left));
                h.quantity += left;
                h.average = *cost.dividedBy(std::abs(h.quantity));
            }
        }
        return book;
    }
};
} // namespace brakenvale::test
