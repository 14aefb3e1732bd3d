#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

// Opens "Open Position - <symbol>" over `context`'s window: the open positions of one symbol of
// an exchange under `profileId`'s tree when above 0 (a user's details), else under the session's
// scope, priced live, a row that opens further stacking another dialog (the profit-and-loss
// reports drill into a symbol's positions with it). A symbol id below 1 opens nothing. The
// service registry holds one per engine.
class OpenPositionDialogOpener {
public:
    virtual ~OpenPositionDialogOpener() = default;
    virtual void open(QWidget* context, const QString& exchange, const QString& symbol, qint64 symbolId,
                      std::optional<qint64> profileId) = 0;
};

} // namespace brakenvale
