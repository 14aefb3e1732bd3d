#pragma once

#include "core/utils/decimal_amount.h"

#include <QString>

namespace brakenvale {

// The amount a test spells as decimal text; the text must read as one.
inline DecimalAmount decimalAmount(const char* text) {
    return *DecimalAmount::fromText(QString::fromLatin1(text));
}

} // namespace brakenvale
