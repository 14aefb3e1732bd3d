/*
 * Chooses an outline by testing the state in a fixed order: disabled, unfocused, focused with
 * error text, then plain focus. An explicit width is applied last, over whatever was chosen.
 */
#include "core/widgets/desktop/common/input_border.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/widget_tokens.h"

namespace brakenvale {

namespace wt = widget_tokens;

InputBorder inputBorderFor(const InputBorderState& s) {
    // The error flag beats the caller's colour, and navy counts as no colour given, so it falls
    // back to the palette's field border.
    auto ordinary = [&](bool hasError) -> InputBorder {
        if (hasError)
            return {wt::errorRed(), 1.0};
        // At rest, the outline that finds the field: 3:1 on the grounds a form sits on.
        if (!s.borderColor || *s.borderColor == wt::navy())
            return {s.palette.role(VisualRole::fieldBorder), 1.0};
        return {*s.borderColor, 1.0};
    };
    InputBorder out;
    if (!s.enabled) {
        // Shown error text keeps a disabled field's outline at full strength instead of fading it
        // to 0.6.
        out = s.errorTextShown ? ordinary(s.redErrorBorder)
                               : InputBorder{withOpacity(s.palette.role(VisualRole::border), 0.6), 1.0};
    } else if (!s.focused) {
        out = s.errorTextShown ? ordinary(s.redErrorBorder) : ordinary(s.hasError);
    } else if (s.errorTextShown) {
        out =
            s.redErrorBorder ? InputBorder{wt::errorRed(), 1.0} : InputBorder{s.palette.role(VisualRole::accent), 1.4};
    } else {
        out = s.hasError ? InputBorder{wt::errorRed(), 1.4} : InputBorder{s.palette.role(VisualRole::accent), 1.4};
    }
    if (s.borderWidth)
        out.width = *s.borderWidth;
    return out;
}

} // namespace brakenvale
