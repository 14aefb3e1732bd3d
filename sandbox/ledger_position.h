#pragma once

#include "core/utils/decimal_amount.h"

#include <QDateTime>
#include <QString>

namespace brakenvale::sandbox {

// One profile's figures in one symbol over the open settlement period, replayed from the trades
// book: the fills of executed orders (deleted and rejected ones do not count) since the last
// settlement run, starting from the position that run carried in at its settlement price.
// Amounts are exact; the open cost is what the open units cost (positive for a long and a short
// position alike).
struct LedgerPosition {
    int profileId = 0;
    qint64 symbolId = 0;
    QString symbol;
    QString exchange;
    qint64 netQuantity = 0;
    DecimalAmount openCost;
    DecimalAmount realised;
    DecimalAmount brokerage;
    qint64 trades = 0;
    QDateTime openedAt;

    bool isOpen() const { return netQuantity != 0; }
    // The open units' average price (0 when flat), to ten places.
    DecimalAmount averagePrice() const;
};

// Moves a position by one fill: opening or adding adds to the open cost; reducing realises the
// closed part against its share of the open cost, and a reversal opens the rest at the price.
void ledgerApplyFill(LedgerPosition& position, bool buy, qint64 quantity, DecimalAmount price);

} // namespace brakenvale::sandbox
