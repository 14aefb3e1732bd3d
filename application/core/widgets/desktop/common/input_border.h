#pragma once

#include "core/themes/theme_palette.h"

#include <QColor>

#include <optional>

namespace brakenvale {

// The border table of the input field: colour and width from its state.
struct InputBorderState {
    bool enabled = true;
    bool focused = false;
    bool hasError = false;
    bool errorTextShown = false; // hasError, an error text, and showErrorText
    bool redErrorBorder = true;
    std::optional<QColor> borderColor{};
    std::optional<double> borderWidth{};
    ThemePalette palette{}; // the theme in force at the field
};

struct InputBorder {
    QColor color{};
    double width = 1.0;
    bool operator==(const InputBorder&) const = default;
};

InputBorder inputBorderFor(const InputBorderState& state);

} // namespace brakenvale
