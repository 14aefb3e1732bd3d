#pragma once

#include "features/positions/domain/position_records.h"

#include <QList>

namespace brakenvale {

class CommonDialog;
class NetPositionBook;

// The position ids behind a net-position row: its open legs' ids, else the row's own id when it
// is one (a client's row is one open position).
QList<qint64> positionIdsOf(const NetPosition& row);

// The "Square Off" and "Roll Over" dialogs over the positions the book shows: one check box per
// row, all chosen at first; the action closes or rolls the chosen positions by id, tells the
// outcome and the book reads its positions again.
class PositionActionDialogs {
public:
    static CommonDialog* openSquareOff(NetPositionBook* book);
    static CommonDialog* openRollOver(NetPositionBook* book);
};

} // namespace brakenvale
