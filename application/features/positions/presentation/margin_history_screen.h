#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/positions/domain/margin_history.h"

#include <QWidget>

namespace brakenvale {

class CommonDialog;
class PositionsRepository;

struct MarginHistoryContext {
    PositionsRepository* positions = nullptr;
    // The exchange and symbol lists (the user list is not used).
    BookFilterOptions* filterOptions = nullptr;
};

// Whether a movement is shown under the chosen filters: it used margin, and its symbol and
// exchange match the chosen ones (blank or "All": any).
bool marginHistoryShown(const MarginHistory& row, const ScreenFilters& filters);

// The margin movements that used margin, 20 a page, by exchange and symbol, with the quantity
// and used margin totals. A new exchange clears the symbol; each choice reads page 1 again.
ReportScreen<MarginHistory>* makeMarginHistoryScreen(MarginHistoryContext context, QWidget* parent = nullptr);

// The "Used Margin" dialog over that screen.
CommonDialog* openUsedMarginDialog(QWidget* context, MarginHistoryContext margins);

} // namespace brakenvale
