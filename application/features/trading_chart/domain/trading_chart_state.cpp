/*
 * Tells demo symbols from live ones and builds the key that symbols are compared by: " demo " is
 * not live, and " eur usd " becomes "EURUSD".
 */
#include "features/trading_chart/domain/trading_chart_state.h"

namespace brakenvale {

bool isLiveChartSymbol(const QString& symbol) {
    const QString trimmed = symbol.trimmed();
    return !trimmed.isEmpty() && trimmed.compare(u"DEMO", Qt::CaseInsensitive) != 0;
}

QString chartSymbolKey(const QString& symbol) {
    QString key;
    const QString upper = symbol.trimmed().toUpper();
    key.reserve(upper.size());
    for (const QChar c : upper)
        if (!c.isSpace())
            key.append(c);
    return key;
}

} // namespace brakenvale
