#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

// Opens the "M2M" pop-up of the net positions over `context`'s window: the positions of one
// exchange, and of one symbol when given, with their live M2M (the profit-and-loss reports
// open it from a row). Ids below 1 count as none. The service registry holds one per engine.
class NetPositionDialogOpener {
public:
    virtual ~NetPositionDialogOpener() = default;
    virtual void open(QWidget* context, const QString& exchange, std::optional<qint64> exchangeId,
                      const std::optional<QString>& symbol = std::nullopt,
                      std::optional<qint64> symbolId = std::nullopt) = 0;
};

} // namespace brakenvale
