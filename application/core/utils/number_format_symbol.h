#pragma once

#include <QString>

namespace brakenvale {

// The label of a trading symbol in reports: its display title when it has one, else its code.
class TradingSymbolDisplay {
public:
    static QString label(const QString& symbol, const QString& title);
};

} // namespace brakenvale
