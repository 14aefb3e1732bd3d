#include "features/trading_chart/domain/trading_chart_state.h"

namespace brakenvale {

bool isLiveChartSymbol(const QString& symbol) {
    const QString trimmed = symbol.trimmed();
    return !trimmed.isEmpty() && trimmed.compare(u"DEMO", Qt::CaseInsensitive) != 0;
}

} // namespace brakenvale
