#pragma once

#include "features/positions/presentation/net_position_book.h"

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

class CommonDialog;

// "M2M": the net positions book without its footer in a pop-up (1400 by 700), with the exchange
// and, when given, the symbol chosen in its filter bar before its first load. The book is the
// dialog's own (its rows, live feed and quote holds live and end with the dialog); a failed
// load shows its message and "Retry" in the table's place, with no toast of its own.
class NetPositionDialog {
public:
    static CommonDialog* show(QWidget* context, NetPositionBookContext book, const QString& exchange,
                              std::optional<qint64> exchangeId = std::nullopt,
                              const std::optional<QString>& symbol = std::nullopt,
                              std::optional<qint64> symbolId = std::nullopt);
};

} // namespace brakenvale
