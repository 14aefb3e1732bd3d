#pragma once

#include "core/themes/text_styles.h"

#include <QString>

class QLabel;

namespace brakenvale {

// A plain-text label drawn in `style` (font and colour): the titles, weekday letters and hints
// of the calendars and range pickers.
QLabel* pickerLabel(const QString& text, const TextStyle& style);

} // namespace brakenvale
