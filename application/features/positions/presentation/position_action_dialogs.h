#pragma once

#include "features/positions/domain/position_records.h"

#include <QList>

#include <optional>

namespace brakenvale {

class CommonDialog;
class NetPositionBook;

// The position ids behind a net-position row: its open legs' ids, else the row's own id when it
// is one (a client's row is one open position).
QList<qint64> positionIdsOf(const NetPosition& row);

// The "Square Off" and "Roll Over" dialogs: one check box per position, all chosen at first;
// the action closes or rolls the chosen positions by id, tells the outcome and the book reads
// its positions again. Without a profile they offer the positions the book shows; with one,
// that user's open positions, read when the dialog opens ("Failed to load positions." when a
// page fails). One dialog per action (a second opening brings it to the front).
class PositionActionDialogs {
public:
    static CommonDialog* openSquareOff(NetPositionBook* book, std::optional<qint64> profileId = std::nullopt);
    static CommonDialog* openRollOver(NetPositionBook* book, std::optional<qint64> profileId = std::nullopt);
    // The staff's "Select User" picker before either action (key "select_user_" and the
    // action): choosing a user closes it and, while the book is still there, opens the action's
    // dialog over that user's positions.
    static CommonDialog* openSelectUser(NetPositionBook* book, bool rollOver);
};

} // namespace brakenvale
