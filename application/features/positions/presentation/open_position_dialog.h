#pragma once

#include "core/errors/result.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace brakenvale {

class CommonDialog;
class NetPositionBook;
class PositionsRepository;
struct NetPositionBookContext;

// Whether a net-position row opens into the rows beneath it from the book's NET QTY: it has a
// symbol id above 0 and children (a drill flag, a group node, a user name or a user count).
bool netPositionDrillable(const NetPosition& row);

// The rows beneath `row`: in a nested drill, a leaf with a user name is its own only row (no
// request); a row without a symbol id above 0 fails with "Missing symbol id for drill-down."
// (no request); otherwise the net summary of the symbol, for the row's profile in a nested
// drill of a drillable row, else for `scopeProfileId` when above 0 (the shared filter's choice
// when neither applies).
QCoro::Task<Result<QList<NetPosition>>> openPositionChildren(PositionsRepository* positions, NetPosition row,
                                                             bool nested, std::optional<qint64> scopeProfileId);

// What an open-position dialog reads besides its row: the reads and prices of a book, and the
// repaint of its rows when those prices move (followed until `receiver` goes).
struct OpenPositionHost {
    std::shared_ptr<const NetPositionBookContext> context{};
    std::function<void(QObject* receiver, std::function<void()> changed)> followPrices;
};

// "Open Position - <symbol>": one net-position row opened into its rows, priced live like the
// book; a row that opens further opens another dialog on top (they stack; no duplicate key).
class OpenPositionDialog {
public:
    static CommonDialog* show(NetPositionBook* book, const NetPosition& row, bool nested = false,
                              std::optional<qint64> scopeProfileId = std::nullopt);
    // The same over any widget, for a row that no book shows.
    static CommonDialog* show(QWidget* parent, std::shared_ptr<const OpenPositionHost> host, const NetPosition& row,
                              bool nested = false, std::optional<qint64> scopeProfileId = std::nullopt);
};

} // namespace brakenvale
