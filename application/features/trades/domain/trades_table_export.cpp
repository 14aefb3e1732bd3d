/*
 * Picks a trade's symbol label: a trimmed title that differs from the symbol wins, otherwise the
 * filter options are asked, also for blank titles.
 */
#include "features/trades/domain/trades_table_export.h"

namespace brakenvale {

QString TradesTableExport::symbolLabel(const Trade& trade, const QList<SymbolFilterOption>& symbolOptions) {
    const QString title = trade.symbolTitle.trimmed();
    const QString display = title.isEmpty() ? trade.symbol.trimmed() : title;
    if (!display.isEmpty() && display != trade.symbol.trimmed())
        return display;
    return SymbolFilterDisplay::displayForSymbol(symbolOptions, trade.symbol);
}

} // namespace brakenvale
