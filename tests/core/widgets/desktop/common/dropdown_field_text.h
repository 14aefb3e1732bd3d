#pragma once

#include "core/widgets/desktop/common/app_dropdown.h"

#include <QString>

namespace brakenvale::test {

// The value a closed single-choice dropdown shows in its field, as it paints it: under a stacked
// caption the chosen value or, with nothing chosen, "All"; otherwise the chosen value or the hint
// as a placeholder.
inline QString dropdownFieldText(const AppDropdown& dropdown) {
    if (dropdown.stackedLabelShown() && !dropdown.somethingChosen())
        return QStringLiteral("All");
    return dropdown.displayText();
}

} // namespace brakenvale::test
