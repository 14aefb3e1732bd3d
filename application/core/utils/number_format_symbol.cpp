/*
 * Picks the trimmed title, or the trimmed symbol when the title is only blanks.
 */
#include "core/utils/number_format_symbol.h"

namespace brakenvale {

QString TradingSymbolDisplay::label(const QString& symbol, const QString& title) {
    const QString trimmedTitle = title.trimmed();
    return trimmedTitle.isEmpty() ? symbol.trimmed() : trimmedTitle;
}

} // namespace brakenvale
