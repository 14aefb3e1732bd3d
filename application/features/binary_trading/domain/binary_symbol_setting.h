#pragma once

#include "features/binary_trading/domain/binary_records.h"

#include <QString>

#include <optional>

namespace brakenvale::binary {

// The administrator's record of one binary symbol, as far as binary trading reads it.
struct BinarySymbolSetting {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    std::optional<qint64> exchangeId{};
    QString exchangeName{};
    bool allowTrade = true;
    QString status{};
    bool showInWatchlist = false;
    QString imageUrl{};
    bool operator==(const BinarySymbolSetting&) const = default;
};

// Empty, "OPEN", "1", "TRUE" or "YES" after trimming, in any case.
bool isOpenSymbolStatus(const QString& status);
// The symbol as binary trading shows it: trimmed texts, the symbol for a blank title, 0 for an
// unknown exchange, and the status "OPEN" or "CLOSED".
BinarySymbol symbolSettingToBinarySymbol(const BinarySymbolSetting& setting);
// True for the text "Binary" written any way: blanks, "-", "_" and "/" dropped, any case.
bool isBinaryExchangeName(const QString& name);

} // namespace brakenvale::binary
