#pragma once

#include "core/themes/theme_palette.h"

#include <QString>

class QLabel;
class QWidget;

namespace brakenvale::operations {

// A plain-text, word-wrapping label drawn in one of the theme's named roles.
QLabel* operationsLabel(const QString& text, VisualRole role, QWidget* parent, const QString& name = {});

} // namespace brakenvale::operations
